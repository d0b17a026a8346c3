/*
 * Builds each source's float read from its 16-bit read, and a 16-bit read from a float read, both
 * in pieces of 4096 frames. It also opens a title by checking its first 12 bytes to choose the WAV
 * or the MP3 decoder. The default readFloat calls read, and readAsS16 calls readFloat. So a source
 * whose read uses readAsS16 must override readFloat. openSoundSource wraps any decoder whose rate
 * is not kEngineRate in a resampler.
 */
#include "platform/audio/sound_source.h"

#include "platform/audio/mp3_source.h"
#include "platform/audio/pcm.h"
#include "platform/audio/pcm_builder.h"
#include "platform/audio/resampled_source.h"
#include "platform/audio/wav_chunks.h"
#include "platform/audio/wav_source.h"
#include "platform/core/regular_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace qb {

void SoundSource::readFloat(std::int64_t frame, float* out, std::int64_t count) {
    constexpr std::int64_t kChunk = 4096;
    // Holds one piece at most, two samples per frame. For count 10000 it has 8192 samples, and the
    // pieces are 4096, 4096 and 1808 frames.
    std::vector<std::int16_t> s16(static_cast<std::size_t>(2 * std::min(count, kChunk)));
    for (std::int64_t done = 0; done < count;) {
        const std::int64_t n = std::min(kChunk, count - done);
        read(frame + done, s16.data(), n);
        // Dividing by 32768 maps -32768 to exactly -1.0 and 32767 to just under 1.0.
        for (std::int64_t i = 0; i < 2 * n; ++i) out[2 * done + i] = s16[static_cast<std::size_t>(i)] / 32768.0f;
        done += n;
    }
}

void SoundSource::readAsS16(std::int64_t frame, std::int16_t* out, std::int64_t count) {
    constexpr std::int64_t kChunk = 4096;
    // As a member, the vector keeps its capacity between calls. It is sized to a full piece even
    // when count is smaller.
    floats_.resize(static_cast<std::size_t>(2 * kChunk));
    for (std::int64_t done = 0; done < count;) {
        const std::int64_t n = std::min(kChunk, count - done);
        readFloat(frame + done, floats_.data(), n);
        for (std::int64_t i = 0; i < 2 * n; ++i) out[2 * done + i] = floatToS16(floats_[static_cast<std::size_t>(i)]);
        done += n;
    }
}

std::unique_ptr<SoundSource> openSoundSource(const std::string& path) {
    // Only a regular file: a FIFO or device named like a title would hold
    // the caller forever. The one descriptor serves the content test and
    // then the decoder.
    const int fd = openRegularFile(path);
    if (fd < 0) return nullptr;
    unsigned char head[12] = {};
    // pread reads at offset 0 without moving the descriptor's position, so the decoder that gets
    // fd still starts at the beginning. A file shorter than 12 bytes gives a smaller n, and
    // looksLikeWav is told the count actually read.
    const ssize_t n = ::pread(fd, head, sizeof head, 0);
    // An empty file (0) or a read error (-1) closes the descriptor and gives nullptr.
    if (n <= 0) {
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<SoundSource> source;
    if (looksLikeWav(head, static_cast<std::size_t>(n))) {
        // Once fdopen succeeds, closing the FILE also closes fd, so fd is closed here only when
        // fdopen fails.
        std::FILE* f = ::fdopen(fd, "rb");
        if (!f) {
            ::close(fd);
            return nullptr;
        }
        source = WavSource::open(f);
    } else {
        // Anything not taken for WAV goes to the MP3 decoder, which takes the raw descriptor.
        source = Mp3Source::open(fd);
    }
    // A failed open leaves source null, and it is returned as nullptr. The resampler takes over
    // the decoder it wraps.
    if (source && source->rate() != kEngineRate) source = ResampledSource::wrap(std::move(source));
    return source;
}

}  // namespace qb
