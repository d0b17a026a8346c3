#include "tonello/analysis/true_peak.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace qb::analysis {
namespace {

// 44,100 Hz to 192,000 Hz: 640 values for every 147 frames.
constexpr int kUp = 640;
constexpr int kDown = 147;
static_assert(static_cast<long>(kEngineRate) * kUp == 192000L * kDown);
constexpr int kTaps = 32;
constexpr int kCentre = (kTaps - 1) / 2;  // taps reach kCentre frames back, kAhead ahead
constexpr int kAhead = kTaps - 1 - kCentre;
constexpr double kBeta = 9.0;
// Input frames per block (both channels of a block stay in the first-level cache).
constexpr int kBlock = 2048;

// Four floats in vector lanes (GCC and Clang both have this extension).
typedef float V4 __attribute__((vector_size(16)));
constexpr int kVecs = kTaps / 4;
static_assert(kTaps % 4 == 0);

struct Phase {
    V4 taps[kVecs];
};

// Modified Bessel function of the first kind, order 0 (power series).
double besselI0(double x) {
    double sum = 1.0, term = 1.0;
    const double q = x * x / 4.0;
    for (int k = 1; k < 100 && term > sum * 1e-17; ++k) {
        term *= q / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
}

std::vector<Phase> makeFilter() {
    std::vector<Phase> bank(kUp);
    for (int ph = 0; ph < kUp; ++ph) {
        double taps[kTaps];
        double norm = 0.0;
        for (int i = 0; i < kTaps; ++i) {
            // Distance of tap i from the output's position, in frames.
            const double d = static_cast<double>(i - kCentre) - static_cast<double>(ph) / kUp;
            const double x = std::numbers::pi * d;
            double y = x == 0.0 ? 1.0 : std::sin(x) / x;
            const double w = 2.0 * d / kTaps;
            y *= besselI0(kBeta * std::sqrt(std::max(1.0 - w * w, 0.0)));
            taps[i] = y;
            norm += y;
        }
        for (int i = 0; i < kTaps; ++i)
            bank[static_cast<std::size_t>(ph)].taps[i / 4][i % 4] = static_cast<float>(taps[i] / norm);
    }
    return bank;
}

const std::vector<Phase>& filter() {
    static const std::vector<Phase> bank = makeFilter();
    return bank;
}

inline float dot(const Phase& h, const float* x) {
    V4 sum = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int q = 0; q < kVecs; ++q) {
        V4 v;
        std::memcpy(&v, x + 4 * q, sizeof v);  // x need not be aligned
        sum += h.taps[q] * v;
    }
    return (sum[0] + sum[1]) + (sum[2] + sum[3]);
}

}  // namespace

double truePeak(const Pcm& pcm, const std::atomic<bool>* cancel) {
    const std::int64_t frames = pcm.frames();
    const std::int16_t* s = pcm.samples.data();
    // Too short for the interpolator: the samples themselves.
    if (frames <= kTaps) {
        int m = 0;
        for (std::int64_t i = 0; i < frames * 2; ++i) m = std::max(m, std::abs(static_cast<int>(s[i])));
        return m / 32768.0;
    }
    const std::vector<Phase>& bank = filter();
    // Output k lies at frame n + ph/kUp with n*kUp + ph = k*kDown; it reads
    // frames n - kCentre .. n + kAhead. Frames before 0 are mirrored.
    const std::int64_t lastFrame = frames - kAhead;  // outputs up to, not including, this frame
    std::vector<float> in(static_cast<std::size_t>(kBlock + kTaps));
    float hi = 0.0f, lo = 0.0f;
    for (int ch = 0; ch < 2; ++ch) {
        std::int64_t n = 0;
        int ph = 0;
        for (std::int64_t n0 = 0; n0 < lastFrame; n0 += kBlock) {
            if (cancel != nullptr && (n0 & 0x3FFFF) == 0 && cancel->load(std::memory_order_relaxed))
                return 0.0;
            const std::int64_t end = std::min<std::int64_t>(n0 + kBlock, lastFrame);
            const auto count = static_cast<int>(end - n0) + kTaps - 1;
            for (int j = 0; j < count; ++j) {
                const std::int64_t at = std::abs(n0 - kCentre + j);  // mirror before frame 0
                assert(at < frames);
                in[static_cast<std::size_t>(j)] = static_cast<float>(s[at * 2 + ch]) * (1.0f / 32768.0f);
            }
            assert(n >= n0);
            while (n < end) {
                const float v = dot(bank[static_cast<std::size_t>(ph)], in.data() + (n - n0));
                hi = std::max(hi, v);
                lo = std::min(lo, v);
                ph += kDown;
                if (ph >= kUp) {
                    ph -= kUp;
                    ++n;
                }
            }
        }
    }
    return std::max(hi, -lo);
}

}  // namespace qb::analysis
