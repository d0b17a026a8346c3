/*
 * Draws one frame per call into a caller-owned WavePicture, whose rows lie one after another in a
 * single byte vector. drawWaveFrame finds the trigger once and then hands it to the chosen mode.
 * Each mode first moves, fades or clears the previous picture, then draws the samples from the
 * trigger on. The helpers clip their lines to the picture, and whole rows move with memcpy or
 * memmove. The only state kept between frames is the picture itself and the caller's counter.
 */
#include "singalo/core/wave_frames.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

namespace qb::singalo {

WavePicture::WavePicture(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    assert(width >= 8 && height >= 8 && width % 4 == 0);
}

// Row-major layout: pixel (r, c) lies at r·W + c, so row(r) points at W consecutive bytes; for W =
// 320, (2, 5) is at 645. Bounds are checked only by the debug assert.
std::size_t WavePicture::index(int r, int c) const {
    assert(r >= 0 && r < height_ && c >= 0 && c < width_);
    return static_cast<std::size_t>(r) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(c);
}

void WavePicture::clear() { std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0}); }

// Two clearly negative samples followed by two clearly positive ones, so small noise near zero
// never matches. Example: −300, −20, 20, 300 at 0..3 match at i = 3 and give 4. Results lie in
// 4..500, or 501, so a frame reads at most about s + 600 samples.
int triggerStart(const WorkSamples& v) {
    for (int i = 3; i <= 499; ++i)
        if (v[i - 3] < -255 && v[i - 2] < -15 && v[i - 1] >= 16 && v[i] >= 256) return i + 1;
    return kNoTrigger;
}

void fadePicture(WavePicture& p, int k) {
    assert(k >= 0 && k < 256);
    // A saturating subtraction over the whole picture at once (the rows
    // lie one after another); the compiler turns it into vector code.
    const auto kk = static_cast<std::uint8_t>(k);
    std::uint8_t* px = p.row(0);
    const std::size_t n = p.pixels().size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t v = px[i];
        px[i] = static_cast<std::uint8_t>(v > kk ? v - kk : 0);
    }
}

