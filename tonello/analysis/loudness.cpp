// Gated integrated loudness through libebur128; the true peak by our own
// interpolator (true_peak.h), whose longer filter follows hard edges and tones
// near the Nyquist frequency where libebur128's short one falls short.

#include "tonello/analysis/loudness.h"
#include "tonello/analysis/title_analysis.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace qb::analysis {

// Owns the libebur128 state and destroys it once; copying is deleted so the pointer is never freed
// twice.
struct LoudnessMeter::State {
    explicit State(ebur128_state* s) : st(s) {}
    ~State() { ebur128_destroy(&st); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ebur128_state* st;
};

LoudnessMeter::LoudnessMeter(long rate) : peak_(rate) {
    // The meter uses two channels in integrated mode only. A rate of zero or below, or an init
    // that libebur128 refuses, leaves state_ null, and then only the true peak is measured.
    ebur128_state* st = rate > 0 ? ebur128_init(2, static_cast<unsigned long>(rate), EBUR128_MODE_I) : nullptr;
    if (st != nullptr)
        state_ = std::make_unique<State>(st);
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add(const float* stereo, std::int64_t frames) {
    if (frames <= 0)
        return;
    if (state_ != nullptr)
        ebur128_add_frames_float(state_->st, stereo, static_cast<size_t>(frames));
    peak_.add(stereo, frames);
}

double LoudnessMeter::lufs() const {
    double v = -std::numeric_limits<double>::infinity();
    // A missing state, an error from libebur128 or a non-finite result all read as -inf, the same
    // value as sound below the gate.
    if (state_ == nullptr || ebur128_loudness_global(state_->st, &v) != EBUR128_SUCCESS || !std::isfinite(v))
        return -std::numeric_limits<double>::infinity();
    return v;
}

double LoudnessMeter::truePeakDb() const {
    const double p = peak_.peak();
    // A linear peak of 0.5 gives about -6.02 dBTP; a peak of zero gives -inf rather than log10(0).
    return p > 0.0 ? 20.0 * std::log10(p) : -std::numeric_limits<double>::infinity();
}

void measureLoudness(const Pcm& pcm, Analysis& out, const std::atomic<bool>* cancel) {
    // Both values are set to -inf first, so a cancelled measurement reports silence.
    out.lufs = -std::numeric_limits<double>::infinity();
    out.truePeakDb = out.lufs;
    LoudnessMeter meter(kEngineRate);
    constexpr std::int64_t kSlice = 8192;
    std::vector<float> buf(static_cast<std::size_t>(kSlice) * 2);
    const std::int64_t frames = pcm.frames();
    for (std::int64_t at = 0; at < frames; at += kSlice) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed))
            return;
        const std::int64_t n = std::min(kSlice, frames - at);
        for (std::int64_t i = 0; i < 2 * n; ++i)
            buf[static_cast<std::size_t>(i)] = static_cast<float>(pcm.samples[static_cast<std::size_t>(2 * at + i)]) * (1.0f / 32768.0f);
        meter.add(buf.data(), n);
    }
    out.lufs = meter.lufs();
    out.truePeakDb = meter.truePeakDb();
}

}  // namespace qb::analysis
