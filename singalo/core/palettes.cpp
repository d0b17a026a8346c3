/*
 * Builds three 256-entry wave palettes, each once on first use, and maps a wave picture's index
 * bytes through one of them into 32-bit pixels. Index 0 is black in all three; rainbow and fire
 * share entries 193 to 255 (black, a grey ramp, white), while the spectrum has its own white run
 * and grey ramp there. paletteForMode picks fire for mode 7, the spectrum for 8 and up, the
 * rainbow for everything else, negatives included.
 */
#include "singalo/core/palettes.h"

#include <algorithm>

namespace qb::singalo {

namespace {

// A ramp's step of 8 (or 4) reaches 256 at its end; stored as 255.
int level(int v) { return std::clamp(v, 0, 255); }

// 193 and above, shared by the rainbow and fire palettes.
void rainbowTail(WavePalette& p) {
    for (int i = 193; i <= 216; ++i) p[i] = paletteColour(0, 0, 0);
    for (int i = 217; i <= 247; ++i) {
        // i = 217 gives grey 8, i = 247 gives 248.
        const int g = level(8 * (i - 216));
        p[i] = paletteColour(g, g, g);
    }
    for (int i = 248; i <= 255; ++i) p[i] = paletteColour(255, 255, 255);
}

WavePalette makeRainbow() {
    WavePalette p{};
    // Six ramps of 32 steps, k = 0..31 within a ramp; each ramp starts at
    // the colour the one before it ends in.
    for (int t = 0; t < 192; ++t) {
        // At k = 0 `down` is 256, clamped to 255; at k = 31 `up` is 248 and `down` 8.
        const int k = t % 32, up = level(8 * k), down = level(256 - 8 * k);
        static constexpr int kRamps = 6;
        static_assert(kRamps * 32 == 192);
        std::uint32_t c = 0;
        switch (t / 32) {
            case 0: c = paletteColour(255, up, 0); break;    // red → yellow
            case 1: c = paletteColour(down, 255, 0); break;  // yellow → green
            case 2: c = paletteColour(0, 255, up); break;    // green → cyan
            case 3: c = paletteColour(0, down, 255); break;  // cyan → blue
            case 4: c = paletteColour(up, 0, 255); break;    // blue → magenta
            default: c = paletteColour(255, 0, down); break; // magenta → red
        }
        // Ramps fill entries 1 to 192; entry 0 is set black below.
        p[t + 1] = c;
    }
    p[0] = paletteColour(0, 0, 0);
    rainbowTail(p);
    return p;
}

WavePalette makeFire() {
    WavePalette p{};
    p[0] = paletteColour(0, 0, 0);
    // i = 64 gives 256, stored as 255.
    for (int i = 1; i <= 64; ++i) p[i] = paletteColour(level(4 * i), 0, 0);
    for (int i = 65; i <= 128; ++i) p[i] = paletteColour(255, level(4 * (i - 64)), 0);
    for (int i = 129; i <= 192; ++i) p[i] = paletteColour(255, 255, level(4 * (i - 128)));
    rainbowTail(p);
    return p;
}

WavePalette makeSpectrum() {
    WavePalette p{};
    p[0] = paletteColour(0, 0, 0);
    for (int k = 1; k <= 32; ++k) {
        // At k = 32 `up` is clamped to 255 and `down` reaches 0, so each ramp ends on its full
        // colour.
        const int up = level(8 * k), down = level(256 - 8 * k);
        p[k] = paletteColour(0, 0, up);
        p[32 + k] = paletteColour(up, 0, 255);
        p[64 + k] = paletteColour(255, 0, down);
        p[96 + k] = paletteColour(255, up, 0);
        p[128 + k] = paletteColour(down, 255, 0);
        // The last ramp runs from green to white.
        p[160 + k] = paletteColour(up, 255, up);
    }
    for (int i = 193; i <= 223; ++i) p[i] = paletteColour(255, 255, 255);
    for (int i = 224; i <= 247; ++i) {
        // The ramp starts at 8 * (224 - 216) = 64, not at 8 as in rainbowTail.
        const int g = level(8 * (i - 216));
        p[i] = paletteColour(g, g, g);
    }
    for (int i = 248; i <= 255; ++i) p[i] = paletteColour(255, 255, 255);
    return p;
}

}  // namespace

const WavePalette& rainbowPalette() {
    // A function-local static is built once, on the first call; C++ makes that initialisation
    // thread-safe.
    static const WavePalette p = makeRainbow();
    return p;
}

const WavePalette& firePalette() {
    static const WavePalette p = makeFire();
    return p;
}

const WavePalette& spectrumPalette() {
    static const WavePalette p = makeSpectrum();
    return p;
}

const WavePalette& paletteForMode(int mode) {
    if (mode == 7) return firePalette();
    if (mode >= 8) return spectrumPalette();
    return rainbowPalette();
}

void pictureToPixels(const WavePicture& picture, const WavePalette& palette, std::uint32_t* out, int stride) {
    const int w = picture.width(), h = picture.height();
    for (int y = 0; y < h; ++y) {
        // Rows are read bottom-up: output row 0 is the picture's last row.
        const std::uint8_t* src = picture.row(h - 1 - y);
        // `stride` counts 32-bit pixels, not bytes; `out` must hold h rows of it.
        std::uint32_t* dst = out + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < w; ++x) dst[x] = palette[src[x]];
    }
}

}  // namespace qb::singalo
