#include "tonello/analysis/true_peak.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <numbers>
#include <numeric>

namespace qb::analysis {
namespace {

constexpr long kTargetRate = 192000;
constexpr int kTaps = 32;
constexpr int kCentre = (kTaps - 1) / 2;  // taps reach kCentre frames back, kAhead ahead
constexpr int kAhead = kTaps - 1 - kCentre;
constexpr double kBeta = 9.0;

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

// One phase applied to both channels at once (its taps loaded once).
inline void dot2(const Phase& h, const float* a, const float* b, float& outA, float& outB) {
    V4 sa = {0.0f, 0.0f, 0.0f, 0.0f};
    V4 sb = sa;
    for (int q = 0; q < kVecs; ++q) {
        V4 va, vb;
        std::memcpy(&va, a + 4 * q, sizeof va);  // a and b need not be aligned
        std::memcpy(&vb, b + 4 * q, sizeof vb);
        sa += h.taps[q] * va;
        sb += h.taps[q] * vb;
    }
    outA = (sa[0] + sa[1]) + (sa[2] + sa[3]);
    outB = (sb[0] + sb[1]) + (sb[2] + sb[3]);
}

}  // namespace

// up phases; each output advances `down` phases (up/down = 192 kHz / rate).
struct TruePeakMeter::Bank {
    int up = 1;
    int down = 1;
    std::vector<Phase> phases;
};

namespace {

std::shared_ptr<const TruePeakMeter::Bank> makeBank(long rate) {
    auto b = std::make_shared<TruePeakMeter::Bank>();
    const long g = std::gcd(kTargetRate, rate);
    b->up = static_cast<int>(kTargetRate / g);
    b->down = static_cast<int>(rate / g);
    b->phases.resize(static_cast<std::size_t>(b->up));
    for (int ph = 0; ph < b->up; ++ph) {
        double taps[kTaps];
        double norm = 0.0;
        for (int i = 0; i < kTaps; ++i) {
            // Distance of tap i from the output's position, in frames.
            const double d = static_cast<double>(i - kCentre) - static_cast<double>(ph) / b->up;
            const double x = std::numbers::pi * d;
            double y = x == 0.0 ? 1.0 : std::sin(x) / x;
            const double w = 2.0 * d / kTaps;
            y *= besselI0(kBeta * std::sqrt(std::max(1.0 - w * w, 0.0)));
            taps[i] = y;
            norm += y;
        }
        for (int i = 0; i < kTaps; ++i)
            b->phases[static_cast<std::size_t>(ph)].taps[i / 4][i % 4] = static_cast<float>(taps[i] / norm);
    }
    return b;
}

// Banks are made once per rate (a few rates in any library) and shared.
std::shared_ptr<const TruePeakMeter::Bank> bankFor(long rate) {
    static std::mutex mutex;
    static std::map<long, std::shared_ptr<const TruePeakMeter::Bank>> banks;
    std::lock_guard lock(mutex);
    auto& b = banks[rate];
    if (!b) b = makeBank(rate);
    return b;
}

}  // namespace

TruePeakMeter::TruePeakMeter(long rate) {
    // Up to 4,096 phases (rates like 44.1 kHz, 48 kHz and their halves and doubles).
    if (rate > 0 && rate < kTargetRate && kTargetRate / std::gcd(kTargetRate, rate) <= 4096)
        bank_ = bankFor(rate);
}

TruePeakMeter::~TruePeakMeter() = default;

void TruePeakMeter::add(const float* stereo, std::int64_t frames) {
    if (frames <= 0) return;
    for (int c = 0; c < 2; ++c) {
        std::vector<float>& v = in_[c];
        const std::size_t at = v.size();
        v.resize(at + static_cast<std::size_t>(frames));
        for (std::int64_t i = 0; i < frames; ++i) {
            const float x = stereo[2 * i + c];
            v[at + static_cast<std::size_t>(i)] = x;
            hi_ = std::max(hi_, x);  // the sample peak, for sound too short or too fast to interpolate
            lo_ = std::min(lo_, x);
        }
    }
    received_ += frames;
    if (!bank_) {
        in_[0].clear();
        in_[1].clear();
        return;
    }
    if (!started_) {
        if (received_ <= kCentre) return;
        // Frames -kCentre .. -1 are frames kCentre .. 1.
        for (auto& v : in_) {
            std::vector<float> mirrored(kCentre);
            for (int k = 1; k <= kCentre; ++k) mirrored[static_cast<std::size_t>(kCentre - k)] = v[static_cast<std::size_t>(k)];
            v.insert(v.begin(), mirrored.begin(), mirrored.end());
        }
        base_ = -kCentre;
        started_ = true;
    }
    run(received_ - kAhead);
}

void TruePeakMeter::run(std::int64_t end) {
    const Bank& b = *bank_;
    std::int64_t n = next_;
    int ph = phase_;
    float hi = hi_, lo = lo_;
    const float* left = in_[0].data();
    const float* right = in_[1].data();
    assert(in_[0].size() == in_[1].size());
    while (n < end) {
        assert(n - kCentre >= base_ && n + kAhead < base_ + static_cast<std::int64_t>(in_[0].size()));
        float l, r;
        const std::int64_t first = n - kCentre - base_;  // the first tap's frame in in_
        dot2(b.phases[static_cast<std::size_t>(ph)], left + first, right + first, l, r);
        hi = std::max(hi, std::max(l, r));
        lo = std::min(lo, std::min(l, r));
        ph += b.down;
        while (ph >= b.up) {
            ph -= b.up;
            ++n;
        }
    }
    hi_ = hi;
    lo_ = lo;
    next_ = n;
    phase_ = ph;
    // Keep what the next outputs read.
    const std::int64_t keepFrom = next_ - kCentre;
    if (keepFrom > base_) {
        for (auto& v : in_) v.erase(v.begin(), v.begin() + (keepFrom - base_));
        base_ = keepFrom;
    }
}

double TruePeakMeter::peak() const { return std::max(hi_, -lo_); }

}  // namespace qb::analysis
