#pragma once
// JPEG pictures decoded into bitmaps (libjpeg): the covers of Tagsmith, the
// still picture of the video window and the pictures Singalo shows.
//
// A picture is decoded no larger than the box it is shown in: libjpeg scales
// by 1/2, 1/4 or 1/8 while decoding, and what is still larger is averaged
// down, so a picture that declares a huge size in a few bytes costs no more
// memory than its box. Pictures declaring more than kMaxJpegPixels pixels or
// a side above kMaxJpegSide are refused before anything is decoded.

#include <cstddef>

#include "platform/controls/image.h"

namespace qb {

inline constexpr int kMaxJpegSide = 16384;
inline constexpr long long kMaxJpegPixels = 100'000'000;

// An empty bitmap when the data is not a JPEG picture or declares a size
// beyond the limits; a picture cut off after its header decodes as far as
// its data goes (the rest grey). maxWidth and maxHeight (0: no bound) give the
// box: the result keeps the picture's aspect and fits into it. Greyscale and
// CMYK pictures come out in colour pixels like the others. complete (when
// given) tells whether the data decoded without any damage or gap.
Bitmap decodeJpeg(const unsigned char* data, std::size_t size, int maxWidth = 0, int maxHeight = 0,
                  bool* complete = nullptr);

}  // namespace qb
