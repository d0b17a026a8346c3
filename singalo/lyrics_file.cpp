/*
 * Turns lyrics bytes into an edit list with a time per line, and turns that list back into the
 * file the editor saves. readLyrics decodes and splits the text, and timeTag and the tag rules
 * turn each line into entries. It then applies the offset, makes a timed list begin with an empty
 * line at 0, reorders the timed entries by time and formats them with lrczeit. displayText and
 * wholeNumber work on the resulting list lines.
 */
#include "singalo/lyrics_file.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>
#include <unistd.h>

#include "platform/core/text.h"

namespace qb::singalo {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A time tag at the start of s: "[" minutes ":" seconds ["." 0-3 decimals] "]".
// On success the milliseconds, and len is the tag's length.
std::optional<std::int64_t> timeTag(std::string_view s, std::size_t& len, char open = '[', char close = ']') {
    std::size_t i = 0;
    if (s.empty() || s[i++] != open) return std::nullopt;
    std::int64_t minutes = 0;
    const std::size_t m0 = i;
    while (i < s.size() && isDigit(s[i]) && i - m0 < 7) minutes = minutes * 10 + (s[i++] - '0');
    if (i == m0 || i >= s.size() || s[i++] != ':') return std::nullopt;
    const std::size_t s0 = i;
    std::int64_t seconds = 0;
    while (i < s.size() && isDigit(s[i]) && i - s0 < 2) seconds = seconds * 10 + (s[i++] - '0');
    if (i == s0) return std::nullopt;
    std::int64_t frac = 0;
    if (i < s.size() && s[i] == '.') {
        ++i;
        int digits = 0;
        while (i < s.size() && isDigit(s[i]) && digits < 3) frac = frac * 10 + (s[i++] - '0'), ++digits;
        for (int d = digits; d < 3; ++d) frac *= 10;
    }
    if (i >= s.size() || s[i++] != close) return std::nullopt;
    len = i;
    const std::int64_t ms = minutes * 60000 + seconds * 1000 + frac;
    if (ms > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return ms;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// "+250", "-100", "250": milliseconds; nullopt when not a number.
std::optional<std::int64_t> offsetValue(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s.size() > 9) return std::nullopt;
    std::int64_t v = 0;
    for (char c : s) {
        if (!isDigit(c)) return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return negative ? -v : v;
}

struct Entry {
    std::optional<std::int64_t> time;
    std::string text;  // the line after its tags; an untimed line whole
};

}  // namespace

std::string lrczeit(std::int64_t ms) {
    // Rounds to hundredths and treats negatives as 0: 1234 ms → 123 → "[00:01.23]", and 65995 ms →
    // 6600 → "[01:06.00]".
    const std::int64_t hundredths = (std::max<std::int64_t>(ms, 0) + 5) / 10;
    char buf[40];
    std::snprintf(buf, sizeof buf, "[%02lld:%02lld.%02lld]", static_cast<long long>(hundredths / 6000),
                  static_cast<long long>(hundredths % 6000 / 100), static_cast<long long>(hundredths % 100));
    return buf;
}

LyricsText readLyrics(std::string_view bytes) {
    LyricsText out;
    const std::vector<std::string> raw = text::splitLines(text::decodeTextBytes(bytes));
    std::vector<Entry> entries;
    std::int64_t offset = 0;
    bool first = true;
    for (const std::string& whole : raw) {
        // Each line is cut to 255 characters before parsing. A first line without ']' becomes the
        // title with a blank in front, as written after "[ti:".
        const std::string_view line = text::leftChars(whole, kMaxLineChars);
        const bool isFirst = first;
        first = false;
        const std::size_t close = line.find(']');
        if (close == std::string_view::npos) {
            if (isFirst) {
                std::string tag(1, ' ');
                tag.append(line);
                out.titleTag = std::move(tag);
            } else {
                entries.push_back({std::nullopt, std::string(line)});
            }
            continue;
        }
        std::size_t pos = 0, len = 0;
        std::vector<std::int64_t> times;
        // Every leading time tag is collected, and the rest of the line becomes one entry per tag:
        // "[00:10.00][00:20.00]La" gives two entries.
        while (auto t = timeTag(line.substr(pos), len)) {
            times.push_back(*t);
            pos += len;
        }
        if (!times.empty()) {
            for (std::int64_t t : times) entries.push_back({t, std::string(line.substr(pos))});
            continue;
        }
        // Another tag: the title and the offset count, the others are skipped.
        if (line.size() < 2 || line[0] != '[') continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon > close) continue;
        const std::string name = lower(line.substr(1, colon - 1));
        const std::string_view value = line.substr(colon + 1, close - colon - 1);
        if (name == "ti") out.titleTag = std::string(value);
        else if (name == "offset")
            if (auto v = offsetValue(value)) offset = *v;
    }

    // A positive offset makes every line come earlier.
    std::vector<std::size_t> timedSlots;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].time) continue;
        // Example: [00:05.00] with offset +250 gives 4750 ms; results below 0 become 0.
        entries[i].time =
            std::clamp<std::int64_t>(*entries[i].time - offset, 0, std::numeric_limits<std::int32_t>::max());
        timedSlots.push_back(i);
    }
    // Line 0 is never shown: a timed file that does not begin with an empty
    // line at 0 (as the editor writes it) gets one, so that its first lyric
    // line is shown too.
    if (!timedSlots.empty() && !(entries.front().time && *entries.front().time == 0 && entries.front().text.empty())) {
        entries.insert(entries.begin(), Entry{0, {}});
        for (std::size_t& i : timedSlots) ++i;
        timedSlots.insert(timedSlots.begin(), 0);
    }
    std::vector<Entry> timed;
    for (std::size_t i : timedSlots) timed.push_back(entries[i]);
    // The stable sort keeps equal times in file order. The sorted entries go back into the slots
    // the timed entries held, so untimed lines keep their places: slots 1 and 3 at 20 s and 10 s
    // swap.
    std::stable_sort(timed.begin(), timed.end(), [](const Entry& a, const Entry& b) { return *a.time < *b.time; });
    for (std::size_t k = 0; k < timedSlots.size(); ++k) entries[timedSlots[k]] = std::move(timed[k]);

    for (Entry& e : entries) {
        const int i = static_cast<int>(out.lines.size());
        if (!e.time) {
            out.lines.push_back(std::move(e.text));
            out.times.push_back(0);
            continue;
        }
        // The limit is checked against the list position, so once the list holds 1000 lines every
        // further timed line is dropped, while untimed ones are still added.
        if (i >= kMaxTimedLines) continue;  // no room in the time table
        out.lines.push_back(std::string(text::leftChars(lrczeit(*e.time) + e.text, kMaxLineChars)));
        out.times.push_back(static_cast<std::int32_t>(*e.time));
        ++out.timedCount;
        out.lastTimed = i;
    }
    return out;
}

