/*
 * Synthesises the demo instruments into three equally long stereo buffers and turns the mix into
 * 16-bit PCM. Each instrument call writes its note at the frame of its start time into the dry
 * buffer and, scaled by its send amounts, into the reverb and delay sends. finish must come after
 * every note is placed: it copies dry, adds the ping-pong delay, whose echoes also feed the reverb
 * send, and then the comb and all-pass reverb. master soft-limits that result, normalises it,
 * fades it and interleaves it. Noise comes from the Synth's xorshift Rng, so the same Rng state
 * gives the same render.
 */
#include "tools/demo_library/synth.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <numbers>

namespace qb::demo {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Rounds to the nearest frame; zero or negative times give frame 0.
std::size_t frameAt(double seconds) { return seconds <= 0 ? 0 : static_cast<std::size_t>(seconds * kRate + 0.5); }

// The factor per sample of an exponential decay with time constant tau seconds.
double decayFactor(double tau) { return std::exp(-1.0 / (tau * kRate)); }

// One cycle of a sum of harmonics 1..n, the k-th at 1/k^tilt.
struct Wavetable {
    static constexpr int kSize = 2048;
    // The table has kSize + 1 points, and the last one equals the first because every harmonic is
    // sin(2πk) = 0 there, so at() can read t[i + 1] for i = kSize - 1 without wrapping.
    std::array<float, kSize + 1> t{};
    Wavetable(int harmonics, double tilt, double scale) {
        for (int i = 0; i <= kSize; ++i) {
            double v = 0;
            // With tilt 1 this is the Fourier series of a band-limited sawtooth (sawTable, 14
            // harmonics); softTable's 6 harmonics at 1/k^1.6 give a duller tone.
            for (int k = 1; k <= harmonics; ++k) v += std::sin(kTwoPi * k * i / kSize) / std::pow(k, tilt);
            t[static_cast<std::size_t>(i)] = static_cast<float>(v * scale);
        }
    }
    float at(double phase) const {  // phase in cycles, any value
        // Subtracting floor maps any phase into [0, 1), negative ones too: -0.25 becomes 0.75, so
        // x = 1536. The min below guards against x rounding up to kSize.
        const double x = (phase - std::floor(phase)) * kSize;
        const auto i = std::min(static_cast<std::size_t>(x), static_cast<std::size_t>(kSize - 1));
        const float f = static_cast<float>(x - static_cast<double>(i));
        return t[i] + (t[i + 1] - t[i]) * f;
    }
};

// Each table is a function-local static, built once on its first call; C++ makes that
// initialisation thread-safe.
const Wavetable& sawTable() {
    static const Wavetable w(14, 1.0, 0.55);
    return w;
}
const Wavetable& softTable() {
    static const Wavetable w(6, 1.6, 0.55);
    return w;
}
const Wavetable& sineTable() {
    static const Wavetable w(1, 1.0, 1.0);
    return w;
}

// Attack, exponential decay to a sustain level, exponential release after
// `hold` seconds, stepped sample by sample.
class Envelope {
public:
    Envelope(double attack, double decay, double sustain, double release, double hold)
        : attackFrames_(std::max<std::size_t>(1, frameAt(attack))),
          holdFrames_(frameAt(hold)),
          decay_(decayFactor(decay)),
          release_(decayFactor(release)),
          sustain_(sustain) {}
    // The attack ramps linearly from 0 to 1. After it, d_ shrinks geometrically, so the level
    // falls from 1 toward sustain_. Once the hold has passed, the release factor multiplies on
    // top, so the release starts from whatever level had been reached. attackFrames_ is at least
    // 1, which keeps the division defined.
    float next() {
        double v;
        if (n_ < attackFrames_) {
            v = static_cast<double>(n_) / static_cast<double>(attackFrames_);
        } else {
            d_ *= decay_;
            v = sustain_ + (1.0 - sustain_) * d_;
        }
        if (n_ > holdFrames_) {
            r_ *= release_;
            v *= r_;
        }
        ++n_;
        return static_cast<float>(v);
    }
    // Stays 1 until the hold has passed, then falls by the release factor each frame; fm uses it
    // to stop early.
    float releaseLevel() const { return static_cast<float>(r_); }

private:
    std::size_t attackFrames_, holdFrames_, n_ = 0;
    double decay_, release_, sustain_, d_ = 1.0, r_ = 1.0;
};

// One-pole low-pass coefficient for a cut-off frequency.
float lowpassCoeff(double hz) { return static_cast<float>(1.0 - std::exp(-kTwoPi * hz / kRate)); }

}  // namespace

