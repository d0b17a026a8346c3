#pragma once
// Equal loudness: the gain a deck gives its title so that it is heard at the
// target loudness, lowered where that would take its true peak above
// kPeakCeilingDb. A title without a usable analysis (none yet, undecodable,
// silent) gets none: it plays as it was mastered.

#include "tonello/analysis/analysis_store.h"

#include <optional>

namespace qb::analysis {

inline constexpr double kPeakCeilingDb = -1.0;
inline constexpr int kTargetMinLufs = -23;
inline constexpr int kTargetMaxLufs = -8;
inline constexpr int kTargetDefaultLufs = -14;

// Gain in dB, or nullopt for "no gain".
std::optional<double> levelGainDb(const std::optional<AnalysisRecord>& r, double targetLufs);

// dB as a linear factor.
float linearGain(double db);

// A stored target brought into kTargetMinLufs..kTargetMaxLufs.
int clampTarget(int lufs);

}  // namespace qb::analysis
