#include "singalo/core/lyrics_file.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <utility>

#include "platform/core/text.h"

namespace qb::singalo {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A time tag at the start of s: open, blanks, minutes ":" seconds, then
// decimals after ".", "," or ":" (at most three count), blanks, close. On
// success the milliseconds, and len is the tag's length in bytes.
std::optional<std::int64_t> timeTag(std::string_view s, std::size_t& len, char open = '[', char close = ']') {
    std::size_t i = 0;
    if (s.empty() || s[i++] != open) return std::nullopt;
    while (i < s.size() && s[i] == ' ') ++i;
    std::int64_t minutes = 0;
    const std::size_t m0 = i;
    while (i < s.size() && isDigit(s[i]) && i - m0 < 7) minutes = minutes * 10 + (s[i++] - '0');
    if (i == m0 || i >= s.size() || s[i++] != ':') return std::nullopt;
    const std::size_t s0 = i;
    std::int64_t seconds = 0;
    while (i < s.size() && isDigit(s[i]) && i - s0 < 2) seconds = seconds * 10 + (s[i++] - '0');
    if (i == s0) return std::nullopt;
    std::int64_t frac = 0;
    if (i < s.size() && (s[i] == '.' || s[i] == ',' || s[i] == ':')) {
        ++i;
        int digits = 0;
        while (i < s.size() && isDigit(s[i])) {
            if (digits < 3) frac = frac * 10 + (s[i] - '0');
            ++digits;
            ++i;
        }
        for (int d = digits; d < 3; ++d) frac *= 10;
    }
    while (i < s.size() && s[i] == ' ') ++i;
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

struct TagSpan {
    std::size_t start, len;
    std::int64_t ms;
};

struct IdTag {
    std::string name;        // lower case
    std::string_view value;  // the bytes after ":" up to "]"
};

// The structure of one file line, found on its bytes (the tags are ASCII in
// either encoding): ID tags in front, then time tags, then the text.
struct ParsedLine {
    std::vector<IdTag> ids;
    std::vector<TagSpan> times;
    std::size_t textStart = 0;
};

ParsedLine parseLine(std::string_view raw) {
    ParsedLine p;
    std::size_t pos = 0, len = 0;
    while (pos < raw.size() && raw[pos] == '[') {
        if (auto t = timeTag(raw.substr(pos), len)) {
            p.times.push_back({pos, len, *t});
            pos += len;
            continue;
        }
        if (!p.times.empty()) break;
        // An ID tag: "[" name ":" value "]", the name not starting with a digit.
        const std::size_t close = raw.find(']', pos);
        const std::size_t colon = raw.find(':', pos);
        if (close == std::string_view::npos || colon == std::string_view::npos || colon > close ||
            colon == pos + 1 || isDigit(raw[pos + 1]) || raw[pos + 1] == ' ')
            break;
        p.ids.push_back({lower(raw.substr(pos + 1, colon - pos - 1)), raw.substr(colon + 1, close - colon - 1)});
        pos = close + 1;
    }
    // "[" two digits ":" and no time that reads: the minutes count, the
    // seconds that do not read count as 0.
    if (p.times.empty() && p.ids.empty() && raw.size() > 3 && raw[0] == '[' && isDigit(raw[1]) && isDigit(raw[2]) &&
        raw[3] == ':') {
        const std::size_t close = raw.find(']');
        if (close != std::string_view::npos) {
            p.times.push_back({0, close + 1, ((raw[1] - '0') * 10 + (raw[2] - '0')) * 60000});
            pos = close + 1;
        }
    }
    p.textStart = pos;
    return p;
}

struct Entry {
    std::optional<std::int64_t> time;
    std::string text;  // the line after its tags; an untimed line whole
    LyricsSource::Origin origin;
};

// A line's bytes as UTF-8 by the line's own encoding.
std::string decodeLine(std::string_view raw, bool windows1252) {
    return windows1252 ? text::windows1252ToUtf8(raw) : std::string(raw);
}

}  // namespace

std::string lrczeit(std::int64_t ms) {
    const std::int64_t hundredths = (std::max<std::int64_t>(ms, 0) + 5) / 10;
    char buf[40];
    std::snprintf(buf, sizeof buf, "[%02lld:%02lld.%02lld]", static_cast<long long>(hundredths / 6000),
                  static_cast<long long>(hundredths % 6000 / 100), static_cast<long long>(hundredths % 100));
    return buf;
}

LyricsText readLyrics(std::string_view bytes) {
    LyricsText out;
    LyricsSource& src = out.source;
    const bool utf16 = bytes.size() >= 2 && ((static_cast<unsigned char>(bytes[0]) == 0xFF &&
                                              static_cast<unsigned char>(bytes[1]) == 0xFE) ||
                                             (static_cast<unsigned char>(bytes[0]) == 0xFE &&
                                              static_cast<unsigned char>(bytes[1]) == 0xFF));
    if (utf16) {
        // A UTF-16 file is taken as its text: it is saved back as UTF-8.
        src.fileLines = text::splitLines(text::decodeTextBytes(bytes));
    } else {
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
            src.byteOrderMark = std::string(bytes.substr(0, 3));
            bytes.remove_prefix(3);
        }
        src.fileLines = text::splitLines(bytes);
    }
    src.windows1252.resize(src.fileLines.size());
    for (std::size_t j = 0; j < src.fileLines.size(); ++j) src.windows1252[j] = !text::validUtf8(src.fileLines[j]);

