// Gated integrated loudness through libebur128; the true peak by our own
// oversampler (true_peak.h), whose longer filter follows hard edges and tones
// near the Nyquist frequency where libebur128's short one falls short.

#include "tonello/analysis/title_analysis.h"
#include "tonello/analysis/true_peak.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qb::analysis {

void measureLoudness(const Pcm& pcm, Analysis& out, const std::atomic<bool>* cancel) {
    const double minusInf = -std::numeric_limits<double>::infinity();
    out.lufs = minusInf;
    out.truePeakDb = minusInf;
    ebur128_state* st = ebur128_init(2, static_cast<unsigned long>(kEngineRate), EBUR128_MODE_I);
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
    ebur128_destroy(&st);
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed))
        return;
    const double peak = truePeak(pcm, cancel);
    if (peak > 0.0)
        out.truePeakDb = 20.0 * std::log10(peak);
}

}  // namespace qb::analysis
