#include "platform/audio/decode_native.h"

#include "platform/audio/wav_chunks.h"
#include "platform/audio/wav_source.h"
#include "platform/core/regular_file.h"

#include "platform/audio/mp3_decoder.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

namespace qb {
namespace {

constexpr std::int64_t kChunkFrames = 8192;

bool wavNative(const std::string& path, NativeSink& sink) {
    const std::unique_ptr<WavSource> source = WavSource::open(openRegularFileStream(path));
    if (!source) return false;
    sink.begin(source->rate());
    std::vector<float> stereo(static_cast<std::size_t>(kChunkFrames) * 2);
    std::int64_t done = 0;
    while (done < source->frames()) {
        const std::int64_t n = std::min(kChunkFrames, source->frames() - done);
        source->readFloat(done, stereo.data(), n);
        done += n;
        if (!sink.add(stereo.data(), n)) break;
    }
    return done > 0;
}

// As decodeMp3() (gapless, damaged stretches skipped, the sound ending where
// a change of format comes), but at the file's rate and in floats.
bool mp3Native(const std::string& path, NativeSink& sink) {
    const UniqueFd fd(openRegularFile(path));  // outlives the decoder reading it
    if (!fd) return false;
    const Mp3Decoder h = newMp3Decoder(MPG123_ENC_FLOAT_32);
    if (!h) return false;
    if (mpg123_open_fd(h.get(), fd.get()) != MPG123_OK) return false;
    if (mpg123_scan(h.get()) != MPG123_OK) return false;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(h.get(), &rate, &channels, &encoding) != MPG123_OK) return false;
    if (channels != 2 || encoding != MPG123_ENC_FLOAT_32) return false;
    sink.begin(rate);
    std::vector<float> buf(static_cast<std::size_t>(kChunkFrames) * 2);
    std::int64_t total = 0;
    for (;;) {
        std::size_t bytes = 0;
        const int r = mpg123_read(h.get(), buf.data(), buf.size() * sizeof(float), &bytes);
        const auto frames = static_cast<std::int64_t>(bytes / (2 * sizeof(float)));
        total += frames;
        if (frames > 0 && !sink.add(buf.data(), frames)) break;
        if (r == MPG123_OK) continue;
        if (r == MPG123_NEW_FORMAT) {
            long r2 = 0;
            int c2 = 0, e2 = 0;
            mpg123_getformat(h.get(), &r2, &c2, &e2);
            if (r2 == rate && c2 == channels && e2 == encoding) continue;
        }
        break;  // MPG123_DONE, or an error: keep what decoded
    }
    return total > 0;
}

}  // namespace

bool decodeFileNative(const std::string& path, NativeSink& sink) {
    unsigned char head[12] = {};
    std::size_t n = 0;
    if (std::FILE* f = openRegularFileStream(path)) {
        n = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
    } else {
        return false;
    }
    if (n == 0) return false;
    try {
        return looksLikeWav(head, n) ? wavNative(path, sink) : mp3Native(path, sink);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace qb
