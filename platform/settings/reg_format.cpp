/*
 * Reads and writes the REGEDIT4 text of settings keys. parse splits the text into logical lines,
 * joining hex lists continued after a trailing backslash. It opens or reopens a Section at each
 * header and merges each readable value line into it, so names compare without ASCII case and the
 * last spelling wins. format writes sections afresh from their maps. update instead walks the
 * file's raw lines, copies every byte it does not own, and replaces or appends only the given
 * values of one key. The escaping in appendQuoted and appendValueLine is the inverse of what
 * takeQuoted, parseDword and parseHex accept, so what is written reads back unchanged.
 */
#include "platform/settings/reg_format.h"

#include <cstdio>
#include <iterator>
#include <optional>

namespace qb::reg {

namespace {

// Stripped from section headers when reading and put back on every header written, so Section::key
// never holds it; it is matched without regard to case.
constexpr std::string_view kHivePrefix = "HKEY_CURRENT_USER\\";

// Folds only A to Z; UTF-8 bytes and every other character pass unchanged, so sameName is a plain
// ASCII comparison.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares just the first prefix.size() characters; a shorter s never matches, e.g. "dword"
// against "dword:".
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && sameName(s.substr(0, prefix.size()), prefix);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Blanks go from both ends, but a carriage return only from the end, which is what makes a CR LF
// line read the same as an LF line.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The value of one hex digit in either case, or -1, which every caller treats as a malformed
// value.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = lowerAscii(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A quoted text at the start of s (s[0] == '"'); on success s is left just
// after the closing quote.
std::optional<std::string> takeQuoted(std::string_view& s) {
    std::string out;
    // Starts at 1 to step over the opening quote the caller has already seen.
    std::size_t i = 1;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '"') {
            // For the input "a\"b"=1 the result is a"b, and s is left as =1, ready for the check
            // of the equals sign.
            s.remove_prefix(i + 1);
            return out;
        }
        // Only these four escapes are decoded, the inverse of appendQuoted; any other backslash
        // pair is kept as both characters. A backslash as the last character is copied as it is,
        // and the loop then ends without a closing quote.
        if (c == '\\' && i + 1 < s.size()) {
            const char n = s[i + 1];
            switch (n) {
                case '\\': out += '\\'; break;
                case '"': out += '"'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                default:
                    out += '\\';
                    out += n;
                    break;
            }
            i += 2;
            continue;
        }
        out += c;
        ++i;
    }
    return std::nullopt;  // no closing quote
}

std::optional<RegValue> parseDword(std::string_view s) {
    s = trim(s);
    if (s.size() != 8) return std::nullopt;  // always written with 8 digits
    // Eight digits of four bits each fill exactly 32 bits, so the shifts cannot overflow; 0000002A
    // gives 42.
    std::uint32_t v = 0;
    for (char c : s) {
        const int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    return RegValue::ofDword(v);
}

std::optional<RegValue> parseHex(std::string_view s) {
    std::vector<std::uint8_t> bytes;
    s = trim(s);
    // An empty list (hex: with nothing after it) never enters the loop and yields an empty binary
    // value, which counts as read, not as failed.
    while (!s.empty()) {
        const std::size_t comma = s.find(',');
        const std::string_view item = trim(s.substr(0, comma));
        // Each comma-separated item must be one or two hex digits giving one byte, so 1,2zz fails
        // on its three-character item, while 9a,9 gives the bytes 0x9a and 0x09.
        if (item.empty() || item.size() > 2) {
            // A trailing comma is tolerated; an empty item elsewhere is not.
            if (item.empty() && comma == std::string_view::npos) break;
            return std::nullopt;
        }
        int v = 0;
        for (char c : item) {
            const int d = hexDigit(c);
            if (d < 0) return std::nullopt;
            v = v * 16 + d;
        }
        bytes.push_back(static_cast<std::uint8_t>(v));
        if (comma == std::string_view::npos) break;
        s.remove_prefix(comma + 1);
    }
    return RegValue::ofBinary(std::move(bytes));
}

// One value line: "Name"=data or @=data.
bool parseValue(std::string_view line, std::string& name, std::optional<RegValue>& value) {
    // Precondition: line is not empty; parse calls this only for lines starting with '@' or a
    // quote. '@' is the default value and is kept as the empty name, which appendValueLine turns
    // back into '@'.
    if (line.front() == '@') {
        name.clear();
        line.remove_prefix(1);
    } else {
        auto n = takeQuoted(line);
        if (!n) return false;
        name = std::move(*n);
    }
    line = trim(line);
    // Blanks are allowed on both sides of the equals sign, so "Indented" = dword:0000002A still
    // reads.
    if (line.empty() || line.front() != '=') return false;
    line = trim(line.substr(1));
    if (line.empty()) return false;
    if (line.front() == '"') {
        auto str = takeQuoted(line);
        // A string must close and be followed by nothing but blanks; "x" y is refused rather than
        // read as x.
        if (!str || !trim(line).empty()) return false;
        value = RegValue::ofString(std::move(*str));
    } else if (startsWithNoCase(line, "dword:")) {
        value = parseDword(line.substr(6));
    } else if (startsWithNoCase(line, "hex:")) {
        value = parseHex(line.substr(4));
    } else {
        return false;  // deletion ("-") or a type this system does not use
    }
    // False when parseDword or parseHex refused the data, so a malformed value is dropped instead
    // of stored.
    return value.has_value();
}

// Physical lines joined where a hex list continues after a trailing backslash.
std::vector<std::string> logicalLines(std::string_view text) {
    std::vector<std::string> lines;
    bool continues = false;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        line = trim(line);
        const bool next = !line.empty() && line.back() == '\\' && line.front() != '[';
        if (next) line.remove_suffix(1);
        if (continues && !lines.empty()) {
            lines.back().append(line);
        } else {
            lines.emplace_back(line);
        }
        continues = next;
    }
    return lines;
}

