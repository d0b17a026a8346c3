/*
 * UTF-8 text helpers built on one decoder. charLen measures the character at a byte offset, decode
 * turns its bytes into a code point, and appendUtf8Char writes a code point back; the cutting,
 * counting, code-page and case functions loop over these. Any byte that does not start a whole
 * character counts as a one-byte character of its own value. decodeTextBytes chooses a decoding by
 * byte-order mark or by well-formedness. replaceCrLfLines writes beside the target, syncs the data
 * and renames it over the target, so the old file stays whole until the rename.
 */
#include "platform/core/text.h"

#include <algorithm>
#include <charconv>

#include <initializer_list>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb::text {

namespace {
// Length of the UTF-8 character starting at s[i]; 1 for an invalid byte.
std::size_t charLen(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length: 110xxxxx gives 2, 1110xxxx gives 3 and 11110xxx
    // gives 4. ASCII and any other pattern, including a bare continuation byte 10xxxxxx, count as
    // 1.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of s falls back to one byte, so no caller reads past the end.
    if (n == 1 || i + n > s.size()) return 1;
    // Each following byte must be a continuation 10xxxxxx. Otherwise only the lead byte is taken,
    // and the next byte starts its own character.
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

// Decode one character; invalid bytes decode as themselves (Latin-1 reading).
char32_t decode(std::string_view s, std::size_t i, std::size_t n) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    switch (n) {
        // Example: C3 A4 gives (0x03 << 6) | 0x24 = 0xE4. n must come from charLen at the same
        // offset.
        case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        case 4: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
        // With n of 1 the byte's own value is returned, so a stray 0xE4 reads as U+00E4.
        default: return b(0);
    }
}

void appendUtf8Char(char32_t c, std::string& out) {
    // The branches choose 1 to 4 bytes by the bits c needs (7, 11, 16 or 21). Example: U+00E4
    // gives 0xC0 | 3 = C3 and 0x80 | 0x24 = A4.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
}  // namespace

namespace {
// Where the plain ASCII bytes (one character each) from `from` on end.
std::size_t asciiEnd(std::string_view s, std::size_t from = 0) {
    while (from < s.size() && static_cast<unsigned char>(s[from]) < 0x80) ++from;
    return from;
}
}  // namespace

// The three below step over a leading ASCII run at once (names and tags
// mostly are one) and go character by character behind it.

std::string_view cutUtf8(std::string_view s, std::size_t maxBytes) {
    // A string that already fits is returned whole without a scan.
    if (s.size() <= maxBytes) return s;
    // Example: "abäc" with maxBytes 3. i starts at 2, the end of the ASCII run. The two-byte ä
    // would end at 4 > 3, so the loop breaks and "ab" is returned.
    std::size_t i = std::min(asciiEnd(s), maxBytes);
    while (i < s.size()) {
        const std::size_t n = charLen(s, i);
        if (i + n > maxBytes) break;
        i += n;
    }
    return s.substr(0, i);
}

std::size_t charCount(std::string_view s) {
    // Each ASCII byte is one character, so the run's length is the count so far.
    std::size_t i = asciiEnd(s);
    std::size_t count = i;
    for (; i < s.size(); i += charLen(s, i)) ++count;
    return count;
}

std::string_view leftChars(std::string_view s, std::size_t n) {
    // When n is within the ASCII run, the first n bytes are already the answer. Otherwise k counts
    // on from the run's length and stops early when s ends.
    std::size_t i = std::min(asciiEnd(s), n);
    for (std::size_t k = i; k < n && i < s.size(); ++k) i += charLen(s, i);
    return s.substr(0, i);
}

std::vector<std::string_view> chars(std::string_view s) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = charLen(s, i);
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

void appendUtf8(std::string& out, char32_t c) { appendUtf8Char(c, out); }

std::string latin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    // The cast keeps a byte from 0x80 from becoming a huge code point through a negative char.
    // Example: 0xE4 becomes C3 A4.
    for (char ch : latin1) appendUtf8Char(static_cast<unsigned char>(ch), out);
    return out;
}

bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = charLen(s, i);
        // charCount returns 1 both for ASCII and for bytes it cannot place, so only a 1 at a byte
        // from 0x80 marks bad input.
        if (n == 1 && static_cast<unsigned char>(s[i]) >= 0x80) return false;
        i += n;
    }
    return true;
}

namespace {
// The characters of Windows-1252's bytes 0x80..0x9F (U+FFFD: unused byte).
constexpr char32_t kHigh[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
}  // namespace

std::string windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Only 0x80..0x9F go through the table, at index b - 0x80. Every other byte is its own
        // code point, as in Latin-1.
        appendUtf8Char(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b, out);
    }
    return out;
}

std::string utf8ToWindows1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = charLen(utf8, i);
        const char32_t c = decode(utf8, i, n);
        i += n;
        // ASCII and U+00A0..U+00FF map to the same byte. U+0080..U+009F do not, because
        // Windows-1252 holds other characters at those bytes, so they fall through to the table
        // search.
        if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
            out += static_cast<char>(c);
            continue;
        }
        char byte = '?';
        for (int k = 0; k < 32; ++k)
            if (kHigh[k] == c && c != 0xFFFD) byte = static_cast<char>(0x80 + k);
        out += byte;
    }
    return out;
}

std::string decodeTextBytes(std::string_view bytes) {
    auto startsWith = [&](std::initializer_list<unsigned char> bom) {
        if (bytes.size() < bom.size()) return false;
        std::size_t i = 0;
        for (unsigned char b : bom)
            if (static_cast<unsigned char>(bytes[i++]) != b) return false;
        return true;
    };
    // A UTF-8 mark is dropped and the rest is returned unchecked.
    if (startsWith({0xEF, 0xBB, 0xBF})) return std::string(bytes.substr(3));
    const bool le = startsWith({0xFF, 0xFE}), be = startsWith({0xFE, 0xFF});
    // Example: a lone C3 is not well-formed UTF-8, so it is read as Windows-1252 and becomes C3
    // 83.
    if (!le && !be) return validUtf8(bytes) ? std::string(bytes) : windows1252ToUtf8(bytes);
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return le ? (char32_t(b) << 8 | a) : (char32_t(a) << 8 | b);
    };
    // Decoding starts after the two-byte mark. A single byte left over from an odd length is
    // dropped.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const char32_t u = unit(i);
        // A high surrogate followed by a low one becomes one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = U+1F600. The size check ensures the next unit is there.
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                appendUtf8Char(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00), out);
                i += 2;
                continue;
            }
        }
        // A surrogate without its partner, high or low, becomes U+FFFD.
        appendUtf8Char(u >= 0xD800 && u < 0xE000 ? 0xFFFD : u, out);
    }
    return out;
}

std::string utf8ToLatin1(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = charLen(utf8, i);
        const char32_t c = decode(utf8, i, n);
        // An invalid byte decodes as itself and so passes through unchanged.
        out += c < 0x100 ? static_cast<char>(c) : '?';
        i += n;
    }
    return out;
}

std::string upperLatin(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = charLen(utf8, i);
        char32_t c = decode(utf8, i, n);
        if (n == 1 && c < 0x80) {
            if (c >= 'a' && c <= 'z') c -= 32;
            out += static_cast<char>(c);
        } else if (n == 1) {
            out += utf8[i];  // an invalid byte passes unchanged
        } else {
            // Latin-1 lower case letters lie 32 above their upper case, apart from 0xF7. ß (0xDF)
            // and ÿ (0xFF) fall outside the range. Example: U+00E4 becomes U+00C4.
            if (c >= 0xE0 && c <= 0xFE && c != 0xF7) c -= 32;
            appendUtf8Char(c, out);
        }
        i += n;
    }
    return out;
}

bool lessNoCase(std::string_view a, std::string_view b) { return upperLatin(a) < upperLatin(b); }

