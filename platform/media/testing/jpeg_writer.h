#pragma once
// JPEG pictures made with libjpeg for tests, benchmarks and screenshots.

#include <array>
#include <functional>
#include <vector>

namespace qb::mediatest {

// The colour (red, green, blue) of pixel x, y.
using JpegPixel = std::function<std::array<unsigned char, 3>(int x, int y)>;

// A w x h picture; baseline unless progressive.
std::vector<unsigned char> encodeJpeg(int w, int h, const JpegPixel& pixel, int quality = 90, bool progressive = false);

struct JpegOptions {
    int quality = 90;
    bool progressive = false;
    bool fullColour = false;  // colours at full resolution (4:4:4), else 4:2:0
    // An Exif block (as a camera writes it, in place of the JFIF block) that
    // notes this orientation (1..8); 0: none.
    int orientation = 0;
    bool bigEndianExif = false;  // the Exif numbers in Motorola order
};
std::vector<unsigned char> encodeJpeg(int w, int h, const JpegPixel& pixel, const JpegOptions& options);

// A w x h CMYK picture of one colour with Adobe's marker (the values are
// stored as given: Adobe's inverted form, 255 = no ink).
std::vector<unsigned char> encodeCmykJpeg(int w, int h, std::array<unsigned char, 4> cmyk);

}  // namespace qb::mediatest