// Escapes exactly the four characters takeQuoted decodes; tabs and every other byte, UTF-8
// included, are written as they are, and no raw line break is left, so each value stays on one
// line.
void appendQuoted(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c; break;
        }
    }
    out += '"';
}

void appendValueLine(std::string& out, const std::string& name, const RegValue& v) {
    if (name.empty()) {
        out += '@';
    } else {
        appendQuoted(out, name);
    }
    out += '=';
    switch (v.type) {
        case RegValue::Type::Dword: {
            char buf[16];
            // Always eight lowercase digits, the only width parseDword accepts; dword: plus eight
            // digits plus the terminator is 15 bytes, within buf.
            std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(v.dword));
            out += buf;
            break;
        }
        case RegValue::Type::String: appendQuoted(out, v.str); break;
        case RegValue::Type::Binary: {
            out += "hex:";
            static constexpr char kDigits[] = "0123456789abcdef";
            // Each byte becomes two lowercase digits on one line, with no continuation; an empty
            // vector gives just hex:, which parses back to an empty value.
            for (std::size_t i = 0; i < v.bin.size(); ++i) {
                if (i) out += ',';
                out += kDigits[v.bin[i] >> 4];
                out += kDigits[v.bin[i] & 0x0f];
            }
            break;
        }
    }
}

// One line of a file as it stands, with its own line end ("\n", "\r\n" or
// none at the end of the file), plus the continuation lines of a long value.
struct RawLine {
    std::string text;  // every byte, line ends included
    std::string end;   // the line end of its last physical line
    // The trimmed first physical line, which is all update uses to tell headers and value names
    // apart; continuation lines never decide the kind of a line.
    std::string_view first() const {
        const std::size_t nl = text.find('\n');
        return trim(std::string_view(text).substr(0, nl));
    }
};

// Splits by the same continuation rule as logicalLines but keeps every byte, so update can copy
// unowned lines unchanged; a continued value becomes one RawLine spanning several physical lines.
std::vector<RawLine> rawLines(std::string_view text) {
    std::vector<RawLine> lines;
    bool continues = false;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        const std::string_view physical = text.substr(0, nl == std::string_view::npos ? text.size() : nl + 1);
        text.remove_prefix(physical.size());
        const std::string_view content = trim(physical.substr(0, physical.find('\n')));
        const bool next = !content.empty() && content.back() == '\\' && content.front() != '[';
        if (!continues) lines.emplace_back();
        lines.back().text.append(physical);
        const bool crlf = physical.size() >= 2 && physical.substr(physical.size() - 2) == "\r\n";
        // The end of the last physical line is kept, so a line ending the file without a newline
        // gets an empty end.
        lines.back().end = crlf ? "\r\n" : (physical.back() == '\n' ? "\n" : "");
        continues = next;
    }
    return lines;
}

