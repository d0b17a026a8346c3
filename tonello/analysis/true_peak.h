#pragma once
// True peak of decoded sound: each channel is resampled to 192 kHz by a
// polyphase interpolator and the largest magnitude is taken.
//
// The interpolator is a windowed sinc of 32 taps per phase (Kaiser window,
// beta 9, cut off at the Nyquist frequency of 44.1 kHz, each phase normalised
// to unity gain at 0 Hz), 640 phases for 147 frames in. It follows the
// band-limited wave much closer than a short filter of 12 taps per phase,
// which rounds off the overshoot of hard edges (clipped drums, a tone that
// starts at once) and loses up to a dB on tones near the Nyquist frequency;
// and 192 kHz, about 4.35 values per frame, is the rate at which ffmpeg's
// ebur128 filter looks for the true peak, so both see the same points of the
// wave. Before the first frame the sound is taken as mirrored around it (no
// step from silence); the last 16 frames, whose filter would reach past the
// end, yield no values of their own.
//
// Pure function of the frames; callable from any thread.

#include "platform/audio/pcm.h"

#include <atomic>

namespace qb::analysis {

// Largest magnitude (full scale 1.0) of both channels at 192 kHz; 0 for
// digital silence. cancel (may be null): checked now and then; once it is
// true the result is incomplete.
double truePeak(const Pcm& pcm, const std::atomic<bool>* cancel = nullptr);

}  // namespace qb::analysis
