#pragma once
// A small synthesiser for the demo titles: a few instruments (pad, plucked
// string, bell, electric piano, bass, drums from noise bursts) written into a
// stereo buffer, a delay and a reverb, and the master stage to 16-bit PCM.
// Everything is deterministic: the same calls give the same samples.

#include <cstdint>
#include <vector>

namespace qb::demo {

inline constexpr int kRate = 44100;

// The gains of a place in the stereo field (equal power).
struct Pan {
    float l = 0.70710678f, r = 0.70710678f;
    static Pan at(float pan);  // -1 left .. +1 right
};

// Two channels of float samples at kRate, full scale +-1.
struct Stereo {
    std::vector<float> l, r;
    explicit Stereo(std::size_t frames = 0) : l(frames), r(frames) {}
    std::size_t frames() const { return l.size(); }
    // Adds v at frame i, placed by pan; beyond the end: nothing.
    void add(std::size_t i, float v, Pan pan) {
        if (i >= l.size()) return;
        l[i] += v * pan.l;
        r[i] += v * pan.r;
    }
    // Adds other * gain, frame by frame (as far as both reach).
    void mix(const Stereo& other, float gain);
};

double noteHz(double midi);

// A small xorshift generator, so that noise and choices repeat exactly.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : s_(seed ? seed : 0x9E3779B9u) {}
    std::uint32_t next();
    float noise();     // -1..1
    int below(int n);  // 0..n-1
private:
    std::uint32_t s_;
};

// The instruments; times in seconds from the start of the buffer.
struct Synth {
    Stereo dry, reverbSend, delaySend;
    Rng rng{12345};

    explicit Synth(double seconds);

    // Held chord of detuned saw voices through a low-pass, slow attack and release.
    void pad(const std::vector<int>& notes, double start, double dur, float gain, float cutoffHz, float reverb);
    // A plucked string (Karplus-Strong), ringing out over about `ring` seconds.
    void pluck(int note, double start, float gain, float pan, double ring, float delay, float reverb);
    // A two-operator FM tone: ratio 1 gives an electric piano, 3.5 a bell.
    void fm(int note, double start, double dur, float gain, float pan, double ratio, double index, double decay,
            float delay, float reverb);
    // A round bass: a soft saw through a low-pass whose opening decays.
    void bass(int note, double start, double dur, float gain, float brightness);
    void kick(double start, float gain);
    void snare(double start, float gain, float reverb);
    void clap(double start, float gain, float reverb);
    void hat(double start, float gain, bool open, float pan);
    void shaker(double start, float gain, float pan);

    // Delay (ping-pong, `time` seconds) and reverb applied; the final mix.
    Stereo finish(double delayTime, float delayFeedback, float reverbGain);
};

// Scales the mix to a peak of -1 dBFS (a gentle limiter first) and writes
// interleaved 16-bit little-endian stereo frames, with fades of `fadeIn`
// and `fadeOut` seconds at the ends.
std::vector<std::int16_t> master(const Stereo& mix, double fadeIn, double fadeOut);

}  // namespace qb::demo
