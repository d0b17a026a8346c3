/*
 * Reads the samples of a WAV file as interleaved stereo float. open checks the RIFF preamble,
 * locates the chunks with findWavChunks, accepts only formats that knownFormat allows, and derives
 * the frame size and count from the data chunk. The returned source owns the FILE and closes it
 * when destroyed. readFloat seeks to a frame and converts up to kChunkFrames frames at a time
 * through a reused raw buffer. Mono is copied to both channels, and channels beyond the second are
 * ignored.
 */
#include "platform/audio/wav_source.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qb {

namespace {

constexpr std::int64_t kChunkFrames = 8192;  // frames read from the file at once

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
        // NaN and infinite samples become silence.
        return std::isfinite(v) ? v : 0.0f;
    }
    switch (f.containerBytes) {
        // 8-bit samples are unsigned with 128 as zero.
        case 1: return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 2: return static_cast<std::int16_t>(le16(p)) / 32768.0f;
        case 3: {
            std::int32_t v =
                static_cast<std::int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<std::uint32_t>(p[2]) << 24)) >> 8;
            return static_cast<float>(v / 8388608.0);
        }
        // A container of 4 bytes (PCM of 25 to 32 bits) is read as a signed 32-bit value.
        default: return static_cast<float>(static_cast<std::int32_t>(le32(p)) / 2147483648.0);
    }
}

}  // namespace

std::unique_ptr<WavSource> WavSource::open(std::FILE* file) {
    if (!file) return nullptr;
    // The source owns file from here: each nullptr return destroys s, whose destructor closes the
    // file.
    std::unique_ptr<WavSource> s(new WavSource(file));
    std::FILE* f = file;
    if (fseeko(f, 0, SEEK_END) != 0) return nullptr;
    const off_t fileSize = ftello(f);
    if (fileSize < 12 || fseeko(f, 0, SEEK_SET) != 0) return nullptr;
    unsigned char head[12];
    if (std::fread(head, 1, 12, f) != 12 || !looksLikeWav(head, 12)) return nullptr;

    // Walk the chunks; the RIFF size itself is ignored.
    WavChunks chunks;
    if (!findWavChunks(f, fileSize, chunks) || !chunks.haveFmt || !chunks.haveData) return nullptr;
    if (!parseWavFormat(chunks.fmtBytes.data(), chunks.fmtSize, s->format_) || !knownFormat(s->format_))
        return nullptr;
    // The frame size comes from container bytes, not the header's blockAlign. For example, 24-bit
    // stereo gives 3 * 2 = 6 bytes.
    s->frameBytes_ = s->format_.containerBytes * s->format_.channels;
    s->dataStart_ = chunks.dataStart;
    // A partial trailing frame is dropped: 1003 data bytes at 6 bytes per frame gives 167 frames.
    s->frames_ = chunks.dataBytes / s->frameBytes_;
    if (s->frames_ <= 0) return nullptr;
    return s;
}

WavSource::~WavSource() { std::fclose(file_); }

void WavSource::readFloat(std::int64_t frame, float* out, std::int64_t count) {
    std::int64_t done = 0;
    if (frame >= 0 && frame < frames_ &&
        fseeko(file_, static_cast<off_t>(dataStart_ + frame * frameBytes_), SEEK_SET) == 0) {
        raw_.resize(static_cast<std::size_t>(kChunkFrames * frameBytes_));
        while (done < count && frame + done < frames_) {
            // Each pass is bounded by the raw buffer, by what is still asked, and by the frames
            // left in the file.
            const std::int64_t want = std::min({kChunkFrames, count - done, frames_ - frame - done});
            const std::size_t got =
                std::fread(raw_.data(), static_cast<std::size_t>(frameBytes_), static_cast<std::size_t>(want), file_);
            for (std::size_t i = 0; i < got; ++i) {
                const unsigned char* p = raw_.data() + i * static_cast<std::size_t>(frameBytes_);
                const float l = sampleAt(p, format_);
                const float r = format_.channels > 1 ? sampleAt(p + format_.containerBytes, format_) : l;
                out[2 * (done + static_cast<std::int64_t>(i))] = l;
                out[2 * (done + static_cast<std::int64_t>(i)) + 1] = r;
            }
            done += static_cast<std::int64_t>(got);
            if (got < static_cast<std::size_t>(want)) {
                // The file got shorter since it was opened: the title ends here.
                if (shortEnd_ < 0 || frame + done < shortEnd_) shortEnd_ = frame + done;
                break;
            }
        }
    }
    // Frames past the file, a start outside 0..frames_, a failed seek or a short read leave zeros.
    // That way out always receives count frames.
    std::fill(out + 2 * done, out + 2 * count, 0.0f);
}

// 16-bit output is delegated to readAsS16.
void WavSource::read(std::int64_t frame, std::int16_t* out, std::int64_t count) { readAsS16(frame, out, count); }

}  // namespace qb
