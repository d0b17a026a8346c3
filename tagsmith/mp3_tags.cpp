#include "tagsmith/mp3_tags.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/core/text.h"
#include "tagsmith/genres.h"
#include "tagsmith/title_text.h"

namespace qb::tagsmith {

namespace {

constexpr std::size_t kFieldChars = 30;
constexpr std::size_t kFrameSearchEnd = 32760;

// Control characters are dropped from tag texts.
void appendUtf8(std::string& out, char32_t c) {
    if (c >= 0x20) text::appendUtf8(out, c);
}

// ISO-8859-1 text up to its first zero byte, control characters dropped.
std::string decodeLatin1(const std::uint8_t* p, std::size_t n) {
    std::string latin1;
    for (std::size_t i = 0; i < n && p[i] != 0; ++i)
        if (p[i] >= 0x20) latin1 += static_cast<char>(p[i]);
    return text::latin1ToUtf8(latin1);
}

std::string decodeUtf16(const std::uint8_t* p, std::size_t n, bool bigEndian) {
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        bigEndian = false;
        p += 2, n -= 2;
    } else if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
        bigEndian = true;
        p += 2, n -= 2;
    }
    std::string out;
    for (std::size_t i = 0; i + 1 < n; i += 2) {
        const char32_t u = bigEndian ? (char32_t(p[i]) << 8 | p[i + 1]) : (char32_t(p[i + 1]) << 8 | p[i]);
        if (u == 0) break;
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < n) {
            const char32_t lo = bigEndian ? (char32_t(p[i + 2]) << 8 | p[i + 3]) : (char32_t(p[i + 3]) << 8 | p[i + 2]);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                i += 2;
                continue;
            }
        }
        appendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
    }
    return out;
}

std::string decodeUtf8(const std::uint8_t* p, std::size_t n) {
    std::string out;
    std::size_t i = 0;
    while (i < n && p[i] != 0) {
        const std::uint8_t b = p[i];
        std::size_t len = 0;
        char32_t c = 0;
        if (b < 0x80) len = 1, c = b;
        else if ((b & 0xE0) == 0xC0) len = 2, c = b & 0x1F;
        else if ((b & 0xF0) == 0xE0) len = 3, c = b & 0x0F;
        else if ((b & 0xF8) == 0xF0) len = 4, c = b & 0x07;
        bool ok = len > 0 && i + len <= n;
        for (std::size_t k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are invalid.
        static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        if (!ok) {
            appendUtf8(out, 0xFFFD);
            ++i;
            continue;
        }
        appendUtf8(out, c);
        i += len;
    }
    return out;
}

// An ID3v1 text field: every non-zero byte, in order, as ISO-8859-1.
std::string decodeLatin1Field(const std::uint8_t* p, std::size_t n) {
    std::string latin1;
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != 0) latin1 += static_cast<char>(p[i]);
    return text::latin1ToUtf8(latin1);
}

std::string cutField(const std::string& s) { return std::string(text::leftChars(s, kFieldChars)); }

// The length of a zero-terminated run from p (at most n); terminator not counted.
std::size_t zeroRun(const std::uint8_t* p, std::size_t n) {
    const void* z = std::memchr(p, 0, n);
    return z ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(z) - p) : n;
}

// Where the picture starts behind a description in the given encoding
// (UTF-16 ends it with two zero bytes on an even offset); n when unterminated.
std::size_t skipDescription(const std::uint8_t* p, std::size_t n, std::uint8_t encoding) {
    if (encoding == 1 || encoding == 2) {
        for (std::size_t i = 0; i + 1 < n; i += 2)
            if (p[i] == 0 && p[i + 1] == 0) return i + 2;
        return n;
    }
    const std::size_t z = zeroRun(p, n);
    return z < n ? z + 1 : n;
}

// The picture of an APIC frame's content c of the given size: its kind and
// where its bytes lie within c; false for other kinds and damaged frames.
bool findPicture(const std::uint8_t* c, std::size_t size, TagPicture::Kind& kind, std::size_t& at) {
    if (size < 2) return false;
    const std::uint8_t encoding = c[0];
    std::size_t pos = 1;
    const std::size_t mimeLen = zeroRun(c + pos, size - pos);
    std::string mime;
    for (std::size_t i = 0; i < mimeLen && mime.size() < 31; ++i)
        if (c[pos + i] >= 32) mime += static_cast<char>(std::toupper(c[pos + i]));
    pos += mimeLen + 1;  // the zero byte
    pos += 1;            // the picture type
    if (pos >= size) return false;
    pos += skipDescription(c + pos, size - pos, encoding);
    if (pos >= size) return false;
    kind = TagPicture::Kind::None;
    if (mime.find("/JP") != std::string::npos) kind = TagPicture::Kind::Jpeg;
    else if (mime.find("/PN") != std::string::npos) kind = TagPicture::Kind::Png;
    at = pos;
    return kind != TagPicture::Kind::None;
}

