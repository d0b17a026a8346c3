#pragma once
// Generated drum patterns of a known tempo, for the tempo tests and bench:
// kick on every beat, snare on two and four, closed hi-hat on the eighths
// (the off-beat eighth delayed by the swing), optionally led by a quiet intro.

#include "platform/audio/pcm.h"

namespace qb::analysis::testing {

struct DrumPattern {
    double bpm = 120.0;
    double seconds = 30.0;
    // Where the off-beat eighth falls, as a fraction of the beat: 0.5 straight,
    // 0.67 a triplet swing.
    double swing = 0.5;
    // Seconds of hi-hat only at -30 dB before the full pattern.
    double introSeconds = 0.0;
    unsigned seed = 1;
};

Pcm makeDrums(const DrumPattern& p);

}  // namespace qb::analysis::testing