namespace {

// Sum of absolute values over n samples; with at most 201 samples of at most 32768 it stays far
// below the int limit.
int loudness(const WorkSamples& v, int from, int n) {
    int sum = 0;
    for (int i = from; i < from + n; ++i) sum += std::abs(static_cast<int>(v[i]));
    return sum;
}

// The cycling colour's step after a frame.
void stepCycling(int& counter) { counter = counter >= 192 ? 1 : counter + 1; }

// Ends are inclusive and clipped to the picture; a row outside it or an empty span draws nothing.
void hline(WavePicture& p, int row, int c0, int c1, std::uint8_t colour) {
    c0 = std::max(c0, 0);
    c1 = std::min(c1, p.width() - 1);
    if (row < 0 || row >= p.height() || c0 > c1) return;
    std::memset(p.row(row) + c0, colour, static_cast<std::size_t>(c1 - c0 + 1));
}

void vline(WavePicture& p, int col, int r0, int r1, std::uint8_t colour) {
    if (r0 > r1) std::swap(r0, r1);
    r0 = std::max(r0, 0);
    r1 = std::min(r1, p.height() - 1);
    if (col < 0 || col >= p.width()) return;
    for (int r = r0; r <= r1; ++r) p.set(r, col, colour);
}

void copyRow(WavePicture& p, int to, int from) { std::memcpy(p.row(to), p.row(from), static_cast<std::size_t>(p.width())); }
void clearRow(WavePicture& p, int r) { std::memset(p.row(r), 0, static_cast<std::size_t>(p.width())); }

// Modes 4 and 5: the lower half up and the upper half down by one row,
// toward the centre; the bottom and top rows cleared.
void driftToCentre(WavePicture& p) {
    const int cy = p.cy(), h = p.height();
    // Row 0 is at the bottom, so the lower half copies each row from the one below it and walks
    // down from cy−1, reading every source before it is overwritten. The upper half walks up from
    // cy. For H = 240: rows 1..119 take rows 0..118, and rows 120..238 take rows 121..239.
    for (int r = cy - 1; r >= 1; --r) copyRow(p, r, r - 1);
    for (int r = cy; r <= h - 2; ++r) copyRow(p, r, r + 1);
    clearRow(p, 0);
    clearRow(p, h - 1);
}

// The waveform height of a sample, clamped to lo..hi.
int waveHeight(int cy, int v, int lo, int hi) { return std::clamp(cy + v / 88, lo, hi); }

// Bars from cy to h for cx samples from s, each two columns wide. Drawn
// row by row (each bar's rows are far apart in memory, a row's columns are
// next to each other).
template <typename Colour>
void waveBars(WavePicture& p, const WorkSamples& v, int s, int lo, int hi, Colour colour) {
    // Each column's span between cy and the sample's height is collected first, together with the
    // lowest and highest row any bar reaches; then only the rows in that band are painted, one
    // pass over the columns per row.
    const int w = p.width(), cx = p.cx(), cy = p.cy();
    std::vector<std::int16_t> from(static_cast<std::size_t>(w)), to(static_cast<std::size_t>(w));
    std::vector<std::uint8_t> col(static_cast<std::size_t>(w));
    int top = cy, bottom = cy;
    for (int j = 0; j < cx; ++j) {
        const int sample = v[s + j];
        const int h = waveHeight(cy, sample, lo, hi);
        const auto a = static_cast<std::int16_t>(std::min(cy, h)), b = static_cast<std::int16_t>(std::max(cy, h));
        const auto c = static_cast<std::uint8_t>(colour(sample));
        for (int k : {2 * j, 2 * j + 1}) {
            from[static_cast<std::size_t>(k)] = a;
            to[static_cast<std::size_t>(k)] = b;
            col[static_cast<std::size_t>(k)] = c;
        }
        top = std::max(top, static_cast<int>(b));
        bottom = std::min(bottom, static_cast<int>(a));
    }
    for (int r = bottom; r <= top; ++r) {
        std::uint8_t* row = p.row(r);
        const auto rr = static_cast<std::int16_t>(r);
        for (int c = 0; c < w; ++c) {
            const auto i = static_cast<std::size_t>(c);
            row[c] = rr >= from[i] && rr <= to[i] ? col[i] : row[c];
        }
    }
}

// Maps |v|/160 onto 32..192: v = −8000 gives 50 + 32 = 82, and |v| ≥ 25600 gives 192.
int fireColour(int v) {
    const int q = std::abs(v / 160);
    return q <= 160 ? q + 32 : 192;
}

// Maps |v|/300 onto 128..223: v = 9000 gives 30 + 128 = 158, and |v| ≥ 28500 gives 223.
int spectrumColour(int v) {
    const int q = std::abs(v / 300);
    return q < 96 ? q + 128 : 223;
}

void fallen1(WavePicture& p, const WorkSamples& v, int s, int& counter) {
    const int h = p.height(), cx = p.cx();
    // last keeps the source row r + 4 inside the picture: for H = 240 it is 235, so rows 0..235
    // take rows 4..239 before the top four rows are cleared and redrawn.
    const int last = 4 * ((h - 8) / 4) + 3;
    for (int r = 0; r <= last; ++r) copyRow(p, r, r + 4);
    for (int r = h - 4; r < h; ++r) clearRow(p, r);
    for (int k = 0; k < 4; ++k) {
        const int d = std::min(loudness(v, s + 100 * k, 100) / 5000, cx - 1);
        hline(p, h - 4 + k, cx - d, cx + d, static_cast<std::uint8_t>(counter));
    }
    stepCycling(counter);
}

void fallen2(WavePicture& p, const WorkSamples& v, int s, int& counter) {
    const int h = p.height(), cx = p.cx();
    for (int r = 0; r <= h - 2; ++r) copyRow(p, r, r + 1);
    clearRow(p, h - 1);
    int peak = 0;
    // The peak over 201 samples from the trigger, scaled by 1/64: a peak of 6400 gives d = 100, a
    // 201-pixel line centred on cx in the top row.
    for (int i = s; i <= s + 200; ++i) peak = std::max(peak, std::abs(static_cast<int>(v[i])));
    const int d = std::min(peak / 64, cx - 1);
    hline(p, h - 1, cx - d, cx + d, static_cast<std::uint8_t>(counter / 10));
    // The colour changes every tenth frame and passes 193 (black) once a cycle.
    counter = counter >= 1930 ? 10 : counter + 1;
}

void wellen1(WavePicture& p, const WorkSamples& v, int s, int& counter) {
    const int w = p.width(), h = p.height(), cy = p.cy();
    for (int r = 0; r < h; ++r) {
        std::uint8_t* row = p.row(r);
        std::memmove(row, row + 4, static_cast<std::size_t>(w - 4));
        std::memset(row + w - 4, 0, 4);
    }
    for (int k = 0; k < 4; ++k) {
        const int d = std::min(loudness(v, s + 150 * k, 150) / 10000, cy - 1);
        vline(p, w - 4 + k, cy - d, cy + d, static_cast<std::uint8_t>(counter));
    }
    stepCycling(counter);
}

void oszi1(WavePicture& p, const WorkSamples& v, int s, int& counter) {
    driftToCentre(p);
    const int cx = p.cx(), cy = p.cy(), h = p.height();
    const auto c = static_cast<std::uint8_t>(counter);
    for (int j = 0; j < cx; ++j) {
        // The height is clamped to 1..H−2, so the three-row dot y−1..y+1 never leaves the picture.
        const int y = waveHeight(cy, v[s + j], 1, h - 2);
        for (int r = y - 1; r <= y + 1; ++r) {
            p.set(r, 2 * j, c);
            p.set(r, 2 * j + 1, c);
        }
    }
    stepCycling(counter);
}

// Mode 9: the quadrants one pixel diagonally outward, the middle four rows
// and the two centre columns staying.
void cloudOutwardInner(WavePicture& p) {
    // Lower rows 0..cy−3 take the row above and walk upward; upper rows H−1..cy+2 take the row
    // below and walk downward, so each source is still unchanged when read. Columns cx−1 and cx
    // and rows cy−2..cy+1 are never written.
    const int w = p.width(), h = p.height(), cx = p.cx(), cy = p.cy();
    auto shiftRow = [&](int r, int from) {
        std::uint8_t* dst = p.row(r);
        const std::uint8_t* src = p.row(from);
        std::memmove(dst, src + 1, static_cast<std::size_t>(cx - 1));                // 0..cx-2 ← right
        std::memmove(dst + cx + 1, src + cx, static_cast<std::size_t>(w - cx - 1));  // cx+1.. ← left
    };
    for (int r = 0; r <= cy - 3; ++r) shiftRow(r, r + 1);
    for (int r = h - 1; r >= cy + 2; --r) shiftRow(r, r - 1);
}

// Mode 10: the quadrants one pixel diagonally outward over the full
// halves; every pixel takes its inner neighbour's value from before the move.
void cloudOutwardFull(WavePicture& p) {
    const int w = p.width(), h = p.height(), cx = p.cx(), cy = p.cy();
    // The two centre rows are each other's sources: keep them first.
    std::vector<std::uint8_t> lowerCentre(p.row(cy - 1), p.row(cy - 1) + w);
    std::vector<std::uint8_t> upperCentre(p.row(cy), p.row(cy) + w);
    auto shiftRow = [&](int r, const std::uint8_t* src) {
        std::uint8_t* dst = p.row(r);
        std::memmove(dst, src + 1, static_cast<std::size_t>(cx));               // 0..cx-1 ← right
        std::memmove(dst + cx, src + cx - 1, static_cast<std::size_t>(w - cx));  // cx..W-1 ← left
    };
    // Every column moves here: the left half takes its right neighbour and the right half its
    // left. Row cy−1 is filled from the saved old row cy. Row cy comes last, from the saved old
    // row cy−1, which has been overwritten by then.
    for (int r = 0; r <= cy - 2; ++r) shiftRow(r, p.row(r + 1));
    shiftRow(cy - 1, upperCentre.data());
    for (int r = h - 1; r >= cy + 1; --r) shiftRow(r, p.row(r - 1));
    shiftRow(cy, lowerCentre.data());
}

void wolke2(WavePicture& p, const WorkSamples& v, int s) {
    cloudOutwardFull(p);
    fadePicture(p, 1);
    const int cx = p.cx(), cy = p.cy();
    // a sets both the size and the colour 128 + a. Example a = 10: a filled 22 × 22 square over
    // rows cy−11..cy+10 and columns cx−11..cx+10, with two-pixel rays reaching o = 15, five beyond
    // each side, and the centre 2 × 2 in colour 32.
    const int a = std::min(loudness(v, s, 201) / 50000, 95);
    const auto g = static_cast<std::uint8_t>(128 + a);
    for (int r = cy - 1 - a; r <= cy + a; ++r) hline(p, r, cx - 1 - a, cx + a, g);
    const int o = (3 * a + 1) / 2;  // 1.5 × a, halves rounded up
    for (int col : {cx - 1, cx}) {
        vline(p, col, cy + a, cy + o, g);
        vline(p, col, cy - 1 - o, cy - 1 - a, g);
    }
    for (int row : {cy - 1, cy}) {
        hline(p, row, cx + a, cx + o, g);
        hline(p, row, cx - 1 - o, cx - 1 - a, g);
    }
    for (int row : {cy - 1, cy}) hline(p, row, cx - 1, cx, 32);
}

}  // namespace

