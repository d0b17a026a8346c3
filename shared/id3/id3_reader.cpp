#include "shared/id3/id3_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/core/regular_file.h"
#include "platform/core/text.h"
#include "shared/id3/id3_genres.h"

namespace qb {

namespace {

constexpr std::string_view kOther = Id3Genres[12];

// ID3v2 frame walk bounds, as positions counted from byte 10 of the file.
constexpr std::size_t kV2HeaderSize = 10;
constexpr std::size_t kLastFrameStart = 240;
constexpr std::size_t kTextEnd = 244;

// The read buffer of the file layer (unit-wide, so no allocation per call).
Id3HeadBuffer g_head;

// The Latin-1 bytes as UTF-8, cut to the field's limit (written in place,
// so a field keeps its storage from title to title).
void setLatin1(std::string& field, const std::uint8_t* bytes, std::size_t n) {
    field.clear();
    for (std::size_t i = 0; i < n; ++i) {
        if (bytes[i] < 0x80) field.push_back(static_cast<char>(bytes[i]));
        else text::appendUtf8(field, bytes[i]);
    }
    field.resize(text::cutUtf8(field, kTitleInfoMaxBytes).size());
}

// Bytes of a fixed ID3v1 field up to its first zero byte.
std::size_t zeroTerminated(const std::uint8_t* field, std::size_t size) {
    return static_cast<std::size_t>(std::find(field, field + size, 0) - field);
}

void readId3v1(const std::uint8_t* tag, TitleInfo& info) {
    if (tag[3] != 0) setLatin1(info.Titel, tag + 3, zeroTerminated(tag + 3, 30));
    if (tag[33] != 0) setLatin1(info.Interpret, tag + 33, zeroTerminated(tag + 33, 30));
    setLatin1(info.Album, tag + 63, zeroTerminated(tag + 63, 30));
    setLatin1(info.Jahr, tag + 93, zeroTerminated(tag + 93, 4));
    setLatin1(info.Kommentar, tag + 97, zeroTerminated(tag + 97, 28));
    if (tag[125] == 0 && tag[126] != 0) info.Track = std::to_string(tag[126]);
    if (tag[127] < Id3Genres.size()) info.Genre = Id3Genres[tag[127]];
}

std::string* v2Field(const std::uint8_t* id, TitleInfo& info) {
    struct Frame {
        const char* id;
        std::string TitleInfo::*field;
    };
    static constexpr Frame kFrames[] = {
        {"TPE1", &TitleInfo::Interpret}, {"TPE2", &TitleInfo::Interpret}, {"TIT2", &TitleInfo::Titel},
        {"TALB", &TitleInfo::Album},     {"TYER", &TitleInfo::Jahr},      {"COMM", &TitleInfo::Kommentar},
        {"TRCK", &TitleInfo::Track},
    };
    for (const Frame& f : kFrames)
        if (std::memcmp(id, f.id, 4) == 0) return &(info.*f.field);
    return nullptr;
}

// The characters of a UTF-16 text frame, fed one byte at a time by the frame
// walk. Byte-order marks are left out (and set the byte order), characters
// from 256 up become "?", the rest are Latin-1 bytes like an encoding-0 text.
struct Utf16Text {
    bool on = false;
    bool bigEndian = false;
    unsigned from = 1;     // the frame byte where the UTF-16 text begins
    bool pending = false;  // one byte of a character read, one to come
    std::uint8_t first = 0;
    unsigned units = 0;  // characters so far, byte-order marks not counted