    std::vector<Entry> entries;
    for (std::size_t j = 0; j < src.fileLines.size(); ++j) {
        const std::string_view raw = src.fileLines[j];
        const bool w1252 = src.windows1252[j];
        const int line = static_cast<int>(j);
        const ParsedLine p = parseLine(raw);
        for (const IdTag& id : p.ids) {
            if (id.name == "ti") {
                out.titleTag = decodeLine(id.value, w1252);
                if (p.times.empty()) src.titleLine = line;
            } else if (id.name == "offset") {
                if (auto v = offsetValue(id.value)) src.offset = *v;
            }
        }
        if (!p.times.empty()) {
            const std::string textPart = decodeLine(raw.substr(p.textStart), w1252);
            for (std::size_t k = 0; k < p.times.size(); ++k)
                entries.push_back({p.times[k].ms, textPart, {line, static_cast<int>(k)}});
            continue;
        }
        if (!p.ids.empty() || raw.find(']') != std::string_view::npos) continue;  // a tag or no lyric: skipped
        std::string whole(text::leftChars(decodeLine(raw, w1252), kMaxLineChars));
        if (j == 0) {
            out.titleTag = std::move(whole);
            src.titleLine = 0;
        } else {
            entries.push_back({std::nullopt, std::move(whole), {line, -1}});
        }
    }

    // A positive offset makes every line come earlier.
    std::vector<std::size_t> timedSlots;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].time) continue;
        entries[i].time =
            std::clamp<std::int64_t>(*entries[i].time - src.offset, 0, std::numeric_limits<std::int32_t>::max());
        timedSlots.push_back(i);
    }
    // Line 0 is never shown: a timed file that does not begin with an empty
    // line at 0 (as the editor writes it) gets one, so that its first lyric
    // line is shown too.
    if (!timedSlots.empty() && !(entries.front().time && *entries.front().time == 0 && entries.front().text.empty())) {
        entries.insert(entries.begin(), Entry{0, {}, {}});
        for (std::size_t& i : timedSlots) ++i;
        timedSlots.insert(timedSlots.begin(), 0);
    }
    std::vector<Entry> timed;
    for (std::size_t i : timedSlots) timed.push_back(entries[i]);
    std::stable_sort(timed.begin(), timed.end(), [](const Entry& a, const Entry& b) { return *a.time < *b.time; });
    for (std::size_t k = 0; k < timedSlots.size(); ++k) entries[timedSlots[k]] = std::move(timed[k]);

    for (Entry& e : entries) {
        const int i = static_cast<int>(out.lines.size());
        if (!e.time) {
            out.lines.push_back(std::move(e.text));
            out.times.push_back(0);
            src.origins.push_back(e.origin);
            continue;
        }
        if (i >= kMaxTimedLines) continue;  // no room in the time table; the file line stays on saving
        std::string listed = lrczeit(*e.time);
        listed.append(e.text);
        out.lines.emplace_back(text::leftChars(listed, kMaxLineChars));
        out.times.push_back(static_cast<std::int32_t>(*e.time));
        src.origins.push_back(e.origin);
        ++out.timedCount;
        out.lastTimed = i;
    }
    src.listed = out.lines;
    return out;
}

