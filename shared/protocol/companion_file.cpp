/*
 * Finds the ".ini" file beside a music file and collects its "Video=" paths and its "Intro=" value
 * into a CompanionFile, from which the start offset announced to Singalo is derived.
 */
#include "shared/protocol/companion_file.h"

#include "platform/core/regular_file.h"
#include "platform/core/text.h"

#include <charconv>

namespace qb::protocol {

namespace {

// from_chars rejects a leading '+', so it is stripped first. The whole rest must be a number that
// fits an int: "", " 500", "12a" and "99999999999" all give nullopt.
std::optional<int> decimal(std::string_view s) {
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);  // "+12" and "-12" as well as "12"
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

std::string companionPath(const std::string& musicPath) {
    const auto slash = musicPath.rfind('/');
    const auto dot = musicPath.rfind('.');
    // A dot counts as the extension only when it comes after the last slash, so "/m/a.b/Song"
    // keeps its dot and becomes "/m/a.b/Song.ini".
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExt ? musicPath.substr(0, dot) : musicPath) + ".ini";
}

std::optional<CompanionFile> readCompanionFile(const std::string& musicPath) {
    std::string content;
    if (!readRegularFile(companionPath(musicPath), content)) return std::nullopt;
    CompanionFile f;
    for (const std::string& line : text::splitLines(content)) {
        const std::string_view l(line);
        // Prefixes are case-sensitive. Every "Video=" line is appended in order, and a later valid
        // "Intro=" overwrites an earlier one, while an invalid one is skipped.
        if (l.substr(0, 6) == "Video=") {
            f.videos.emplace_back(l.substr(6));
        } else if (l.substr(0, 6) == "Intro=") {
            if (auto v = decimal(l.substr(6))) f.introMs = *v;
        }
    }
    return f;
}

// Intro 1200 with a title start of 3000 gives 4200. With no intro the result is 0 whatever the
// title start, while an intro of 0 gives the title start itself.
int announcedStartOffset(const CompanionFile& file, int titleStartMs) {
    return file.introMs ? *file.introMs + titleStartMs : 0;
}

}  // namespace qb::protocol
