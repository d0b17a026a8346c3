#pragma once
// The pictures of the picture show: loading a file into pixels fitted to the
// projector, placing it on the screen-sized frame and mixing two frames for
// a blend step.
//
// Pure functions, no state: used on the user-interface thread.

#include <string>
#include <string_view>

#include "platform/controls/image.h"

namespace qb::singalo {

// The transitions of the "Bilder" box.
enum BlendMode { kHart = 0, kBlende = 1, kAusEin = 2 };

// A picture file (JPEG through libjpeg, upright by its Exif orientation;
// anything else through Qt's reader: bitmaps of every common layout, bottom-up
// or top-down, 1 to 32 bits, run-length coded with 4 or 8 bits) as pixels no
// larger than maxW × maxH: a larger picture is scaled down to fit whole,
// keeping its aspect; a smaller one stays as it is. Empty when the file is
// missing, not a picture, cut off or damaged (a bitmap whose header declares
// more pixels than the file holds).
Bitmap loadPicture(const std::string& path, int maxW, int maxH);
Bitmap loadPictureBytes(std::string_view bytes, int maxW, int maxH);

// The frame (its size is the screen's) black, the picture on it: centred
// when it is narrower than the screen's aspect, else at the left; at the top.
void placePicture(const Bitmap& picture, Bitmap& frame);

// The weights in percent of the previous and the new picture at progress
// 0..100 (clamped).
struct BlendWeights {
    int oldPct, newPct;
};
BlendWeights blendWeights(int mode, int progress);

// mix = prev × old + next × new per colour, truncated (all three the same size).
void bildmischen(const Bitmap& prev, const Bitmap& next, Bitmap& mix, int mode, int progress);

}  // namespace qb::singalo
