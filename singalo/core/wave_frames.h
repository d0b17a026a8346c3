#pragma once
// The pictures of the visualisation window: an 8-bit picture (one palette
// index per pixel, row 0 at the bottom of the screen) drawn from the newest
// input samples, one frame at a time, in ten modes.
//
//   1 "Fallen 1"  bars of loudness fall down the screen
//   2 "Fallen 2"  the peak of each frame as a line falling down
//   3 "Wellen 1"  a loudness band running from right to left
//   4 "Oszi 1"    the waveform as dots; old traces drift into the centre
//   5 "Oszi 2"    the waveform as bars; old traces drift into the centre
//   6 "Oszi 3"    the waveform as bars on a cleared picture
//   7 "Oszi 4"    bars coloured by height, fading through the fire palette
//   8 "Oszi 5"    bars coloured by height, fading through the spectrum
//   9 "Wolke 1"   bars drifting diagonally outward as a fading cloud
//  10 "Wolke 2"   a pulsing star drifting outward as a fading cloud
//
// Every mode starts drawing at the trigger (a steep rising zero crossing
// among the first 500 samples), so a periodic sound stands still.
//
// Pure functions over plain data; the caller owns the picture and the
// counter (the visualisation window, on the user-interface thread).

#include <array>
#include <cstdint>
#include <vector>

namespace qb::singalo {

inline constexpr int kWaveModes = 10;
inline constexpr int kWorkSamples = 16384;  // samples handed to one frame
inline constexpr int kNoTrigger = 501;      // start sample without a crossing

using WorkSamples = std::array<std::int16_t, kWorkSamples>;

// W × H palette indexes, row 0 at the bottom. W is a multiple of 4.
class WavePicture {
public:
    WavePicture(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    int cx() const { return width_ / 2; }
    int cy() const { return height_ / 2; }
    std::uint8_t at(int row, int col) const { return pixels_[index(row, col)]; }
    void set(int row, int col, std::uint8_t v) { pixels_[index(row, col)] = v; }
    std::uint8_t* row(int r) { return pixels_.data() + index(r, 0); }
    const std::uint8_t* row(int r) const { return pixels_.data() + index(r, 0); }
    void clear();
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

private:
    std::size_t index(int r, int c) const;
    int width_, height_;
    std::vector<std::uint8_t> pixels_;
};

// The first i from 3 to 499 with sample[i-3] < -255, sample[i-2] < -15,
// sample[i-1] >= 16 and sample[i] >= 256, plus one; kNoTrigger without one.
int triggerStart(const WorkSamples& samples);

// The colour counter of a freshly started mode.
inline constexpr int kCounterStart = 0;

// One frame of mode 1..10 over the picture; counter is the mode's colour
// counter, stepped by the modes that draw in a cycling colour.
void drawWaveFrame(int mode, WavePicture& picture, const WorkSamples& samples, int& counter);

// Every index above k lowered by k, every other one 0.
void fadePicture(WavePicture& picture, int k);

}  // namespace qb::singalo
