/*
 * Creates and sets up libmpg123 handles, and wraps the open, format check and piece reads that MP3
 * readers share. A handle from newMp3Decoder() goes to openMp3File() and then to readMp3Piece().
 */
#include "platform/audio/mp3_decoder.h"

#include <cstddef>
#include <mutex>

namespace qb {

void Mp3DecoderCloser::operator()(mpg123_handle* h) const {
    mpg123_close(h);
    mpg123_delete(h);
}

Mp3Decoder newMp3Decoder(int encoding) {
    static std::once_flag once;
    // call_once keeps the library's global init to a single call, even when several threads create
    // decoders at once.
    std::call_once(once, [] { mpg123_init(); });
    int err = MPG123_OK;
    Mp3Decoder h(mpg123_new(nullptr, &err));
    if (!h) return h;
    mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_FORCE_STEREO | MPG123_QUIET, 0);
    mpg123_param(h.get(), MPG123_RESYNC_LIMIT, -1, 0);
    // Clearing every format and then allowing stereo in `encoding` at each rate means any file
    // decodes only to that encoding.
    mpg123_format_none(h.get());
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (std::size_t i = 0; i < rateCount; ++i) mpg123_format(h.get(), rates[i], MPG123_STEREO, encoding);
    return h;
}

long openMp3File(mpg123_handle* h, int fd, int encoding) {
    if (mpg123_open_fd(h, fd) != MPG123_OK) return 0;
    if (mpg123_scan(h) != MPG123_OK) return 0;
    long rate = 0;
    int channels = 0, got = 0;
    if (mpg123_getformat(h, &rate, &channels, &got) != MPG123_OK) return 0;
    return channels == 2 && got == encoding ? rate : 0;
}

bool readMp3Piece(mpg123_handle* h, long rate, int encoding, void* buf, std::size_t size, std::size_t& got) {
    got = 0;
    const int r = mpg123_read(h, buf, size, &got);
    if (r == MPG123_OK) return true;
    if (r != MPG123_NEW_FORMAT) return false;  // MPG123_DONE, or an error
    long r2 = 0;
    int c2 = 0, e2 = 0;
    mpg123_getformat(h, &r2, &c2, &e2);
    // A new format ends the sound unless it repeats the rate, the two channels and the encoding
    // the file was opened with.
    return r2 == rate && c2 == 2 && e2 == encoding;
}

}  // namespace qb
