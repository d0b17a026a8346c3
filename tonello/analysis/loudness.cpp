// Loudness and true peak through libebur128 (gated integrated loudness,
// true peak by its polyphase oversampler).

#include "tonello/analysis/title_analysis.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qb::analysis {

void measureLoudness(const Pcm& pcm, Analysis& out, const std::atomic<bool>* cancel) {
    const double minusInf = -std::numeric_limits<double>::infinity();
    out.lufs = minusInf;
    out.truePeakDb = minusInf;
    ebur128_state* st = ebur128_init(2, static_cast<unsigned long>(kEngineRate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    if (st == nullptr)
        return;
    // In slices, so that the library's own buffers stay small.
    constexpr std::int64_t kSlice = 1 << 16;
    const std::int64_t frames = pcm.frames();
    for (std::int64_t at = 0; at < frames; at += kSlice) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed))
            break;
        const std::int64_t n = std::min(kSlice, frames - at);
        ebur128_add_frames_short(st, pcm.samples.data() + at * 2, static_cast<size_t>(n));
    }
    double lufs = minusInf;
    if (ebur128_loudness_global(st, &lufs) == EBUR128_SUCCESS && std::isfinite(lufs))
        out.lufs = lufs;
    double peak = 0.0;
    for (unsigned ch = 0; ch < 2; ++ch) {
        double p = 0.0;
        if (ebur128_true_peak(st, ch, &p) == EBUR128_SUCCESS)
            peak = std::max(peak, p);
    }
    if (peak > 0.0)
        out.truePeakDb = 20.0 * std::log10(peak);
    ebur128_destroy(&st);
}

}  // namespace qb::analysis