std::vector<std::string> splitLines(std::string_view content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < content.size(); ++i) {
        // Example: "a\r\n\r\n" gives "a" at the first CR and skips its LF, then gives "" at the
        // second CR. start then equals the size, so no third line is added.
        if (content[i] == '\r' || content[i] == '\n') {
            lines.emplace_back(content.substr(start, i - start));
            if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < content.size()) lines.emplace_back(content.substr(start));
    return lines;
}

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reading to the end sets eofbit and failbit as expected, so only badbit counts as a failure.
    return !in.bad();
}

bool writeCrLfLines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream outFile(path, std::ios::binary | std::ios::trunc);
    if (!outFile) return false;
    for (const auto& l : lines) outFile << l << "\r\n";
    // Closing flushes the buffer, so a write error that shows only at the flush still sets failbit
    // before the check.
    outFile.close();
    return !outFile.fail();
}

std::optional<int> digitsNumber(std::string_view s) {
    // The first-character check rejects "-1", which from_chars would accept, and also "+1" and "
    // 1".
    if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
    int v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // Overflow gives result_out_of_range, as with "2147483648". A trailing byte stops ptr short of
    // the end, as with "1 " or "1.5".
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

std::string_view fileNameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

namespace {
// A name beside the file that no other writer uses: short and fixed in
// length, so that a file name of 255 bytes still gets one.
std::string tempNameBeside(const std::string& path, unsigned attempt) {
    static unsigned counter = 0;  // user-interface thread only
    const std::size_t slash = path.rfind('/');
    // Keeping path's folder places the temporary file beside the target, so the later rename stays
    // in one folder.
    std::string temp = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    char tail[48];
    // The pid separates processes. counter rises on every call and attempt is added on top, so
    // retries within one replace get new numbers.
    std::snprintf(tail, sizeof tail, ".qb-neu-%ld-%u", static_cast<long>(::getpid()), ++counter + attempt);
    temp.append(tail);
    return temp;
}

// Flush the folder that holds path, so that the rename itself is on disk.
// File systems that cannot sync a folder are not an error.
void syncFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}
}  // namespace

bool replaceCrLfLines(const std::string& path, const std::vector<std::string>& lines) {
    std::string content;
    for (const auto& l : lines) content.append(l).append("\r\n");
    // A link is followed: the file it names is replaced, the link stays.
    std::string target = path;
    // realpath fails for a path that does not exist yet, which leaves target as given.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        if (!S_ISREG(old.st_mode)) return false;
        // A read-only file stays as it is, also for a user who could replace it.
        if ((old.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) return false;
    }
    std::string temp;
    int fd = -1;
    // With O_EXCL a taken name fails with EEXIST and the loop tries the next name, up to 100
    // times. Any other error, such as a missing folder, returns at once with nothing created.
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = tempNameBeside(target, attempt);
        // A new file gets the permissions any new file gets (the umask decides).
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = true;
    if (exists) {
        // The replacement keeps the old file's owner (where allowed) and mode.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) (void)::fchown(fd, old.st_uid, old.st_gid);
        // The mode copied includes the setuid, setgid and sticky bits. A failure here skips the
        // write and removes the temporary file.
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    // write may store fewer bytes than asked, so the loop continues from done. EINTR retries,
    // while 0 or any other error fails.
    for (std::size_t done = 0; ok && done < content.size();) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    // The data is synced before the rename, so the name never points to bytes that are not yet on
    // disk.
    ok = ok && ::fsync(fd) == 0;
    // close comes first in the expression, so the descriptor is closed even after an earlier
    // failure.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The folder is synced only after a successful rename.
    syncFolderOf(target);
    return true;
}

bool appendCrLfLine(const std::string& path, std::string_view line) {
    std::ofstream outFile(path, std::ios::binary | std::ios::app);
    if (!outFile) return false;
    outFile << line << "\r\n";
    outFile.close();
    return !outFile.fail();
}

}  // namespace qb::text