ShownLine shownLine(std::string_view listLine) {
    const std::size_t close = listLine.find(']');
    if (close != std::string_view::npos) listLine.remove_prefix(close + 1);
    ShownLine out;
    out.text.reserve(listLine.size());
    std::size_t chars = 0;
    for (std::size_t i = 0; i < listLine.size();) {
        std::size_t len = 0;
        if (listLine[i] == '<') {
            if (auto t = timeTag(listLine.substr(i), len, '<', '>')) {
                if (chars <= kMaxDisplayChars) out.words.push_back({chars, *t});
                i += len;
                continue;
            }
        }
        const std::size_t n = text::chars(listLine.substr(i, 4)).front().size();
        out.text.append(listLine.substr(i, n));
        i += n;
        ++chars;
    }
    out.text = std::string(text::leftChars(out.text, kMaxDisplayChars));
    return out;
}

std::string displayText(std::string_view listLine) { return shownLine(listLine).text; }

WipeFront wipeFront(const ShownLine& line, std::int64_t lineStart, std::int64_t lineEnd, std::int64_t t) {
    const std::vector<std::string_view> chars = text::chars(line.text);
    const std::size_t n = chars.size();
    struct Segment {
        std::size_t from, to;
        std::int64_t start, end;
    };
    // The segments between the tags, each without the blanks around it.
    std::vector<Segment> segments;
    auto add = [&](std::size_t from, std::size_t to, std::int64_t start) {
        while (from < to && chars[from] == " ") ++from;
        while (to > from && chars[to - 1] == " ") --to;
        if (from < to) segments.push_back({from, to, start, start});
    };
    if (line.words.empty()) return {n, n, 0};
    add(0, std::min(line.words.front().at, n), lineStart);
    for (std::size_t k = 0; k < line.words.size(); ++k) {
        const std::size_t from = std::min(line.words[k].at, n);
        const std::size_t to = k + 1 < line.words.size() ? std::min(line.words[k + 1].at, n) : n;
        add(from, to, line.words[k].ms);
    }
    for (std::size_t k = 0; k < segments.size(); ++k) {
        if (k + 1 < segments.size()) {
            segments[k].end = segments[k + 1].start;
        } else {
            // The last word: until the tag after it, else the next line, at most 2 s.
            const std::int64_t tail = line.words.back().at >= n ? line.words.back().ms : lineEnd;
            segments[k].end = std::min(std::max(tail, segments[k].start), segments[k].start + 2000);
        }
    }
    if (segments.empty()) return {n, n, 0};
    for (const Segment& s : segments) {
        if (t < s.start) return {s.from, s.to, 0};
        if (t < s.end) return {s.from, s.to, static_cast<double>(t - s.start) / static_cast<double>(s.end - s.start)};
    }
    return {segments.back().from, segments.back().to, 1};
}

std::string stampedLine(std::string_view listLine, std::int64_t ms) {
    std::size_t len = 0;
    if (timeTag(listLine, len)) listLine.remove_prefix(len);
    std::string out = lrczeit(ms);
    out.append(listLine);
    return out;
}

