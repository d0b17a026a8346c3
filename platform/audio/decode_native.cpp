/*
 * Hands a file's frames to a NativeSink as interleaved float stereo, in chunks of at most 8192
 * frames at the file's own rate, picking the WAV or MPEG reader by content. begin() is called once
 * before any chunk, and the sink can stop decoding by returning false. Running out of memory gives
 * false.
 */
#include "platform/audio/decode_native.h"

#include "platform/audio/decode_file.h"
#include "platform/audio/mp3_decoder.h"
#include "platform/audio/wav_source.h"
#include "platform/core/regular_file.h"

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
        // The last chunk is shorter: 20000 frames come as 8192, 8192 and 3616.
        const std::int64_t n = std::min(kChunkFrames, source->frames() - done);
        source->readFloat(done, stereo.data(), n);
        // done counts the chunk before the sink sees it, so a sink that stops at the first chunk
        // still yields true.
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
    const long rate = openMp3File(h.get(), fd.get(), MPG123_ENC_FLOAT_32);
    if (rate <= 0) return false;
    // The rate is announced before the first read, as NativeSink requires.
    sink.begin(rate);
    std::vector<float> buf(static_cast<std::size_t>(kChunkFrames) * 2);
    std::int64_t total = 0;
    for (bool more = true; more;) {
        std::size_t bytes = 0;
        more = readMp3Piece(h.get(), rate, MPG123_ENC_FLOAT_32, buf.data(), buf.size() * sizeof(float), bytes);
        // 8 bytes per frame (2 floats); a partial frame at the end of a piece is dropped.
        const auto frames = static_cast<std::int64_t>(bytes / (2 * sizeof(float)));
        total += frames;
        // Empty pieces are not passed to the sink.
        if (frames > 0 && !sink.add(buf.data(), frames)) break;
    }
    return total > 0;
}

}  // namespace

bool decodeFileNative(const std::string& path, NativeSink& sink) {
    const SoundFileKind kind = soundFileKind(path);
    if (kind == SoundFileKind::Unreadable) return false;
    try {
        return kind == SoundFileKind::Wav ? wavNative(path, sink) : mp3Native(path, sink);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace qb
