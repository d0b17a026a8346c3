#pragma once
// Decoding for measuring: the sound as the file holds it, at the file's own
// sample rate (no conversion to the engine's rate) and as 32-bit floats (full
// scale +-1.0; a decoded MPEG wave that swings past full scale is kept, not
// clipped). Handed on in pieces as it decodes, so a long title needs no
// buffer of its whole length. WAV or MPEG audio, told by content as in
// decodeFile(); the frames are the ones decodeFile() would convert.

#include <cstdint>
#include <string>

namespace qb {

class NativeSink {
public:
    virtual ~NativeSink() = default;
    // Once, before the first frames: the file's rate. A file of one channel
    // comes as two equal ones (as it is played).
    virtual void begin(long rate) = 0;
    // Interleaved stereo frames; false stops the decoding.
    virtual bool add(const float* stereo, std::int64_t frames) = 0;
};

// False when the file cannot be opened or decoded or holds no frame (also
// when the sink stopped it before the first frame).
bool decodeFileNative(const std::string& path, NativeSink& sink);

}  // namespace qb
