#pragma once
// Decoding a JPEG picture (the cover of a tag) into a bitmap with libjpeg.

#include <cstddef>
#include <cstdint>

#include "platform/controls/image.h"

namespace qb::tagsmith {

// False (and out untouched) when the bytes are no decodable JPEG picture.
// Pictures larger than 8192 pixels on a side are refused.
bool decodeJpeg(const std::uint8_t* data, std::size_t length, Bitmap& out);

}  // namespace qb::tagsmith
