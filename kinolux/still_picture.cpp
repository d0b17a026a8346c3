/*
 * Turns the JPEG bytes linked in between the two extern symbols into a bitmap.
 */
#include <cstddef>

#include "kinolux/video_form.h"
#include "platform/media/jpeg_picture.h"

extern "C" const unsigned char kinolux_still_jpeg[];
extern "C" const unsigned char kinolux_still_jpeg_end[];

namespace qb::kinolux {

Bitmap stillPicture() {
    // Decoded only on the first call and kept for later calls.
    static const Bitmap picture =
        decodeJpeg(kinolux_still_jpeg, static_cast<std::size_t>(kinolux_still_jpeg_end - kinolux_still_jpeg));
    return picture;
}

}  // namespace qb::kinolux