std::string displayText(std::string_view listLine) {
    const std::size_t close = listLine.find(']');
    // Example: "[00:12.00]<00:12.50>Hal<00:13.00>lo" shows as "Hallo"; a '<' that does not start a
    // valid tag stays.
    if (close != std::string_view::npos) listLine.remove_prefix(close + 1);
    std::string out;
    out.reserve(listLine.size());
    for (std::size_t i = 0; i < listLine.size();) {
        std::size_t len = 0;
        if (listLine[i] == '<' && timeTag(listLine.substr(i), len, '<', '>')) {
            i += len;
            continue;
        }
        out += listLine[i++];
    }
    return std::string(text::leftChars(out, kMaxDisplayChars));
}

std::optional<std::int32_t> wholeNumber(std::string_view s) {
    // No sign and at most 10 digits: "-1" and "" fail at once, while "2147483648" fails the range
    // check.
    if (s.empty() || s.size() > 10) return std::nullopt;
    std::int64_t v = 0;
    for (char c : s) {
        if (!isDigit(c)) return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

std::vector<std::string> lrcFileLines(const std::string& titleTag, const std::vector<std::string>& list) {
    std::vector<std::string> out{"[ti:" + titleTag + "]", "[00:00.00]"};
    for (std::size_t i = 1; i < list.size(); ++i) out.push_back(list[i]);
    return out;
}

bool saveLinesBeside(const std::string& path, const std::vector<std::string>& lines) {
    const std::size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The new file lies in the same directory ("/x/a.lrc" → "/x/.a.lrc.neu"), since rename cannot
    // move a file across file systems; on any failure it is removed.
    const std::string temp = dir + "." + name + ".neu";
    if (!text::writeCrLfLines(temp, lines)) {
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace qb::singalo
