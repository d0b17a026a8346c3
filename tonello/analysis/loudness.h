#pragma once
// Integrated loudness (libebur128, gated, BS.1770) and true peak
// (true_peak.h) of sound fed in pieces at its own rate, always two channels:
// a file of one channel is measured as it is played, on both (3 dB above what
// ffmpeg's ebur128 filter reads for it without its dualmono option). One
// thread at a time.

#include "tonello/analysis/true_peak.h"

#include <cstdint>
#include <memory>

namespace qb::analysis {

class LoudnessMeter {
public:
    explicit LoudnessMeter(long rate);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    // Interleaved stereo frames, full scale +-1.0.
    void add(const float* stereo, std::int64_t frames);
    // LUFS, -inf when nothing is above the gate.
    double lufs() const;
    // dBTP, -inf for digital silence.
    double truePeakDb() const;

private:
    struct State;
    std::unique_ptr<State> state_;  // null when libebur128 refused the rate
    TruePeakMeter peak_;
};

}  // namespace qb::analysis