void drawWaveFrame(int mode, WavePicture& p, const WorkSamples& v, int& counter) {
    // Modes 5 and 6 copy the counter into the colour lambda before stepping it, so the frame is
    // drawn in the current colour; modes 7 to 10 never touch the counter.
    const int s = triggerStart(v);
    const int h = p.height();
    switch (mode) {
        case 1: fallen1(p, v, s, counter); break;
        case 2: fallen2(p, v, s, counter); break;
        case 3: wellen1(p, v, s, counter); break;
        case 4: oszi1(p, v, s, counter); break;
        case 5:
            driftToCentre(p);
            waveBars(p, v, s, 1, h - 2, [c = counter](int) { return c; });
            stepCycling(counter);
            break;
        case 6:
            p.clear();
            waveBars(p, v, s, 2, h - 3, [c = counter](int) { return c; });
            stepCycling(counter);
            break;
        case 7:
            fadePicture(p, 4);
            waveBars(p, v, s, 2, h - 3, fireColour);
            break;
        case 8:
            fadePicture(p, 8);
            waveBars(p, v, s, 2, h - 3, spectrumColour);
            break;
        case 9: {
            // cloudOutwardInner never writes the two centre columns, so they are cleared here;
            // otherwise bars drawn there would stay in place and only fade.
            for (int r = 0; r < h; ++r) p.row(r)[p.cx() - 1] = p.row(r)[p.cx()] = 0;
            cloudOutwardInner(p);
            fadePicture(p, 4);
            waveBars(p, v, s, 2, h - 3, spectrumColour);
            break;
        }
        case 10: wolke2(p, v, s); break;
        default: assert(false && "mode 1..10"); break;
    }
}

}  // namespace qb::singalo
