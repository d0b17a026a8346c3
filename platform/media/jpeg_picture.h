#pragma once
// JPEG pictures decoded into bitmaps (libjpeg): the still pictures of the
// video window and the pictures Singalo shows.

#include <cstddef>

#include "platform/controls/image.h"

namespace qb {

// An empty bitmap when the data is not a JPEG picture; a picture cut off
// after its header decodes as far as its data goes (the rest grey).
Bitmap decodeJpeg(const unsigned char* data, std::size_t size);

}  // namespace qb