    void take(std::uint8_t b, bool isComment, std::uint8_t* out, std::size_t& len) {
        if (!pending) {
            first = b;
            pending = true;
            return;
        }
        pending = false;
        const unsigned unit = bigEndian ? (first << 8 | b) : (b << 8 | first);
        if (unit == 0xFEFF) return;  // a byte-order mark in the order assumed
        if (unit == 0xFFFE) {        // a byte-order mark of the other order
            bigEndian = !bigEndian;
            return;
        }
        if (isComment && units == 0 && unit == 0) len = 0;  // an empty description: no language code
        ++units;
        if (unit >= 0xDC00 && unit <= 0xDFFF) return;  // second half of a pair: its "?" is out already
        if (unit >= 256) out[len++] = '?';
        else if (unit >= 32) out[len++] = static_cast<std::uint8_t>(unit);
    }
};

void readId3v2(const std::uint8_t* head, std::size_t headSize, TitleInfo& info) {
    // Byte p of the frame area; bytes the file does not have are zero.
    const auto at = [&](std::size_t p) -> std::uint8_t {
        const std::size_t i = kV2HeaderSize + p;
        return i < headSize ? head[i] : 0;
    };
    std::uint8_t id[4];
    std::uint8_t textBytes[kTextEnd];
    std::size_t pos = 0;
    while (pos <= kLastFrameStart) {
        for (int i = 0; i < 4; ++i) id[i] = at(pos + i);
        const unsigned size = at(pos + 7);  // only the lowest size byte counts
        pos += 8;
        while (pos < kLastFrameStart && at(pos) == 0) ++pos;
        std::size_t len = 0;
        Utf16Text utf16;
        const bool isComment = std::memcmp(id, "COMM", 4) == 0;
        unsigned k = 0;
        for (; k + 1 < size && pos < kTextEnd; ++k, ++pos) {
            const std::uint8_t b = at(pos);
            if (k == 0 && (b == 1 || b == 2)) {
                // Encoding 1 (UTF-16 with byte-order mark) or 2 (UTF-16, big-endian).
                utf16.on = true;
                utf16.bigEndian = b == 2;
                utf16.from = isComment ? 4 : 1;  // a comment's language code stays single bytes
            } else if (utf16.on && k >= utf16.from) {
                utf16.take(b, isComment, textBytes, len);
            } else if (k == 3 && b == 0) {
                len = 0;  // the language code of a comment with an empty description
            } else if (b >= 32) {
                textBytes[len++] = b;
            }
        }
        // The walk reads one byte less than the frame holds; a UTF-16 text's
        // last character is completed by that byte when it is not a zero.
        if (utf16.on && utf16.pending && k + 1 >= size && pos < kTextEnd) {
            const std::uint8_t b = at(pos);
            utf16.take(b, isComment, textBytes, len);
            if (b != 0) ++pos;
        }
        while (pos < kTextEnd && at(pos) == 0) ++pos;
        if (len > 0) {
            if (std::string* field = v2Field(id, info)) setLatin1(*field, textBytes, len);
        }
    }
}

// Blanks every character among the first n that is not a digit "0".."9"; the
// number of characters stays the same.
void blankNonDigits(std::string& s, std::size_t n) {
    char out[8];
    std::size_t outLen = 0, i = 0;
    for (std::size_t c = 0; c < n && i < s.size(); ++c) {
        const std::size_t len = text::leftChars(std::string_view(s).substr(i), 1).size();
        out[outLen++] = (len == 1 && s[i] >= '0' && s[i] <= '9') ? s[i] : ' ';
        i += len;
    }
    s.replace(0, i, out, outLen);
}

bool hasMp3Extension(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || fileName.size() - dot != 4) return false;
    const std::string_view ext = fileName.substr(dot + 1);
    return (ext[0] | 0x20) == 'm' && (ext[1] | 0x20) == 'p' && ext[2] == '3';
}

std::string_view fileNameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Reads up to n bytes at offset, until n or the end of the file. `knownEnd`
// is where the file ended when it was opened: a read that reaches it needs no
// further read to learn that nothing follows. `shortIsEnd`: the file is
// regular, and a read shorter than asked has met its end.
bool readFully(int fd, std::uint8_t* buf, std::size_t n, off_t offset, std::uint64_t knownEnd, std::size_t& got,
               bool shortIsEnd = false) {
    got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, buf + got, n - got, offset + static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && errno == EAGAIN && clearBlockingFlag(fd)) continue;
        if (r < 0) return false;
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
        if (shortIsEnd || static_cast<std::uint64_t>(offset) + got == knownEnd) break;
    }
    return true;
}

}  // namespace

