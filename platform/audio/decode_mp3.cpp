/*
 * Decodes an MPEG audio file through mpg123 as signed 16-bit stereo pieces of up to 8192 frames
 * and feeds them to a PcmBuilder made with the file's rate and the decoder's length; any builder
 * failure ends with false.
 */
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
    const long rate = openMp3File(h.get(), fd.get(), MPG123_ENC_SIGNED_16);
    if (rate <= 0) return false;
    const off_t length = mpg123_length(h.get());

    // mpg123_length reports an unknown length as a negative value, which is passed on as 0.
    PcmBuilder builder(static_cast<int>(rate), length > 0 ? length : 0);
    if (!builder.ok()) return false;
    std::vector<std::int16_t> buf(2 * 8192);
    for (bool more = true; more;) {
        std::size_t done = 0;
        more = readMp3Piece(h.get(), rate, MPG123_ENC_SIGNED_16, buf.data(), buf.size() * sizeof(std::int16_t), done);
        // done is in bytes at 4 per frame (2 channels × 2 bytes): 32768 bytes are 8192 frames.
        builder.addS16(buf.data(), static_cast<std::int64_t>(done / 4));
        if (!builder.ok()) return false;
    }
    out = builder.finish();
    // A file that decodes to no frame at all counts as a failure.
    return out.frames() > 0;
}

}  // namespace qb
