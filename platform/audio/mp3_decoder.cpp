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
    std::call_once(once, [] { mpg123_init(); });
    int err = MPG123_OK;
    Mp3Decoder h(mpg123_new(nullptr, &err));
    if (!h) return h;
    mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_FORCE_STEREO | MPG123_QUIET, 0);
    mpg123_param(h.get(), MPG123_RESYNC_LIMIT, -1, 0);
    mpg123_format_none(h.get());
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (std::size_t i = 0; i < rateCount; ++i) mpg123_format(h.get(), rates[i], MPG123_STEREO, encoding);
    return h;
}

}  // namespace qb
