/*
 * Parses play-log lines into moments and builds a name-keyed map from them. It also rewrites the
 * Gespielt field of list files, either to zero or to the logged moment. Both rewrites go through
 * writeTitleRecordFieldEach with a per-record callback.
 */
#include "tonello/library/played_times.h"

#include <cstring>

#include "platform/core/text.h"
#include "tonello/library/list_file.h"
#include "tonello/library/title_record.h"

namespace qb {

namespace {

// 6/24 = 0.25 of a day.
constexpr double kMorningEnd = 6.0 / 24.0;  // the log's evening ends at 06:00
constexpr std::size_t kMaxLogLineBytes = 255;

int twoDigits(std::string_view s, std::size_t at) {
    const char a = s[at], b = s[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
    return (a - '0') * 10 + (b - '0');
}

// The key of a title's names: the length of Interpret (at most 31 bytes), then
// both names, so that no two pairs of names share a key.
void namesKey(std::string& key, std::string_view interpret, std::string_view titel) {
    // The leading length byte keeps "AB"+"C" (byte 2) apart from "A"+"BC" (byte 1).
    key.assign(1, static_cast<char>(interpret.size()));
    key.append(interpret).append(titel);
}

}  // namespace

std::optional<PlayLogEntry> parsePlayLogLine(std::string_view line, double logDate) {
    // In "21:30:05R-> Band - Lied" the times fill 0–7, index 9 is '-' and the names begin at index
    // 12.
    if (line.size() < 12 || line[9] != '-' || line[2] != ':' || line[5] != ':') return std::nullopt;
    const int h = twoDigits(line, 0), m = twoDigits(line, 3), s = twoDigits(line, 6);
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
    PlayLogEntry e;
    const double time = (h * 3600 + m * 60 + s) / 86400.0;
    // For 01:30:00 the time is 0.0625, below 0.25, so the moment is logDate + 1.0625.
    e.moment = logDate + time + (time < kMorningEnd ? 1.0 : 0.0);
    const std::string_view names = line.substr(12);
    // Only the first " - " splits. Without one the whole rest is Interpret and Titel is empty.
    const std::size_t sep = names.find(" - ");
    const std::string_view interpret = sep == std::string_view::npos ? names : names.substr(0, sep);
    const std::string_view titel = sep == std::string_view::npos ? std::string_view{} : names.substr(sep + 3);
    e.interpret = std::string(text::cutUtf8(interpret, kInterpretMaxBytes));
    e.titel = std::string(text::cutUtf8(titel, kTitelMaxBytes));
    return e;
}

bool readPlayLog(const std::string& path, double logDate, std::vector<PlayLogEntry>& out) {
    std::string content;
    if (!text::readFile(path, content)) return false;
    // out is cleared only after the file was read, so a failed read leaves it as it was.
    out.clear();
    for (const std::string& line : text::splitLines(content)) {
        // Overlong lines are skipped, not cut.
        if (line.size() > kMaxLogLineBytes) continue;
        if (auto e = parsePlayLogLine(line, logDate)) out.push_back(std::move(*e));
    }
    return true;
}

bool resetPlayedTimes(const std::string& listFile) {
    return writeTitleRecordFieldEach(
        listFile, RecordField::Gespielt,
        [](const std::uint8_t*, std::uint64_t) -> std::optional<RecordFieldValue> { return RecordFieldValue{0.0}; });
}

PlayLogMoments::PlayLogMoments(const std::vector<PlayLogEntry>& entries) {
    moments_.reserve(entries.size());
    std::string key;
    for (const PlayLogEntry& e : entries) {
        namesKey(key, e.interpret, e.titel);
        // Assignment, not insert, lets a later entry of the same names overwrite an earlier one.
        moments_[key] = e.moment;
    }
}

std::optional<double> PlayLogMoments::find(std::string_view interpret, std::string_view titel) const {
    namesKey(key_, interpret, titel);
    const auto it = moments_.find(key_);
    if (it == moments_.end()) return std::nullopt;
    return it->second;
}

bool restorePlayedTimes(const std::string& listFile, const PlayLogMoments& moments) {
    // With no moments there is nothing to write, but the result still reports whether the file's
    // records can be counted.
    if (moments.empty()) return listFileRecordCount(listFile).has_value();
    return writeTitleRecordFieldEach(listFile, RecordField::Gespielt,
                                     [&](const std::uint8_t* record, std::uint64_t) -> std::optional<RecordFieldValue> {
                                         const TitleRecordMarksView v = peekTitleRecordMarks(record);
                                         if (const std::optional<double> moment = moments.find(v.Interpret, v.Titel))
                                             return RecordFieldValue{*moment};
                                         // nullopt leaves this record's Gespielt as it is.
                                         return std::nullopt;
                                     });
}

}  // namespace qb
