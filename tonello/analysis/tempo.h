#pragma once
// Tempo of sound fed in pieces at its own rate (see tempo.cpp for the way it
// is found). One thread at a time.

#include <cstdint>
#include <memory>
#include <vector>

namespace qb::analysis {

class TempoMeter {
public:
    explicit TempoMeter(long rate);
    ~TempoMeter();
    TempoMeter(const TempoMeter&) = delete;
    TempoMeter& operator=(const TempoMeter&) = delete;

    // Interleaved stereo frames, full scale +-1.0.
    void add(const float* stereo, std::int64_t frames);
    // BPM rounded to 0.1; 0 when no steady beat was found.
    double bpm() const;

private:
    struct Aubio;
    std::unique_ptr<Aubio> aubio_;  // null when aubio could not be set up
    double hopSeconds_;
    std::vector<float> pending_;  // mono samples short of a whole hop
    std::vector<double> curve_;   // the energy per hop
};

}  // namespace qb::analysis
