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

// A w x h CMYK picture of one colour with Adobe's marker (the values are
// stored as given: Adobe's inverted form, 255 = no ink).
std::vector<unsigned char> encodeCmykJpeg(int w, int h, std::array<unsigned char, 4> cmyk);

}  // namespace qb::mediatest
