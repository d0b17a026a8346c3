#pragma once
// Measuring and normalising the sound of a WaveBuffer, and the time text of
// the wave window. Sample values are compared on the 16-bit scale whatever
// width the file stores: the silence threshold is an absolute value above 10,
// full scale is 32760, and a channel is normalised only when its peak lies
// above 1 and below 20000.

#include <cstdint>
#include <string>
#include <vector>

#include "tagsmith/wave_buffer.h"

namespace qb::tagsmith {

struct WaveLevels {
    // Largest absolute sample of each channel, on the scale of the stored
    // width (an 8-bit peak of 127 is 127, not 32512).
    std::vector<std::int64_t> peaks;
    // First and last frame in which any channel exceeds the threshold; 0 and
    // the last frame when none does (both 0 for no sound).
    std::int64_t startFrame = 0;
    std::int64_t stopFrame = 0;
};

// One pass over the sound: the peaks, the start and the stop.
WaveLevels measure(const WaveBuffer& wave);

// A peak in 16-bit units (exact for 16-bit sound).
double peak16(std::int64_t peak, int sampleBytes);
// The level label: the peak as a whole percentage of 32760 (halves to even),
// at least three characters wide, then " %".
std::string levelText(std::int64_t peak, int sampleBytes);

// Raises every channel whose peak lies strictly between 1 and 20000 (16-bit
// units) so that it reaches 32760: each sample of frames 0 .. stopFrame
// becomes sample x full scale / peak in double precision, rounded to the
// nearest (halves to even); the channels get their own gains. Then cuts the
// sound to the frames startFrame .. stopFrame. levels must be those measured
// on this very sound.
void normalise(WaveBuffer& wave, const WaveLevels& levels);

// Frames as a time text at the given rate: minutes at least two characters
// wide with a leading blank, ":", seconds with one decimal at least four wide
// with a leading zero, " s"; tenths of a second rounded, halves to even.
std::string zeitstring(std::int64_t frames, int rate = 44100);

}  // namespace qb::tagsmith
