#pragma once
// The picture of one channel in the wave window: 801 x 129 pixels, the first
// 40 seconds in the left half (x = 1 .. 400) and the last 40 seconds in the
// right half (x = 401 .. 800), one vertical line per tenth of a second from
// the column's smallest to its largest sample, and the start (green) and stop
// (red) markers. Lines are drawn per column, never per sample.

#include <cstdint>

#include "platform/controls/image.h"
#include "tagsmith/wave_buffer.h"
#include "tagsmith/wave_levels.h"

namespace qb::tagsmith {

constexpr int kWavePictureWidth = 801;
constexpr int kWavePictureHeight = 129;
constexpr Color kWaveBackground = clWhite;

// Frames per column: a tenth of a second at the sound's rate (4410 at 44,100 Hz).
std::int64_t columnFrames(int rate);

// The empty picture: a black frame rectangle around the background.
void clearWavePicture(Bitmap& picture);
// The empty picture, then, when there is sound, channel ch of wave with the
// markers of levels.
void drawWaveChannel(Bitmap& picture, const WaveBuffer& wave, int ch, const WaveLevels& levels);

}  // namespace qb::tagsmith
