#include "platform/audio/decode_mp3.h"

#include "platform/audio/mp3_decoder.h"
#include "platform/audio/pcm_builder.h"
#include "platform/core/regular_file.h"

#include <mpg123.h>

#include <memory>
#include <vector>

namespace qb {

bool decodeMp3(const std::string& path, Pcm& out) {
    const UniqueFd fd(openRegularFile(path));  // outlives the decoder reading it
    if (!fd) return false;
    const Mp3Decoder h = newMp3Decoder(MPG123_ENC_SIGNED_16);
    if (!h) return false;

    if (mpg123_open_fd(h.get(), fd.get()) != MPG123_OK) return false;
    if (mpg123_scan(h.get()) != MPG123_OK) return false;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(h.get(), &rate, &channels, &encoding) != MPG123_OK) return false;
    if (channels != 2 || encoding != MPG123_ENC_SIGNED_16) return false;
    const off_t length = mpg123_length(h.get());

    PcmBuilder builder(static_cast<int>(rate), length > 0 ? length : 0);
    if (!builder.ok()) return false;
    std::vector<std::int16_t> buf(2 * 8192);
    for (;;) {
        std::size_t done = 0;
        const int r = mpg123_read(h.get(), buf.data(), buf.size() * sizeof(std::int16_t), &done);
        builder.addS16(buf.data(), static_cast<std::int64_t>(done / 4));
        if (!builder.ok()) return false;
        if (r == MPG123_OK) continue;
        if (r == MPG123_NEW_FORMAT) {
            // A change of rate within one file is not followed: the sound
            // ends where the first format ends.
            long r2 = 0;
            int c2 = 0, e2 = 0;
            mpg123_getformat(h.get(), &r2, &c2, &e2);
            if (r2 == rate && c2 == channels && e2 == encoding) continue;
        }
        break;  // MPG123_DONE, or an error: keep what decoded
    }
    out = builder.finish();
    return out.frames() > 0;
}

}  // namespace qb