Pan Pan::at(float pan) {
    // An equal-power pan. Pan -1 gives angle 0, which is (1, 0). Pan 0 gives π/4, about (0.707,
    // 0.707). Pan +1 gives (0, 1). Because cos² + sin² = 1, the loudness stays the same across
    // positions.
    const double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * std::numbers::pi / 4.0;
    return Pan{static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
}

void Stereo::mix(const Stereo& other, float gain) {
    // Only the frames both buffers have are mixed; the longer buffer's tail is left as it is.
    const std::size_t n = std::min(frames(), other.frames());
    for (std::size_t i = 0; i < n; ++i) {
        l[i] += other.l[i] * gain;
        r[i] += other.r[i] * gain;
    }
}

// Note 69 gives 440 Hz and note 57 gives 220 Hz. Fractional notes detune in cents, so 0.07 is 7
// cents.
double noteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

std::uint32_t Rng::next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
}

// The top 24 bits are scaled by 2^-23 and shifted down by 1, giving a value in [-1, 1).
float Rng::noise() { return static_cast<float>(next() >> 8) / static_cast<float>(1u << 23) - 1.0f; }

// A non-positive n gives 0.
int Rng::below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

// All three buffers get the same frame count, so finish walks them with one index.
Synth::Synth(double seconds) : dry(frameAt(seconds)), reverbSend(frameAt(seconds)), delaySend(frameAt(seconds)) {}

void Synth::pad(const std::vector<int>& notes, double start, double dur, float gain, float cutoffHz, float reverb) {
    const double attack = std::min(0.6, dur / 3), release = 0.7;
    // The note runs on 3 × 0.7 s past its hold, so the release has fallen to about e^-3, or 5 %,
    // when it is cut. The attack is at most 0.6 s and never longer than a third of the note.
    const std::size_t from = frameAt(start), len = frameAt(dur + 3 * release);
    const float a = lowpassCoeff(cutoffHz);
    // The gain is shared among the notes and halved for the two voices per note; max(1, …) avoids
    // a division by zero when notes is empty.
    const float perNote = gain / static_cast<float>(std::max<std::size_t>(1, notes.size())) * 0.5f;
    const Pan centre;
    int n = 0;
    for (int note : notes) {
        // Two voices, detuned by a few cents and spread apart.
        for (int voice = 0; voice < 2; ++voice) {
            const double step = noteHz(note + (voice ? 0.07 : -0.07)) / kRate;
            // Voice 0 sits 7 cents flat and voice 1 7 cents sharp. Their ±0.45 pans swap for every
            // other note, and the phase offsets keep the voices from starting in step.
            const Pan pan = Pan::at((voice ? 0.45f : -0.45f) * (n % 2 ? -1.0f : 1.0f));
            double phase = voice * 0.37 + n * 0.21;
            float lp = 0;
            Envelope env(attack, 0.8, 0.8, release, dur);
            for (std::size_t k = 0; k < len; ++k) {
                phase += step;
                if (phase >= 1.0) phase -= 1.0;
                lp += a * (sawTable().at(phase) - lp);
                const float v = lp * env.next() * perNote;
                dry.add(from + k, v, pan);
                reverbSend.add(from + k, v * reverb, centre);
            }
        }
        ++n;
    }
}

void Synth::pluck(int note, double start, float gain, float panPos, double ring, float delay, float reverb) {
    const double hz = noteHz(note);
    // Karplus-Strong: the delay line holds one period of the note, truncated to whole frames and
    // at least 2.
    const auto period = static_cast<std::size_t>(std::max(2.0, kRate / hz));
    std::vector<float> line(period);
    // A soft excitation: noise smoothed once, so the string sounds warm.
    float prev = 0;
    for (float& x : line) {
        const float n = rng.noise();
        x = 0.5f * (n + prev);
        prev = n;
    }
    // The loss per pass that makes the string ring out over `ring` seconds.
    const float loss = static_cast<float>(std::pow(0.001, 1.0 / (ring * hz)));
    const std::size_t from = frameAt(start), len = frameAt(ring * 1.2);
    const Pan pan = Pan::at(panPos), centre;
    std::size_t p = 0;
    for (std::size_t k = 0; k < len; ++k) {
        std::size_t q = p + 1;
        if (q == period) q = 0;
        const float out = line[p];
        // Averaging neighbouring samples low-passes the loop, so high harmonics die out sooner
        // than the fundamental.
        line[p] = loss * 0.5f * (line[p] + line[q]);
        p = q;
        const float v = out * gain;
        dry.add(from + k, v, pan);
        if (delay > 0) delaySend.add(from + k, v * delay, pan);
        reverbSend.add(from + k, v * reverb, centre);
    }
}