// Undoes unsynchronisation: every FF 00 becomes FF. Empty when p holds no
// FF 00, so that untouched bytes are not copied.
std::vector<std::uint8_t> resynchronised(const std::uint8_t* p, std::size_t n) {
    std::vector<std::uint8_t> out;
    std::size_t i = 0;
    while (i + 1 < n && !(p[i] == 0xFF && p[i + 1] == 0x00)) ++i;
    if (i + 1 >= n) return out;
    out.reserve(n);
    out.assign(p, p + i + 1);  // up to and with the first FF
    for (i += 2; i < n; ++i) {
        out.push_back(p[i]);
        if (p[i] == 0xFF && i + 1 < n && p[i + 1] == 0x00) ++i;
    }
    return out;
}

std::size_t bigEndian32(const std::uint8_t* p) {
    return (std::size_t(p[0]) << 24) | (std::size_t(p[1]) << 16) | (std::size_t(p[2]) << 8) | p[3];
}

std::size_t synchSafe32(const std::uint8_t* p) {
    return (std::size_t(p[0] & 0x7F) << 21) | (std::size_t(p[1] & 0x7F) << 14) | (std::size_t(p[2] & 0x7F) << 7) |
           (p[3] & 0x7F);
}

void applyText(const char* id, const std::string& text, TagFields& f) {
    const std::string_view ident(id, 4);
    if (ident == "TALB") {
        f.album = cutField(text);
    } else if (ident == "TIT1") {
        if (f.title.empty()) f.title = cutField(text);
    } else if (ident == "TIT2") {
        f.title = cutField(text);
    } else if (ident == "TPE2") {
        if (f.artist.empty()) f.artist = cutField(text);
    } else if (ident == "TPE1") {
        f.artist = cutField(text);
    } else if (ident == "TYER") {
        f.year = std::string(text::leftChars(text, 4));
    } else if (ident == "TRCK") {
        if (const auto n = leadingNumber(text::leftChars(text, 2))) f.track = zweistellig(*n);
    } else if (ident == "TCON") {
        const int i = genreIndexOfName(text);
        if (i >= 0) f.genreSet = true, f.genreIndex = i;
    }
}

}  // namespace

std::string decodeFrameText(const std::uint8_t* content, std::size_t size) {
    if (size == 0) return {};
    const std::uint8_t* p = content + 1;
    const std::size_t n = size - 1;
    switch (content[0]) {
        case 1: return decodeUtf16(p, n, false);
        case 2: return decodeUtf16(p, n, true);
        case 3: return decodeUtf8(p, n);
        default: return decodeLatin1(p, n);
    }
}

bool hasId3v2(const std::uint8_t* data, std::size_t length) { return length >= 3 && std::memcmp(data, "ID3", 3) == 0; }

bool hasId3v1(const std::uint8_t* data, std::size_t length) {
    return length >= 128 && std::memcmp(data + length - 128, "TAG", 3) == 0;
}

