/*
 * Draws one channel as min/max bars. drawWaveChannel clears the bitmap and picks a sample reader:
 * a raw 16-bit reader with an SSE2 path, or WaveBuffer::sample for other widths. drawHalves then
 * walks the frames column by column and turns each column's extremes, scaled by sixteen, into one
 * vertical line. The left half counts from frame 0 and the right half from 400 columns before the
 * last frame, and the green and red markers use the same two origins.
 */
#include "tagsmith/wave_picture.h"

#include <algorithm>
#include <cassert>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qb::tagsmith {

namespace {

constexpr std::int64_t kColumns = 400;  // per half: 40 seconds

// Smallest and largest stored value of channel ch in frames [from, to].
template <class Get>
void extremes(Get get, std::int64_t from, std::int64_t to, std::int32_t& lo, std::int32_t& hi) {
    // Both bounds are inclusive, and lo and hi are not reset here: callers seed lo with the int32
    // maximum and hi with the minimum, so the first value sets both.
    for (std::int64_t i = from; i <= to; ++i) {
        const std::int32_t v = get(i);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
}

// A stored value in 16-bit units, cut toward zero.
std::int32_t sixteen(std::int32_t v, int sampleBytes) {
    // Examples: an 8-bit 127 gives 32512, a 24-bit 8388607 gives 32767, and a 4-byte value is
    // divided by 65536.
    switch (sampleBytes) {
        case 1: return v * 256;
        case 2: return v;
        case 3: return v / 256;
        default: return v / 65536;
    }
}

// The same for 16-bit sound with c channels (c dividing 8): eight lanes at a
// time, lane j holding channel j % c.
struct Interleaved16 {
    const std::int16_t* s;
    int c, ch;
    std::int32_t operator()(std::int64_t i) const { return s[i * c + ch]; }
};
// As a non-template exact match, this overload wins over the template whenever the reader is an
// Interleaved16.
void extremes(Interleaved16 g, std::int64_t from, std::int64_t to, std::int32_t& lo, std::int32_t& hi) {
    std::int64_t i = from;
#if defined(__SSE2__)
    // Only 1, 2, 4 or 8 channels fit whole frames into eight lanes; any other count uses the
    // scalar loop alone.
    if (8 % g.c == 0) {
        const std::int64_t framesPerVector = 8 / g.c;
        // Lanes start at the int16 extremes, so a lane that is never loaded cannot move hi or lo
        // past a real sample's value.
        __m128i h = _mm_set1_epi16(-32768), l = _mm_set1_epi16(32767);
        // The vector stops while a whole vector still fits before frame to, so it never reads past
        // it; the leftover frames go to the scalar loop below.
        for (; i + framesPerVector - 1 <= to; i += framesPerVector) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g.s + i * g.c));
            h = _mm_max_epi16(h, a);
            l = _mm_min_epi16(l, a);
        }
        alignas(16) std::int16_t hs[8], ls[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(hs), h);
        _mm_store_si128(reinterpret_cast<__m128i*>(ls), l);
        // Example: 2 channels and ch 1 read lanes 1, 3, 5 and 7, with 4 frames per vector.
        for (int j = g.ch; j < 8; j += g.c) {
            hi = std::max<std::int32_t>(hi, hs[j]);
            lo = std::min<std::int32_t>(lo, ls[j]);
        }
    }
#endif
    for (; i <= to; ++i) {
        const std::int32_t v = g(i);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
}

template <class Get>
void drawHalves(Canvas& c, Get get, std::int64_t last, std::int64_t col, int sampleBytes) {
    // One half: frames from .. to, x = (i - origin) / col + xBase; the running
    // extremes restart at every multiple of col, a line ends each column.
    auto half = [&](std::int64_t from, std::int64_t to, std::int64_t origin, int xBase) {
        std::int64_t i = from;
        while (i <= to) {
            // The end of the column that holds i. Example: col 4410 and i 5000 give end 8819.
            const std::int64_t end = std::min(to, (i / col + 1) * col - 1);
            std::int32_t lo = 2147483647, hi = -2147483647 - 1;
            extremes(get, i, end, lo, hi);
            // Only a column whose last frame lies in the range is drawn; a partial column at the
            // range's end gets no line.
            if (end % col == col - 1) {
                const int x = static_cast<int>((end - origin) / col) + xBase;
                // With full scale, 32767 gives y 64 − 63 = 1 and −32768 gives y 63 + 64 = 127;
                // silence draws from 63 to 64.
                c.moveTo(x, 63 - sixteen(lo, sampleBytes) / 512);
                c.lineTo(x, 64 - sixteen(hi, sampleBytes) / 512);
            }
            i = end + 1;
        }
    };
    const std::int64_t span = kColumns * col;
    half(0, std::min(last, span), 0, 1);
    // When last ≤ span, the origin is 0, so the right half shows the same frames as the left.
    half(std::max<std::int64_t>(last - span, 0), last, std::max<std::int64_t>(last - span, 0), 401);
}

}  // namespace

// col is a divisor in drawHalves; rates under 10 would give 0, so they give 1.
std::int64_t columnFrames(int rate) { return std::max(1, rate / 10); }

void clearWavePicture(Bitmap& picture) {
    picture.setSize(kWavePictureWidth, kWavePictureHeight, kWaveBackground);
    Canvas c(picture);
    c.pen.color = clBlack;
    c.pen.width = 1;
    c.brush.color = kWaveBackground;
    c.brush.style = BrushStyle::Solid;
    // The rectangle covers the whole size, so its black pen outlines the picture.
    c.rectangle(0, 0, kWavePictureWidth, kWavePictureHeight);
}

void drawWaveChannel(Bitmap& picture, const WaveBuffer& wave, int ch, const WaveLevels& levels) {
    clearWavePicture(picture);
    Canvas c(picture);
    c.pen.color = clBlue;
    c.pen.width = 1;
    const std::int64_t n = wave.frameCount();
    // With no frames the picture stays empty, with only its frame drawn.
    if (n == 0) return;
    assert(ch >= 0 && ch < wave.channels());
    const std::int64_t last = n - 1;
    const std::int64_t col = columnFrames(wave.rate());
    const int b = wave.sampleBytes();
    if (b == 2) {
        // wave.data() is read as interleaved int16, frame after frame, channel ch at offset ch.
        drawHalves(c, Interleaved16{reinterpret_cast<const std::int16_t*>(wave.data()), wave.channels(), ch}, last, col,
                   b);
    } else {
        drawHalves(
            c, [&wave, ch](std::int64_t i) { return wave.sample(i, ch); }, last, col, b);
    }
    // The same origin as the right half, so the red marker lines up with its columns.
    const std::int64_t s2 = std::max<std::int64_t>(last - kColumns * col, 0);
    c.pen.color = clGreen;
    // Example: startFrame 10000 at col 4410 gives x 2 + 1 = 3.
    const int xs = static_cast<int>(levels.startFrame / col) + 1;
    c.moveTo(xs, 1);
    c.lineTo(xs, 128);
    c.pen.color = clRed;
    // Example: at 44,100 Hz with last 2,000,000, s2 is 236,000, and stopFrame 1,000,000 gives
    // 764000 / 4410 = 173, so x = 574.
    const int xe = static_cast<int>((levels.stopFrame - s2) / col) + 401;
    c.moveTo(xe, 1);
    c.lineTo(xe, 128);
}

}  // namespace qb::tagsmith
