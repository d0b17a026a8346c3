#pragma once
// A libmpg123 decoder handle set up as every MP3 reader here wants it:
// gapless, always two channels (mono doubled), quiet, a damaged stretch of
// any length skipped to the next good frame, and every sample rate the
// library knows offered in one sample encoding.

#include <mpg123.h>

#include <cstddef>
#include <memory>

namespace qb {

struct Mp3DecoderCloser {
    void operator()(mpg123_handle* h) const;
};
using Mp3Decoder = std::unique_ptr<mpg123_handle, Mp3DecoderCloser>;

// encoding: MPG123_ENC_SIGNED_16 or MPG123_ENC_FLOAT_32. Empty when the
// library cannot make a handle. Any thread.
Mp3Decoder newMp3Decoder(int encoding);

// Opens the file behind fd in h (fd stays open, the caller's, while h reads
// it) and scans it: the sample rate of its first format, or 0 when it does
// not decode to two channels of `encoding`.
long openMp3File(mpg123_handle* h, int fd, int encoding);

// Reads the next piece into buf (at most `size` bytes; `got` the bytes
// read). False once the sound ends: at the end, at an error (what decoded
// is kept), or at a change of rate within the file, which is not followed.
bool readMp3Piece(mpg123_handle* h, long rate, int encoding, void* buf, std::size_t size, std::size_t& got);

}  // namespace qb