std::optional<std::int32_t> wholeNumber(std::string_view s) {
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
    std::string title = "[ti: ";
    title.append(titleTag).append("]");
    std::vector<std::string> out{std::move(title), "[00:00.00]"};
    for (std::size_t i = 1; i < list.size(); ++i) out.push_back(list[i]);
    return out;
}

std::vector<std::string> lrcFileLines(const std::string& titleTag, const std::vector<std::string>& list,
                                      const LyricsSource& source) {
    if (list.size() != source.origins.size() || list.size() != source.listed.size())
        return lrcFileLines(titleTag, list);
    const auto lineCount = static_cast<int>(source.fileLines.size());
    // The title, in the encoding of the line it came from.
    std::string title = "[ti: ";
    title.append(titleTag).append("]");
    if (source.titleLine >= 0 && source.windows1252[static_cast<std::size_t>(source.titleLine)])
        title = text::utf8ToWindows1252(title);
    std::vector<std::string> out{source.byteOrderMark};
    out.front().append(title);

    // Line 0 is never shown; it is written as "[00:00.00]". A file line that
    // stood there as an empty line at 0 stays as it was.
    std::map<int, std::vector<std::size_t>> stamped;  // file line -> list lines with a new time
    int lineZero = -1;                                // file line written in place of list line 0
    std::size_t zeroTag = std::string::npos;          // ... or the tag of it that goes
    if (!list.empty()) {
        const LyricsSource::Origin o0 = source.origins[0];
        if (o0.fileLine >= 0 && o0.tag >= 0 &&
            parseLine(source.fileLines[static_cast<std::size_t>(o0.fileLine)]).times.size() > 1) {
            zeroTag = static_cast<std::size_t>(o0.tag);
            lineZero = o0.fileLine;
            out.push_back("[00:00.00]");
        } else if (o0.fileLine >= 0 && o0.tag >= 0) {
            lineZero = o0.fileLine;
            out.push_back(source.fileLines[static_cast<std::size_t>(o0.fileLine)]);
        } else {
            lineZero = o0.fileLine;  // an untimed line 0 (a plain text's) is replaced
            out.push_back("[00:00.00]");
        }
    }
    for (std::size_t i = 1; i < list.size(); ++i)
        if (list[i] != source.listed[i] && source.origins[i].fileLine >= 0)
            stamped[source.origins[i].fileLine].push_back(i);

    for (int j = 0; j < lineCount; ++j) {
        if (j == source.titleLine) continue;
        std::string raw = source.fileLines[static_cast<std::size_t>(j)];
        if (j == lineZero && zeroTag == std::string::npos) continue;
        const auto it = stamped.find(j);
        if (it == stamped.end() && j != lineZero) {
            out.push_back(std::move(raw));
            continue;
        }
        // New times go into the tags they replace, from the right so that
        // the positions stay; an untimed line gets its tag in front.
        const ParsedLine p = parseLine(raw);
        struct Change {
            std::size_t start, len;
            std::string tag;
        };
        std::vector<Change> changes;
        if (j == lineZero) changes.push_back({p.times[zeroTag].start, p.times[zeroTag].len, {}});
        if (it != stamped.end()) {
            for (std::size_t i : it->second) {
                std::size_t len = 0;
                const auto t = timeTag(list[i], len);
                if (!t) continue;  // only a time is ever stamped
                const std::string tag = lrczeit(*t + source.offset);
                const int k = source.origins[i].tag;
                if (k < 0) changes.push_back({0, 0, tag});
                else changes.push_back({p.times[static_cast<std::size_t>(k)].start, p.times[static_cast<std::size_t>(k)].len, tag});
            }
        }
        std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.start > b.start; });
        for (const Change& c : changes) raw.replace(c.start, c.len, c.tag);
        out.push_back(std::move(raw));
    }
    return out;
}

}  // namespace qb::singalo