void titleInfoFromFileName(std::string_view fileName, TitleInfo& info) {
    info.Titel.clear();
    info.Interpret.clear();
    info.Album.clear();
    info.Jahr.clear();
    info.Kommentar.clear();
    info.Track.clear();
    info.Genre.clear();

    std::string_view name = text::cutUtf8(fileName, kTitleInfoMaxBytes);
    const std::size_t chars = text::charCount(name);
    name = text::leftChars(name, chars >= 4 ? chars - 4 : 0);
    const std::string_view firstThree = text::leftChars(name, 3);
    if (text::charCount(firstThree) == 3 && firstThree.back() == '_')
        name = text::leftChars(name.substr(firstThree.size()), 250);

    // The name with blanks for "_", then split (in the fields' own storage).
    std::string& spaced = info.Titel;
    spaced.assign(name);
    std::replace(spaced.begin(), spaced.end(), '_', ' ');
    const std::size_t p = spaced.find(" - ");
    if (p != std::string::npos) {
        info.Interpret.assign(spaced, 0, p);
        const std::size_t keep = text::leftChars(std::string_view(spaced).substr(p + 3), 250).size();
        info.Titel.erase(0, p + 3);
        info.Titel.resize(keep);
    }
    info.Track.assign(1, '1');  // not assign("1"): GCC 12 at -O3 warns wrongly on that
    info.Genre = kOther;
}

void readId3Tags(const std::uint8_t* head, std::size_t headSize, const std::uint8_t* tail, TitleInfo& info) {
    if (tail) {
        if (std::memcmp(tail, "TAG", 3) == 0) readId3v1(tail, info);
        else if (headSize >= 3 && std::memcmp(head, "ID3", 3) == 0)
            readId3v2(head, std::min(headSize, kId3HeadBytes), info);
    }
    blankNonDigits(info.Jahr, 4);
    blankNonDigits(info.Track, 2);
}

namespace {

// Opens a file that its folder's listing gave as a regular file, without
// waiting: a FIFO, socket or folder put in its place since cannot be read
// (pread refuses them), so its type needs no second look. -1 when it cannot
// be opened.
int openListedFile(int folderFd, const char* path) {
    int fd;
    do {
        fd = ::openat(folderFd, path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// ReadId3 of the file `path` names relative to folderFd; `fileName` is its
// last part. `listed`: the folder's listing gave it as a regular file.
void readId3File(int folderFd, const char* path, std::string_view fileName, bool listed, TitleInfo& info,
                 Id3HeadBuffer& head) {
    titleInfoFromFileName(fileName, info);
    if (!hasMp3Extension(fileName)) return;

    std::uint64_t fileSize = 0;
    const int fd = listed ? openListedFile(folderFd, path) : openRegularFileToReadAt(folderFd, path, fileSize);
    if (fd < 0) return;
    std::size_t headSize = 0, tailSize = 0;
    std::uint8_t tail[kId3TailBytes] = {};
    const std::uint8_t* tailBytes = tail;
    bool ok;
    if (listed) {
        // One read: a regular file reads short only at its end; a full head
        // asks the end for the size.
        ok = readFully(fd, head.data(), head.size(), 0, 0, headSize, true);
        fileSize = headSize;
        if (ok && headSize == head.size()) {
            const off_t end = ::lseek(fd, 0, SEEK_END);
            ok = end >= 0;
            fileSize = ok ? static_cast<std::uint64_t>(end) : 0;
        }
    } else {
        ok = readFully(fd, head.data(), head.size(), 0, fileSize, headSize);
    }
    if (ok && fileSize >= kId3TailBytes) {
        if (headSize == fileSize) {
            // The whole file is in the head already.
            tailBytes = head.data() + headSize - kId3TailBytes;
            tailSize = kId3TailBytes;
        } else {
            ok = readFully(fd, tail, kId3TailBytes, static_cast<off_t>(fileSize - kId3TailBytes), fileSize, tailSize);
        }
    }
    ::close(fd);
    if (!ok) return;
    readId3Tags(head.data(), headSize, tailSize == kId3TailBytes ? tailBytes : nullptr, info);
}

}  // namespace

void ReadId3(const std::string& path, TitleInfo& info) {
    readId3File(AT_FDCWD, path.c_str(), fileNameOf(path), false, info, g_head);
}

void ReadId3At(int folderFd, const char* fileName, TitleInfo& info) {
    readId3File(folderFd, fileName, fileName, true, info, g_head);
}

void ReadId3At(int folderFd, const char* fileName, TitleInfo& info, Id3HeadBuffer& buffer) {
    readId3File(folderFd, fileName, fileName, true, info, buffer);
}

TitleInfo ReadId3(const std::string& path) {
    TitleInfo info;
    ReadId3(path, info);
    return info;
}

}  // namespace qb
