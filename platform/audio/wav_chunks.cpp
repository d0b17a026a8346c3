/*
 * Reads little-endian fields of a WAVE file. looksLikeWav checks the 12-byte RIFF/WAVE preamble.
 * findWavChunks then walks the chunks after it to the first "fmt " and "data" chunks, and
 * parseWavFormat decodes the fmt bytes that walk copied out.
 */
#include "platform/audio/wav_chunks.h"

#include <algorithm>
#include <cstring>
#include <sys/types.h>

namespace qb {

namespace {
std::uint32_t le32(const unsigned char* p) {
    // p[3] is widened to 32 bits before the shift by 24, so a high byte above 127 never shifts
    // into an int's sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

bool looksLikeWav(const unsigned char* head, std::size_t n) {
    return n >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
}

bool parseWavFormat(const unsigned char* p, std::uint32_t size, WavFormat& f) {
    if (size < 16) return false;
    f.tag = le16(p);
    f.extensible = false;
    f.channels = le16(p + 2);
    // Rates above INT_MAX are clamped, so the int field stays non-negative.
    f.rate = static_cast<int>(std::min<std::uint32_t>(le32(p + 4), 0x7fffffff));
    f.blockAlign = le16(p + 12);
    f.bits = le16(p + 14);
    if (f.tag == WavFormat::kExtensible) {  // the real tag leads the sub-format
        if (size < 40) return false;
        // In the extensible layout, the sub-format GUID starts at offset 24, and its first two
        // bytes are the actual format tag.
        f.tag = le16(p + 24);
        f.extensible = true;
    }
    // Rounds up to whole bytes: 24 bits gives 3 and 12 bits gives 2.
    f.containerBytes = (f.bits + 7) / 8;
    return true;
}

bool findWavChunks(std::FILE* f, std::int64_t fileSize, WavChunks& out) {
    out = WavChunks{};
    std::int64_t at = 12;
    // Stops once both chunks are found or the next chunk header would not fit. A failed seek or
    // short header read ends the walk, still returning true, with the flags as found.
    while (at + 8 <= fileSize && !(out.haveFmt && out.haveData)) {
        unsigned char ch[8];
        if (fseeko(f, static_cast<off_t>(at), SEEK_SET) != 0 || std::fread(ch, 1, 8, f) != 8) break;
        const std::uint32_t size = le32(ch + 4);
        const std::int64_t body = at + 8;
        const std::int64_t left = fileSize - body;
        if (std::memcmp(ch, "fmt ", 4) == 0 && !out.haveFmt) {
            // Keeps at most 40 bytes. The rest of a longer fmt chunk is skipped by the walk.
            const std::size_t want = std::min<std::size_t>(size, out.fmtBytes.size());
            if (static_cast<std::int64_t>(want) > left || std::fread(out.fmtBytes.data(), 1, want, f) != want)
                return false;
            out.fmtSize = size;
            out.haveFmt = true;
        } else if (std::memcmp(ch, "data", 4) == 0 && !out.haveData) {
            out.dataStart = body;
            // For example, a size of 0xFFFFFFFF with 1000 bytes after the header gives 1000. A
            // stated size of 5000 there also gives 1000.
            out.dataBytes = (size == 0 || size == 0xFFFFFFFFu) ? left : std::min<std::int64_t>(size, left);
            out.dataSize = size;
            out.haveData = true;
        }
        // An odd size is followed by a pad byte: a chunk of size 5 at offset 12 puts the next one
        // at 12+8+5+1 = 26.
        at = body + static_cast<std::int64_t>(size) + (size & 1);
    }
    return true;
}

}  // namespace qb
