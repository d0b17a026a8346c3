/*
 * Turns a stored analysis into a deck gain: the target minus the measured LUFS, capped at the
 * ceiling minus the true peak. For example, target -14, LUFS -20 and peak -3 give min(6, 2) = 2
 * dB. It also converts dB to a linear factor and clamps the target.
 */
#include "tonello/analysis/level_gain.h"

#include <algorithm>
#include <cmath>

namespace qb::analysis {

std::optional<double> levelGainDb(const std::optional<AnalysisRecord>& r, double targetLufs) {
    if (!r || !r->readable || !std::isfinite(r->values.lufs))
        return std::nullopt;
    double gain = targetLufs - r->values.lufs;
    if (std::isfinite(r->values.truePeakDb))
        gain = std::min(gain, kPeakCeilingDb - r->values.truePeakDb);
    return gain;
}

float linearGain(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }

int clampTarget(int lufs) { return std::clamp(lufs, kTargetMinLufs, kTargetMaxLufs); }

}  // namespace qb::analysis
