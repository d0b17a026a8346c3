#pragma once
// A libmpg123 decoder handle set up as every MP3 reader here wants it:
// gapless, always two channels (mono doubled), quiet, a damaged stretch of
// any length skipped to the next good frame, and every sample rate the
// library knows offered in one sample encoding.

#include <mpg123.h>

#include <memory>

namespace qb {

struct Mp3DecoderCloser {
    void operator()(mpg123_handle* h) const;
};
using Mp3Decoder = std::unique_ptr<mpg123_handle, Mp3DecoderCloser>;

// encoding: MPG123_ENC_SIGNED_16 or MPG123_ENC_FLOAT_32. Empty when the
// library cannot make a handle. Any thread.
Mp3Decoder newMp3Decoder(int encoding);

}  // namespace qb
