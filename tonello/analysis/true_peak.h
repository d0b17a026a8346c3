#pragma once
// True peak of decoded sound: each channel is resampled to 192 kHz by a
// polyphase interpolator and the largest magnitude is taken.
//
// The interpolator is a windowed sinc of 32 taps per phase (Kaiser window,
// beta 9, cut off at the Nyquist frequency of the sound's rate, each phase
// normalised to unity gain at 0 Hz), e.g. 640 phases for 147 frames in at
// 44.1 kHz, 4 phases per frame at 48 kHz. It follows the band-limited wave
// much closer than a short filter of 12 taps per phase, which rounds off the
// overshoot of hard edges (clipped drums, a tone that starts at once) and
// loses up to a dB on tones near the Nyquist frequency; and 192 kHz is the
// rate at which ffmpeg's ebur128 filter looks for the true peak, so both see
// the same points of the wave. Before the first frame the sound is taken as
// mirrored around it (no step from silence); the last 16 frames, whose filter
// would reach past the end, yield no values of their own. Sound at 192 kHz or
// more is taken as it is (its sample peak).
//
// A meter belongs to one thread at a time; no shared state.

#include <cstdint>
#include <memory>
#include <vector>

namespace qb::analysis {

class TruePeakMeter {
public:
    explicit TruePeakMeter(long rate);
    ~TruePeakMeter();
    TruePeakMeter(const TruePeakMeter&) = delete;
    TruePeakMeter& operator=(const TruePeakMeter&) = delete;

    // Interleaved stereo frames, full scale +-1.0, in order.
    void add(const float* stereo, std::int64_t frames);
    // Largest magnitude so far (full scale 1.0) of both channels; 0 for
    // digital silence.
    double peak() const;

    struct Bank;

private:
    void run(std::int64_t end);

    std::shared_ptr<const Bank> bank_;  // null: the sample peak only
    // Per channel, the frames from base_ on (mirrored frames first until the
    // start is passed).
    std::vector<float> in_[2];
    std::int64_t base_ = 0;       // frame index of in_[c][0]
    std::int64_t next_ = 0;       // frame of the next output
    int phase_ = 0;               // its phase
    std::int64_t received_ = 0;   // frames added so far
    bool started_ = false;        // mirrored start in place
    float hi_ = 0.0f, lo_ = 0.0f;
};

}  // namespace qb::analysis
