/*
 * Reads the WAV's frames as float stereo in 8192-frame chunks into a PcmBuilder sized by the frame
 * count, stopping early once the builder reports a failure.
 */
#include "platform/audio/decode_wav.h"

#include "platform/audio/pcm_builder.h"
#include "platform/audio/wav_source.h"
#include "platform/core/regular_file.h"

#include <algorithm>
#include <vector>

namespace qb {

bool decodeWav(const std::string& path, Pcm& out) {
    const std::unique_ptr<WavSource> source = WavSource::open(openRegularFileStream(path));
    if (!source) return false;
    PcmBuilder builder(static_cast<int>(source->rate()), source->frames());
    constexpr std::int64_t kChunkFrames = 8192;
    std::vector<float> stereo(static_cast<std::size_t>(kChunkFrames) * 2);
    for (std::int64_t done = 0; done < source->frames() && builder.ok(); done += kChunkFrames) {
        const std::int64_t n = std::min(kChunkFrames, source->frames() - done);
        source->readFloat(done, stereo.data(), n);
        builder.addFloat(stereo.data(), n);
    }
    out = builder.finish();
    // A file that yields no frame counts as a failure.
    return out.frames() > 0;
}

}  // namespace qb
