#pragma once
// JPEG pictures decoded into bitmaps (libjpeg): the covers of Tagsmith, the
// still picture of the video window and the pictures Singalo shows.
//
// A picture is decoded no larger than the box it is shown in: libjpeg scales
// by M/8 (M = 1..8) while decoding, and what is still larger is averaged
// down. Pictures declaring more than kMaxJpegPixels pixels or a side above
// kMaxJpegSide are refused before anything is decoded. A photo that a camera
// notes as turned (Exif orientation 2..8) comes out upright, fitted upright
// into the box.
//
// Memory of one decoding, besides the result (box-sized): a baseline picture
// needs a few rows of its scaled size (under 2 MB at 16384 pixels across). A
// progressive picture (or one whose colours come in separate scans) keeps
// every coefficient of the whole picture whatever the box: 2 bytes each, so
// 6 bytes per pixel with full colour resolution (4:4:4), 4 at 4:2:2, 3 at
// 4:2:0 (8 for CMYK); a 24 MP 4:4:4 photo needs 144 MB, a 50 MP one 300 MB. Everything
// libjpeg allocates for one picture is held under kMaxJpegDecoderMemory
// (320 MiB, about 335 MB); a picture needing more is refused, not shown in
// part. So the worst one decoding costs is kMaxJpegDecoderMemory plus its
// result.

#include <cstddef>

#include "platform/controls/image.h"

namespace qb {

inline constexpr int kMaxJpegSide = 16384;
inline constexpr long long kMaxJpegPixels = 100'000'000;
inline constexpr long kMaxJpegDecoderMemory = 320L * 1024 * 1024;

// An empty bitmap when the data is not a JPEG picture or declares a size
// beyond the limits; a picture cut off after its header decodes as far as
// its data goes (the rest grey). maxWidth and maxHeight (0: no bound) give the
// box: the result keeps the picture's aspect and fits into it. Greyscale and
// CMYK pictures come out in colour pixels like the others. complete (when
// given) tells whether the data decoded without any damage or gap.
Bitmap decodeJpeg(const unsigned char* data, std::size_t size, int maxWidth = 0, int maxHeight = 0,
                  bool* complete = nullptr);

}  // namespace qb
