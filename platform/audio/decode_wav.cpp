#include "platform/audio/decode_wav.h"

#include "platform/audio/pcm_builder.h"
#include "platform/audio/wav_chunks.h"
#include "platform/core/regular_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace qb {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The formats this reader knows: integer PCM of 1 to 32 bits and 32-bit float.
bool knownFormat(const WavFormat& f) {
    if (f.channels < 1 || f.rate < 1000 || f.rate > 768000) return false;
    if (f.tag == WavFormat::kPcm) return f.bits >= 1 && f.bits <= 32;
    if (f.tag == WavFormat::kFloat) return f.bits == 32;
    return false;
}

std::uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

float sampleAt(const unsigned char* p, const WavFormat& f) {
    if (f.tag == WavFormat::kFloat) {
        float v;
        std::uint32_t bitsOf = le32(p);
        std::memcpy(&v, &bitsOf, 4);
        return std::isfinite(v) ? v : 0.0f;
    }
    switch (f.containerBytes) {
        case 1: return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 2: return static_cast<std::int16_t>(le16(p)) / 32768.0f;
        case 3: {
            std::int32_t v =
                static_cast<std::int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<std::uint32_t>(p[2]) << 24)) >> 8;
            return static_cast<float>(v / 8388608.0);
        }
        default: return static_cast<float>(static_cast<std::int32_t>(le32(p)) / 2147483648.0);
    }
}

}  // namespace

bool decodeWav(const std::string& path, Pcm& out) {
    File file(openRegularFileStream(path));
    if (!file) return false;
    std::FILE* f = file.get();
    if (fseeko(f, 0, SEEK_END) != 0) return false;
    const off_t fileSize = ftello(f);
    if (fileSize < 12 || fseeko(f, 0, SEEK_SET) != 0) return false;
    unsigned char head[12];
    if (std::fread(head, 1, 12, f) != 12 || !looksLikeWav(head, 12)) return false;

    // Walk the chunks; the RIFF size itself is ignored.
    WavChunks chunks;
    WavFormat fmt;
    if (!findWavChunks(f, fileSize, chunks) || !chunks.haveFmt || !chunks.haveData) return false;
    if (!parseWavFormat(chunks.fmtBytes.data(), chunks.fmtSize, fmt) || !knownFormat(fmt)) return false;
    const off_t dataStart = static_cast<off_t>(chunks.dataStart);
    const off_t dataBytes = static_cast<off_t>(chunks.dataBytes);

    const int frameBytes = fmt.containerBytes * fmt.channels;
    const off_t frames = dataBytes / frameBytes;
    if (frames <= 0) return false;
    PcmBuilder builder(fmt.rate, frames);
    if (!builder.ok() || fseeko(f, dataStart, SEEK_SET) != 0) return false;

    constexpr off_t kChunkFrames = 8192;
    std::vector<unsigned char> raw(static_cast<std::size_t>(kChunkFrames * frameBytes));
    std::vector<float> stereo(static_cast<std::size_t>(kChunkFrames) * 2);
    off_t done = 0;
    while (done < frames && builder.ok()) {
        const off_t want = std::min(kChunkFrames, frames - done);
        const std::size_t got =
            std::fread(raw.data(), static_cast<std::size_t>(frameBytes), static_cast<std::size_t>(want), f);
        for (std::size_t i = 0; i < got; ++i) {
            const unsigned char* p = raw.data() + i * static_cast<std::size_t>(frameBytes);
            const float l = sampleAt(p, fmt);
            const float r = fmt.channels > 1 ? sampleAt(p + fmt.containerBytes, fmt) : l;
            stereo[2 * i] = l;
            stereo[2 * i + 1] = r;
        }
        builder.addFloat(stereo.data(), static_cast<std::int64_t>(got));
        done += static_cast<off_t>(got);
        if (got < static_cast<std::size_t>(want)) break;  // the file shrank under us
    }
    out = builder.finish();
    return out.frames() > 0;
}

}  // namespace qb
