#pragma once
// What Tonello measures once per title: integrated loudness (ITU-R BS.1770,
// LUFS), true peak (dBTP, 4x oversampled) and tempo (BPM, one decimal).
// Pure functions of the decoded sound; callable from any thread, no shared state.

#include "platform/audio/pcm.h"

#include <atomic>
#include <string>

namespace qb::analysis {

struct Analysis {
    // -inf when the title is silent throughout (nothing above the gate).
    double lufs = 0.0;
    // Highest true peak of both channels in dBTP; -inf for digital silence.
    double truePeakDb = 0.0;
    // 0 when no steady beat was found.
    double bpm = 0.0;
};

// cancel (may be null): when it turns true the measuring stops soon, and the
// result is then incomplete (the caller, who set it, throws it away).

// Loudness and true peak of 16-bit stereo frames at the engine's rate
// (loudness.h measures sound at any rate, piece by piece).
void measureLoudness(const Pcm& pcm, Analysis& out, const std::atomic<bool>* cancel = nullptr);

// Tempo of 16-bit stereo frames at the engine's rate, rounded to 0.1 BPM
// (tempo.h: at any rate, piece by piece).
double measureTempo(const Pcm& pcm, const std::atomic<bool>* cancel = nullptr);

Analysis analysePcm(const Pcm& pcm, const std::atomic<bool>* cancel = nullptr);

// Decode (WAV or MPEG audio, by content) at the file's own rate, in floats
// (decode_native.h), and analyse; false when the file cannot be decoded.
bool analyseFile(const std::string& path, Analysis& out, const std::atomic<bool>* cancel = nullptr);

}  // namespace qb::analysis