std::size_t readId3v2(const std::uint8_t* data, std::size_t length, TagFields& fields, TagPicture& picture) {
    if (length < 10) return length;
    const int version = data[3] * 100 + data[4];
    // The size bytes are taken as the tag writes them (7 bits each).
    const std::size_t end =
        10 + std::size_t(data[6]) * 2097152 + std::size_t(data[7]) * 16384 + std::size_t(data[8]) * 128 + data[9];
    if (version < 300) return end;
    const bool v24 = version >= 400;
    const bool tagUnsynchronised = (data[5] & 0x80) != 0;
    const bool extendedHeader = (data[5] & 0x40) != 0;

    // The bytes behind the header. Version 2.3 unsynchronises them as a
    // whole; version 2.4 frame by frame.
    const std::uint8_t* body = data + 10;
    std::size_t bodyLength = std::min(end, length) - 10;
    std::vector<std::uint8_t> wholeTag;
    if (tagUnsynchronised && !v24) {
        wholeTag = resynchronised(body, bodyLength);
        if (!wholeTag.empty()) body = wholeTag.data(), bodyLength = wholeTag.size();
    }

    std::size_t pos = 0;
    if (extendedHeader) {
        if (bodyLength < 4) return end;
        // 2.3: a plain size without its own 4 bytes; 2.4: synch-safe, with them.
        pos = v24 ? synchSafe32(body) : 4 + bigEndian32(body);
        if (pos > bodyLength) return end;
    }
    while (pos + 10 <= bodyLength) {
        const std::uint8_t* h = body + pos;
        const std::size_t size = v24 ? synchSafe32(h + 4) : bigEndian32(h + 4);
        const std::size_t start = pos + 10;
        const std::size_t avail = std::min(size, bodyLength - start);  // frame content within the tag
        char id[4];
        std::memcpy(id, h, 4);
        if (id[0] == 0) break;  // padding: no frame follows

        // What stands between the frame header and its content, by the
        // format flags: 2.3 grouping 0x20; 2.4 grouping 0x40 and data length
        // indicator 0x0001. Compressed or encrypted frames are not read.
        const std::uint8_t format = h[9];
        std::size_t skip = 0;
        bool readable = true;
        if (v24) {
            if (format & 0x40) skip += 1;
            if (format & 0x01) skip += 4;
            readable = (format & 0x0C) == 0;
        } else {
            if (format & 0x20) skip += 1;
            readable = (format & 0xC0) == 0;
        }
        const std::uint8_t* content = body + start + std::min(skip, avail);
        std::size_t contentLength = avail - std::min(skip, avail);
        std::vector<std::uint8_t> frameBytes;
        if (v24 && (tagUnsynchronised || (format & 0x02))) {
            frameBytes = resynchronised(content, contentLength);
            if (!frameBytes.empty()) content = frameBytes.data(), contentLength = frameBytes.size();
        }
        const bool inData = wholeTag.empty() && frameBytes.empty();  // content points into data

        if (readable && id[0] == 'T') {
            applyText(id, decodeFrameText(content, contentLength), fields);
        } else if (readable && std::memcmp(id, "APIC", 4) == 0) {
            TagPicture::Kind kind = TagPicture::Kind::None;
            std::size_t at = 0;
            if (findPicture(content, contentLength, kind, at)) {
                const std::size_t n = contentLength - at;
                if (inData) {
                    picture = TagPicture{kind, std::size_t(content - data) + at, n, {}};
                } else {
                    // Resynchronised bytes live only here: the picture keeps its own copy.
                    picture = TagPicture{kind, 0, n, std::vector<std::uint8_t>(content + at, content + contentLength)};
                }
            }
        }
        if (size > bodyLength - start) break;
        pos = start + size;
    }
    return end;
}

void readId3v1(const std::uint8_t* tag, TagFields& f) {
    f.title = decodeLatin1Field(tag + 3, 30);
    f.artist = decodeLatin1Field(tag + 33, 30);
    f.album = decodeLatin1Field(tag + 63, 30);
    f.comment = decodeLatin1Field(tag + 97, 28);
    const std::string year(reinterpret_cast<const char*>(tag + 93), 4);
    f.year = vierstellig(leadingNumber(year).value_or(0));
    f.track = zweistellig(tag[126]);
    f.genreSet = true;
    f.genreIndex = genreIndexOfByte(tag[127]);
}

int mpegBitrate(std::uint8_t byte1, std::uint8_t byte2) {
    static constexpr int kTables[5][16] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // MPEG-1 layer I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // MPEG-1 layer II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // MPEG-1 layer III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},     // MPEG-2 layer I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},          // MPEG-2 layers II, III
    };
    const bool mpeg1 = (byte1 >> 3) & 1;
    const int layerBits = (byte1 >> 1) & 3;  // 3: layer I, 2: layer II, 1: layer III
    if (layerBits == 0) return 0;
    const int layer = 4 - layerBits;
    const int table = mpeg1 ? layer - 1 : (layer == 1 ? 3 : 4);
    return kTables[table][byte2 >> 4];
}

int firstFrameBitrate(const std::uint8_t* data, std::size_t length) {
    std::size_t q = kFrameSearchEnd;
    for (std::size_t i = 0; i < kFrameSearchEnd && i + 1 < length; ++i)
        if (startsWithFrame(data + i, length - i)) {
            q = i;
            break;
        }
    // Bytes beyond the loaded sound count as zero.
    const std::uint8_t b1 = q + 1 < length ? data[q + 1] : 0;
    const std::uint8_t b2 = q + 2 < length ? data[q + 2] : 0;
    const int rate = mpegBitrate(b1, b2);
    return rate == 0 ? 128 : rate;
}

bool startsWithFrame(const std::uint8_t* data, std::size_t length) {
    if (length < 4 || data[0] != 0xFF || (data[1] & 0xE0) != 0xE0) return false;
    const int version = (data[1] >> 3) & 3;    // 0: MPEG-2.5, 1: reserved, 2: MPEG-2, 3: MPEG-1
    const int layer = (data[1] >> 1) & 3;      // 0: reserved
    const int bitrateIndex = data[2] >> 4;     // 15: not allowed
    const int rateIndex = (data[2] >> 2) & 3;  // 3: reserved
    return version != 1 && layer != 0 && bitrateIndex != 15 && rateIndex != 3;
}

}  // namespace qb::tagsmith
