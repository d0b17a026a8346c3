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

}  // namespace qb::mediatest
