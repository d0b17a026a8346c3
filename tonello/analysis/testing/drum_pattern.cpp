/*
 * Builds a mono drum track at kEngineRate in doubles, one beat at a time, from a kick whose pitch
 * falls and from decaying noise bursts for the hi-hats and the snare. The random generator is
 * seeded from the pattern, so equal patterns give equal samples. The mix is then clamped, scaled
 * to 16 bits and written to both channels.
 */
#include "tonello/analysis/testing/drum_pattern.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace qb::analysis::testing {
namespace {

void addKick(std::vector<double>& m, std::int64_t at, double gain) {
    // Each kick lasts 0.15 s while its pitch falls from 150 Hz towards 50 Hz. The phase is summed
    // per sample so the sweep stays continuous.
    const int len = kEngineRate * 15 / 100;
    double phase = 0.0;
    for (int i = 0; i < len && at + i < static_cast<std::int64_t>(m.size()); ++i) {
        const double t = static_cast<double>(i) / kEngineRate;
        const double hz = 50.0 + 100.0 * std::exp(-t * 30.0);
        phase += 2.0 * std::numbers::pi * hz / kEngineRate;
        m[static_cast<std::size_t>(at + i)] += gain * std::sin(phase) * std::exp(-t * 18.0);
    }
}

void addNoise(std::vector<double>& m, std::int64_t at, double gain, double decay, bool bright, std::mt19937& rng) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    // Each burst lasts five decay time constants: a decay of 120 gives about 42 ms (the hi-hat)
    // and a decay of 25 gives 0.2 s (the snare).
    const int len = static_cast<int>(kEngineRate * 5.0 / decay);
    double last = 0.0;
    for (int i = 0; i < len && at + i < static_cast<std::int64_t>(m.size()); ++i) {
        const double t = static_cast<double>(i) / kEngineRate;
        const double x = u(rng);
        const double y = bright ? x - last : x;  // a first difference leans to the highs
        last = x;
        m[static_cast<std::size_t>(at + i)] += gain * y * std::exp(-t * decay);
    }
}

}  // namespace

Pcm makeDrums(const DrumPattern& p) {
    std::mt19937 rng(p.seed);
    const double total = p.introSeconds + p.seconds;
    std::vector<double> m(static_cast<std::size_t>(total * kEngineRate), 0.0);
    const double beat = 60.0 / p.bpm;
    // -30 dB is a factor of about 0.0316, which scales the intro hi-hats.
    const double introGain = std::pow(10.0, -30.0 / 20.0);
    for (int b = 0;; ++b) {
        const double t = b * beat;
        if (t >= total)
            break;
        const bool intro = t < p.introSeconds;
        const auto at = static_cast<std::int64_t>(std::llround(t * kEngineRate));
        // The off-beat hat falls swing beats after the beat: at 120 BPM with swing 0.5 it comes
        // 0.25 s later.
        const auto off = static_cast<std::int64_t>(std::llround((t + p.swing * beat) * kEngineRate));
        const double hat = intro ? introGain * 0.3 : 0.15;
        addNoise(m, at, hat, 120.0, true, rng);
        addNoise(m, off, hat * 0.8, 120.0, true, rng);
        if (intro)
            continue;
        addKick(m, at, 0.6);
        // The snare sits on b = 1 and 3, the second and fourth beat when counting from one.
        if (b % 2 == 1)
            addNoise(m, at, 0.3, 25.0, false, rng);
    }
    Pcm pcm;
    pcm.samples.resize(m.size() * 2);
    for (std::size_t i = 0; i < m.size(); ++i) {
        // The mix is clamped so that loud overlaps cannot overflow the int16 cast.
        const double v = std::clamp(m[i], -1.0, 1.0) * 32767.0;
        const auto s = static_cast<std::int16_t>(std::lround(v));
        pcm.samples[2 * i] = s;
        pcm.samples[2 * i + 1] = s;
    }
    return pcm;
}

}  // namespace qb::analysis::testing
