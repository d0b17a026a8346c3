#include "tagsmith/wave_picture.h"

#include <algorithm>
#include <cassert>

namespace qb::tagsmith {

namespace {

constexpr std::int64_t kColumns = 400;  // per half: 40 seconds

// Smallest and largest stored value of channel ch in frames [from, to].
template <class Get>
void extremes(Get get, std::int64_t from, std::int64_t to, std::int32_t& lo, std::int32_t& hi) {
    for (std::int64_t i = from; i <= to; ++i) {
        const std::int32_t v = get(i);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
}

// A stored value in 16-bit units, cut toward zero.
std::int32_t sixteen(std::int32_t v, int sampleBytes) {
    switch (sampleBytes) {
        case 1: return v * 256;
        case 2: return v;
        case 3: return v / 256;
        default: return v / 65536;
    }
}

template <class Get>
void drawHalves(Canvas& c, Get get, std::int64_t last, std::int64_t col, int sampleBytes) {
    // One half: frames from .. to, x = (i - origin) / col + xBase; the running
    // extremes restart at every multiple of col, a line ends each column.
    auto half = [&](std::int64_t from, std::int64_t to, std::int64_t origin, int xBase) {
        std::int64_t i = from;
        while (i <= to) {
            const std::int64_t end = std::min(to, (i / col + 1) * col - 1);
            std::int32_t lo = 2147483647, hi = -2147483647 - 1;
            extremes(get, i, end, lo, hi);
            if (end % col == col - 1) {
                const int x = static_cast<int>((end - origin) / col) + xBase;
                c.moveTo(x, 63 - sixteen(lo, sampleBytes) / 512);
                c.lineTo(x, 64 - sixteen(hi, sampleBytes) / 512);
            }
            i = end + 1;
        }
    };
    const std::int64_t span = kColumns * col;
    half(0, std::min(last, span), 0, 1);
    half(std::max<std::int64_t>(last - span, 0), last, std::max<std::int64_t>(last - span, 0), 401);
}

}  // namespace

std::int64_t columnFrames(int rate) { return std::max(1, rate / 10); }

void clearWavePicture(Bitmap& picture) {
    picture.setSize(kWavePictureWidth, kWavePictureHeight, kWaveBackground);
    Canvas c(picture);
    c.pen.color = clBlack;
    c.pen.width = 1;
    c.brush.color = kWaveBackground;
    c.brush.style = BrushStyle::Solid;
    c.rectangle(0, 0, kWavePictureWidth, kWavePictureHeight);
}

void drawWaveChannel(Bitmap& picture, const WaveBuffer& wave, int ch, const WaveLevels& levels) {
    clearWavePicture(picture);
    Canvas c(picture);
    c.pen.color = clBlue;
    c.pen.width = 1;
    const std::int64_t n = wave.frameCount();
    if (n == 0) return;
    assert(ch >= 0 && ch < wave.channels());
    const std::int64_t last = n - 1;
    const std::int64_t col = columnFrames(wave.rate());
    const int b = wave.sampleBytes();
    if (b == 2) {
        const auto* s = reinterpret_cast<const std::int16_t*>(wave.data()) + ch;
        const int step = wave.channels();
        drawHalves(c, [s, step](std::int64_t i) { return static_cast<std::int32_t>(s[i * step]); }, last, col, b);
    } else {
        drawHalves(c, [&wave, ch](std::int64_t i) { return wave.sample(i, ch); }, last, col, b);
    }
    const std::int64_t s2 = std::max<std::int64_t>(last - kColumns * col, 0);
    c.pen.color = clGreen;
    const int xs = static_cast<int>(levels.startFrame / col) + 1;
    c.moveTo(xs, 1);
    c.lineTo(xs, 128);
    c.pen.color = clRed;
    const int xe = static_cast<int>((levels.stopFrame - s2) / col) + 401;
    c.moveTo(xe, 1);
    c.lineTo(xe, 128);
}

}  // namespace qb::tagsmith
