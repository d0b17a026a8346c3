#pragma once
// The three palettes of the visualisation window (256 colours each, index 0
// black) and the step that turns an 8-bit picture into screen pixels. The
// palette alone sets the colours; fading stays index arithmetic.
//
// Pure functions; the caller owns the buffers.

#include <array>
#include <cstdint>

#include "singalo/core/wave_frames.h"

namespace qb::singalo {

// 0x00RRGGBB per index (the pixel layout of the image control).
using WavePalette = std::array<std::uint32_t, 256>;

// Hue circle red → yellow (33) → green (65) → cyan (97) → blue (129) →
// magenta (161) → toward red (192); 193–216 black; 217–247 greys; 248–255 white.
const WavePalette& rainbowPalette();
// Red rising (64), then green (yellow at 128), then blue (white at 192);
// 193–255 as the rainbow.
const WavePalette& firePalette();
// Blue (32), magenta (64), red (96), yellow (128), green (160), white (192);
// 193–223 white, 224–247 greys, 248–255 white.
const WavePalette& spectrumPalette();

// Modes 1–6 rainbow, 7 fire, 8–10 spectrum.
const WavePalette& paletteForMode(int mode);

// The picture through the palette into 32-bit pixels, top row first (the
// picture's row 0 is the bottom line); stride in pixels.
void pictureToPixels(const WavePicture& picture, const WavePalette& palette, std::uint32_t* out, int stride);

inline constexpr std::uint32_t paletteColour(int r, int g, int b) {
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
           static_cast<std::uint32_t>(b);
}

}  // namespace qb::singalo