void Synth::fm(int note, double start, double dur, float gain, float panPos, double ratio, double index, double decay,
               float delay, float reverb) {
    const double hz = noteHz(note);
    const std::size_t from = frameAt(start), len = frameAt(dur + 1.2);
    const Pan pan = Pan::at(panPos), centre;
    // With sustain 0 the envelope simply decays. The modulation index decays with a time constant
    // of 0.6 × decay, so the tone darkens faster than it fades.
    Envelope env(0.004, decay, 0.0, 0.25, dur);
    const double indexDecay = decayFactor(decay * 0.6);
    const double cStep = hz / kRate, mStep = ratio * hz / kRate;
    // The modulator's depth in cycles of the carrier.
    double depth = index / kTwoPi;
    double pc = 0, pm = 0;
    for (std::size_t k = 0; k < len; ++k) {
        const float e = env.next();
        // The render stops only after the hold has passed and the release has fallen below 1e-3;
        // otherwise it runs to dur + 1.2 s.
        if (k > frameAt(dur) && env.releaseLevel() < 1e-3f) break;
        pm += mStep;
        pc += cStep;
        if (pm >= 1.0) pm -= 1.0;
        if (pc >= 1.0) pc -= 1.0;
        depth *= indexDecay;
        // pc plus the modulation can go negative or above 1; at() wraps both.
        const float v = sineTable().at(pc + depth * sineTable().at(pm)) * e * gain;
        dry.add(from + k, v, pan);
        if (delay > 0) delaySend.add(from + k, v * delay, pan);
        reverbSend.add(from + k, v * reverb, centre);
    }
}

void Synth::bass(int note, double start, double dur, float gain, float brightness) {
    const double hz = noteHz(note);
    const std::size_t from = frameAt(start), len = frameAt(dur + 0.15);
    const Pan centre;
    Envelope env(0.005, 0.3, 0.7, 0.05, dur);
    const double openDecay = decayFactor(0.12);
    double open = 1.0, phase = 0;
    float lp = 0;
    for (std::size_t k = 0; k < len; ++k) {
        phase += hz / kRate;
        if (phase >= 1.0) phase -= 1.0;
        open *= openDecay;
        // The filter's cut-off is hz × (1.5 + 8 × brightness × open). With brightness 1 it starts
        // at 9.5 × hz and settles near 1.5 × hz as open decays over about 0.12 s. The coefficient
        // is capped at 0.9.
        const auto cut = static_cast<float>(std::min(0.9, kTwoPi * hz * (1.5 + brightness * 8.0 * open) / kRate));
        lp += cut * (softTable().at(phase) - lp);
        dry.add(from + k, lp * env.next() * gain, centre);
    }
}

void Synth::kick(double start, float gain) {
    const std::size_t from = frameAt(start), len = frameAt(0.45);
    const Pan centre;
    const double sweepDecay = decayFactor(0.035), bodyDecay = decayFactor(0.16), clickDecay = decayFactor(0.003);
    double sweep = 1.0, body = 1.0, click = 1.0, phase = 0;
    for (std::size_t k = 0; k < len; ++k) {
        // The pitch sweeps from 156 Hz (46 + 110) down toward 46 Hz with a time constant of 35 ms.
        phase += (46.0 + 110.0 * sweep) / kRate;
        sweep *= sweepDecay;
        body *= bodyDecay;
        click *= clickDecay;
        const double v = sineTable().at(phase) * body + 0.3 * click * rng.noise();
        // tanh with a drive of 1.5 rounds off the body's peaks and keeps the output within ±gain.
        dry.add(from + k, static_cast<float>(std::tanh(1.5 * v)) * gain, centre);
    }
}