// The key of a section header line, or nullopt when the line is none.
std::optional<std::string_view> headerKey(std::string_view line) {
    // A deleted-key header such as [-HKEY_CURRENT_USER\X] keeps its '-' and the hive prefix here,
    // so it counts as a header but does not match the key X.
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
    std::string_view key = line.substr(1, line.size() - 2);
    if (startsWithNoCase(key, kHivePrefix)) key.remove_prefix(kHivePrefix.size());
    return key;
}

// The name of a value line, or nullopt when the line holds no value name.
std::optional<std::string> valueName(std::string_view line) {
    // Only the name is read, from a copy of the view, so lines with malformed data, deletions or
    // foreign types such as hex(2) are still recognised by name; an unclosed name gives nullopt.
    if (line.empty()) return std::nullopt;
    if (line.front() == '@') return std::string();
    if (line.front() != '"') return std::nullopt;
    return takeQuoted(line);
}

}  // namespace

bool sameName(std::string_view a, std::string_view b) {
    // Equal lengths first, then byte by byte after folding A to Z; there is no Unicode folding, so
    // Ä and ä differ.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

void merge(RegValues& target, const RegValues& values) {
    for (const auto& [name, value] : values) {
        for (auto it = target.begin(); it != target.end();) {
            // Removes each entry that differs from the new name only in case, but not an exact
            // match, which operator[] then overwrites. With EqEin and Top present and eqein merged
            // in, EqEin is erased and eqein takes its place.
            if (it->first != name && sameName(it->first, name)) {
                it = target.erase(it);
            } else {
                ++it;
            }
        }
        target[name] = value;
    }
}

const RegValue* find(const RegValues& values, std::string_view name) {
    // Exact lookup through the map first; only then a linear scan, which returns the first case
    // variant in map order.
    if (auto it = values.find(std::string(name)); it != values.end()) return &it->second;
    for (const auto& [n, v] : values) {
        if (sameName(n, name)) return &v;
    }
    return nullptr;
}

std::vector<Section> parse(std::string_view text) {
    // A UTF-8 byte-order mark is dropped only at the very start of the text.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<Section> sections;
    Section* current = nullptr;
    for (const std::string& line : logicalLines(text)) {
        if (line.empty()) continue;
        if (line.front() == '[') {
            // current is cleared at every header, even a malformed or deleted one, so values after
            // such a header are skipped instead of landing in the previous section.
            current = nullptr;
            if (line.size() < 2 || line.back() != ']') continue;
            std::string_view key = std::string_view(line).substr(1, line.size() - 2);
            if (!key.empty() && key.front() == '-') continue;  // a deleted key
            if (startsWithNoCase(key, kHivePrefix)) key.remove_prefix(kHivePrefix.size());
            // A repeated header, in any case, reopens the earlier section, so its later values
            // merge into it. current is set only here or just after push_back and is renewed at
            // each header, so growth of the vector never leaves it pointing at old storage.
            for (auto& s : sections) {
                if (sameName(s.key, key)) current = &s;
            }
            if (!current) {
                sections.push_back(Section{std::string(key), {}});
                current = &sections.back();
            }
            continue;
        }
        if (!current || (line.front() != '"' && line.front() != '@')) continue;
        std::string name;
        std::optional<RegValue> value;
        // Merging one value at a time makes a name repeated in another case replace the earlier
        // entry, so Twice followed by TWICE keeps TWICE=2.
        if (parseValue(line, name, value)) merge(current->values, RegValues{{name, std::move(*value)}});
    }
    return sections;
}

std::string format(const std::vector<Section>& sections) {
    // Always LF line ends and the hive prefix on every header. Values come out in std::map order,
    // a byte-wise comparison in which uppercase letters sort before lowercase.
    std::string out = "REGEDIT4\n";
    for (const Section& s : sections) {
        out += "\n[";
        out += kHivePrefix;
        out += s.key;
        out += "]\n";
        for (const auto& [name, v] : s.values) {
            appendValueLine(out, name, v);
            out += '\n';
        }
    }
    return out;
}

std::string update(std::string_view text, const std::string& key, const RegValues& values) {
    // Only a text that trims to nothing, such as an empty file, is replaced by a fresh file
    // holding this one section.
    if (trim(text).empty()) return format({Section{key, values}});
    std::vector<RawLine> lines = rawLines(text);
    // placed[i] records whether the i-th entry of values, in map order, has been written at an
    // existing line.
    std::vector<bool> placed(values.size(), false);
    // The index of the value matching name in any case, or -1 for a name this writer does not own.
    const auto owned = [&](const std::string& name) -> std::ptrdiff_t {
        std::ptrdiff_t i = 0;
        for (const auto& entry : values) {
            if (sameName(entry.first, name)) return i;
            ++i;
        }
        return -1;
    };
    // A new or replaced line takes the end of the line it replaces, so CR LF files stay CR LF; a
    // line that had no end, the last one in the file, gets LF so nothing can run on after it.
    const auto lineOf = [](const std::string& name, const RegValue& v, const std::string& end) {
        std::string out;
        appendValueLine(out, name, v);
        return out + (end.empty() ? "\n" : end);
    };

    std::string out;
    bool inKey = false;
    std::size_t lastKeyLine = std::string::npos;  // where the last section of key ends, in out
    // The line end of the key's header, used for the values appended to its section.
    std::string keyLineEnd = "\n";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        RawLine& line = lines[i];
        std::string_view first = line.first();
        if (i == 0 && first.substr(0, 3) == "\xEF\xBB\xBF") first.remove_prefix(3);  // stays in line.text
        if (const auto header = headerKey(first)) {
            // Each header decides afresh whether the following lines belong to key; a second
            // section of the same key is handled like the first.
            inKey = sameName(*header, key);
            out += line.text;
            if (inKey) {
                // Set just after the header so that values go straight under a header whose
                // section is still empty.
                lastKeyLine = out.size();
                keyLineEnd = line.end.empty() ? "\n" : line.end;
            }
            continue;
        }
        if (inKey) {
            if (const auto name = valueName(first)) {
                const std::ptrdiff_t k = owned(*name);
                if (k >= 0) {
                    // A value this writer sets: written once, at its first line.
                    if (!placed[static_cast<std::size_t>(k)]) {
                        auto it = std::next(values.begin(), k);
                        out += lineOf(it->first, it->second, line.end);
                        placed[static_cast<std::size_t>(k)] = true;
                        lastKeyLine = out.size();
                    }
                    // A later line of an owned name, in any case, is dropped: if kept, it would be
                    // read after the new line and win in parse's merge.
                    continue;
                }
            }
            // Non-blank lines of the section that this writer does not own, comments and foreign
            // types included, are copied and move the insertion point past them. Blank lines do
            // not, so new values land before the blank line that separates sections.
            if (!first.empty()) {
                if (line.end.empty()) line.text += keyLineEnd;  // a last line without its end
                out += line.text;
                lastKeyLine = out.size();
                continue;
            }
        }
        out += line.text;
    }

    std::string rest;
    std::size_t k = 0;
    for (const auto& [name, v] : values) {
        // Values not yet placed follow in map order, with the header's line end.
        if (!placed[k++]) rest += lineOf(name, v, keyLineEnd);
    }
    if (rest.empty()) return out;
    if (lastKeyLine != std::string::npos) {
        // lastKeyLine is an offset into out, and out has only grown at its end since, so it still
        // points just after the last non-blank line of the key's last section.
        out.insert(lastKeyLine, rest);
        return out;
    }
    // No section of this key yet: a new one at the end, after a blank line.
    const std::string end =
        lines.back().end.empty() ? (lines.size() > 1 ? lines[lines.size() - 2].end : "\n") : lines.back().end;
    // Uses the end of the last line, or of the line before it when the file ends without a
    // newline, or LF for a single such line. For REGEDIT4, a blank line, then a comment with no
    // end, the second line's LF is used: one LF ends the comment, a second makes the blank line,
    // then the header follows.
    if (!out.empty() && out.back() != '\n') out += end;
    out += end + "[" + std::string(kHivePrefix) + key + "]" + end + rest;
    return out;
}

}  // namespace qb::reg