void Synth::snare(double start, float gain, float reverb) {
    const std::size_t from = frameAt(start), len = frameAt(0.3);
    const Pan pan = Pan::at(0.05f), centre;
    const double noiseDecay = decayFactor(0.07), toneDecay = decayFactor(0.04);
    double noiseEnv = 1.0, toneEnv = 1.0, phase = 0;
    float lp = 0, hpIn = 0;
    for (std::size_t k = 0; k < len; ++k) {
        // Band-limited noise: high-passed, then low-passed.
        const float n = rng.noise();
        // hpIn follows the slow part of the noise, so n - hpIn keeps the hiss; the 0.45 low-pass
        // then tames the top. The 185 Hz sine adds the drum's body.
        const float hp = n - hpIn;
        hpIn += 0.15f * (n - hpIn);
        lp += 0.45f * (hp - lp);
        phase += 185.0 / kRate;
        noiseEnv *= noiseDecay;
        toneEnv *= toneDecay;
        const float s = static_cast<float>(lp * noiseEnv * 0.9 + sineTable().at(phase) * toneEnv * 0.5) * gain;
        dry.add(from + k, s, pan);
        reverbSend.add(from + k, s * reverb, centre);
    }
}

void Synth::clap(double start, float gain, float reverb) {
    // Three quick bursts and a tail.
    const std::size_t from = frameAt(start), len = frameAt(0.25), burst = frameAt(0.011), bursts = 3 * burst;
    const Pan pan = Pan::at(-0.05f), centre;
    const double burstDecay = decayFactor(0.003), tailDecay = decayFactor(0.06);
    double env = 1.0;
    float bp = 0, hpIn = 0;
    for (std::size_t k = 0; k < len; ++k) {
        // The envelope restarts at 1 at frames 0, burst and 2 × burst; after the third burst the
        // tail decays from the level reached.
        if (k < bursts && k % burst == 0) env = 1.0;
        env *= k < bursts ? burstDecay : tailDecay;
        const float n = rng.noise();
        const float hp = n - hpIn;
        hpIn += 0.2f * (n - hpIn);
        bp += 0.5f * (hp - bp);
        const float s = static_cast<float>(bp * env) * gain;
        dry.add(from + k, s, pan);
        reverbSend.add(from + k, s * reverb, centre);
    }
}

void Synth::hat(double start, float gain, bool open, float panPos) {
    const double decay = open ? 0.12 : 0.025;
    // Six time constants long, so the level ends at about e^-6, or 0.25 % of its start of 0.5 ×
    // gain.
    const std::size_t from = frameAt(start), len = frameAt(decay * 6);
    const Pan pan = Pan::at(panPos);
    const double factor = decayFactor(decay);
    double env = 0.5 * gain;
    float prev = 0;
    for (std::size_t k = 0; k < len; ++k) {
        const float n = rng.noise();
        const float hp = n - prev;  // first difference: only the hiss is left
        prev = n;
        dry.add(from + k, static_cast<float>(hp * env), pan);
        env *= factor;
    }
}

void Synth::shaker(double start, float gain, float panPos) {
    const std::size_t from = frameAt(start), len = frameAt(0.09), rise = frameAt(0.02);
    const Pan pan = Pan::at(panPos), centre;
    const double factor = decayFactor(0.025);
    double fall = 1.0;
    float prev = 0;
    for (std::size_t k = 0; k < len; ++k) {
        const float n = rng.noise();
        const float hp = n - prev;
        prev = n;
        double env;
        // A linear rise over 20 ms, then an exponential fall from 1; the reverb send is fixed at
        // 0.3.
        if (k < rise) {
            env = static_cast<double>(k) / static_cast<double>(rise);
        } else {
            fall *= factor;
            env = fall;
        }
        const float s = static_cast<float>(hp * env) * gain * 0.4f;
        dry.add(from + k, s, pan);
        reverbSend.add(from + k, s * 0.3f, centre);
    }
}

Stereo Synth::finish(double delayTime, float delayFeedback, float reverbGain) {
    const std::size_t n = dry.frames();
    // The effects are added onto this copy; dry itself stays unchanged.
    Stereo out = dry;

    // Ping-pong delay: the left echo feeds the right one and back; its
    // output also goes into the reverb a little.
    if (delayTime > 0) {
        const auto d = std::max<std::size_t>(1, frameAt(delayTime));
        std::vector<float> bl(d), br(d);
        std::size_t p = 0;
        float damp = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // Both echoes are read before their slots are overwritten. The left line takes the
            // summed send plus the damped right echo, and the right line takes the left echo, so
            // repeats alternate L, R, L… one delay time apart.
            const float el = bl[p], er = br[p];
            damp += 0.35f * (er - damp);
            bl[p] = delaySend.l[i] + delaySend.r[i] + damp * delayFeedback;
            br[p] = el * delayFeedback;
            if (++p == d) p = 0;
            out.l[i] += el * 0.45f;
            out.r[i] += er * 0.45f;
            // This runs before the reverb, which then hears the echoes; only .l is raised, which
            // is enough because the reverb sums both channels.
            reverbSend.l[i] += (el + er) * 0.15f;
        }
    }

    // Reverb: eight damped combs and two all-passes per channel (the right
    // channel's lines a little longer, for width).
    static constexpr std::array<std::size_t, 8> kCombs{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static constexpr std::array<std::size_t, 2> kAllpasses{556, 441};
    for (int ch = 0; ch < 2; ++ch) {
        // The right channel's lines are 23 frames longer, so the two channels' tails differ.
        const std::size_t spread = ch ? 23 : 0;
        std::vector<std::vector<float>> combs, alls;
        for (std::size_t c : kCombs) combs.emplace_back(c + spread, 0.0f);
        for (std::size_t a : kAllpasses) alls.emplace_back(a + spread, 0.0f);
        std::vector<std::size_t> cp(combs.size()), ap(alls.size());
        std::vector<float> store(combs.size());
        std::vector<float>& dst = ch ? out.r : out.l;
        for (std::size_t i = 0; i < n; ++i) {
            // Both send channels are summed to a mono input, scaled down to keep the eight summed
            // combs from getting loud.
            const float in = (reverbSend.l[i] + reverbSend.r[i]) * 0.015f;
            float acc = 0;
            for (std::size_t c = 0; c < combs.size(); ++c) {
                float& cell = combs[c][cp[c]];
                const float y = cell;
                store[c] = y * 0.75f + store[c] * 0.25f;  // damping
                // store low-passes each comb's output before it is fed back at 0.84, so highs die
                // out sooner than lows.
                cell = in + store[c] * 0.84f;
                if (++cp[c] == combs[c].size()) cp[c] = 0;
                acc += y;
            }
            for (std::size_t a = 0; a < alls.size(); ++a) {
                float& cell = alls[a][ap[a]];
                const float buffered = cell;
                const float y = buffered - acc;
                // Each all-pass returns the buffered value minus its input and stores the input
                // plus half the buffered value; the two run in series.
                cell = acc + buffered * 0.5f;
                if (++ap[a] == alls[a].size()) ap[a] = 0;
                acc = y;
            }
            dst[i] += acc * reverbGain;
        }
    }
    return out;
}

std::vector<std::int16_t> master(const Stereo& mix, double fadeIn, double fadeOut) {
    const std::size_t n = mix.frames();
    std::vector<float> l(mix.l), r(mix.r);
    // A gentle limiter on loud peaks, then the level to -1 dBFS.
    float peak = 1e-9f;
    // tanh as a Pade approximant, exact enough for a limiter and much cheaper.
    auto soft = [](float x) {
        // The clamp to ±3 is where this approximant reaches exactly ±1 (3 × 36 / 108), so the
        // output stays within [-1, 1].
        x = std::clamp(x * 0.9f, -3.0f, 3.0f);
        return x * (27.0f + x * x) / (27.0f + 9.0f * x * x);
    };
    for (std::size_t i = 0; i < n; ++i) {
        l[i] = soft(l[i]);
        r[i] = soft(r[i]);
        peak = std::max({peak, std::fabs(l[i]), std::fabs(r[i])});
    }
    // 0.891 ≈ 10^(-1/20), which is -1 dBFS. The peak starts at 1e-9, so silence does not divide by
    // zero.
    const float scale = 0.891f / peak;
    const std::size_t in = frameAt(fadeIn), out = frameAt(fadeOut);
    std::vector<std::int16_t> pcm(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        float g = scale;
        if (i < in) g *= static_cast<float>(i) / static_cast<float>(in);
        // A linear fade over the last out frames: with n = 1000 and out = 100, frame 950 gets half
        // the gain. An in of 0 skips the fade-in.
        if (out > 0 && i + out > n) g *= static_cast<float>(n - i) / static_cast<float>(out);
        // Samples are interleaved, left at even and right at odd indices, clamped and rounded to
        // the 16-bit range.
        pcm[2 * i] = static_cast<std::int16_t>(std::lround(std::clamp(l[i] * g, -1.0f, 1.0f) * 32767.0f));
        pcm[2 * i + 1] = static_cast<std::int16_t>(std::lround(std::clamp(r[i] * g, -1.0f, 1.0f) * 32767.0f));
    }
    assert(pcm.size() == 2 * n);
    return pcm;
}

}  // namespace qb::demo
