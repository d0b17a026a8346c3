/*
 * Measures and reshapes a WaveBuffer's sound. measure finds each channel's largest absolute sample
 * and the first and last frames above the silence threshold. normalise uses those levels to scale
 * quiet channels towards full scale and move the frames from start to stop to the front. measure
 * reads 16-bit sound with 1, 2, 4 or 8 channels in eight lanes, with SSE2 where built in;
 * normalise maps raw 16-bit values through per-channel tables. Other layouts go through sample and
 * setSample.
 */
#include "tagsmith/wave_levels.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qb::tagsmith {

// measure and normalise cast the byte buffer to int16_t, which matches WAV's little-endian samples
// only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "the 16-bit paths read WAV samples in place");

namespace {

// Levels are compared in 16-bit units, toSixteen giving the factor: 256 at 8 bits, 1 at 16, 1/256
// at 24; kFullScale is the peak a raised channel reaches.
constexpr double kFullScale = 32760.0;
constexpr double kLowestPeak = 1.0;       // a channel is raised only above this peak ...
constexpr double kHighestPeak = 20000.0;  // ... and below this one (16-bit units)
// On the 32-bit scale of loud this is 10 << 16 = 655360: a 24-bit value is loud from 2561 up, and
// any nonzero 8-bit value is loud.
constexpr std::int16_t kThreshold = 10;   // silence: absolute values up to this (16-bit units)

// 2^(16 - 8 * bytes): the factor from the stored width to 16-bit units.
double toSixteen(int sampleBytes) { return std::ldexp(1.0, 16 - 8 * sampleBytes); }

// A stored absolute value above the silence threshold, compared on a 32-bit scale.
bool loud(std::int64_t a, int sampleBytes) { return (a << (32 - 8 * sampleBytes)) > (kThreshold << 16); }

// Largest absolute value per channel of 16-bit sound with c channels, c
// dividing 8: eight running lanes, lane j holding channel j % c.
void peaks16(const std::int16_t* s, std::int64_t n, int c, std::vector<std::int64_t>& peaks) {
    // c divides 8, so lane j always meets samples of channel j % c: in stereo, lanes 0, 2, 4 and 6
    // hold the left channel.
    constexpr int kLanes = 8;
    std::int16_t hi[kLanes] = {}, lo[kLanes] = {};
    std::int64_t i = 0;
#if defined(__SSE2__)
    __m128i h0 = _mm_setzero_si128(), h1 = h0, l0 = h0, l1 = h0;
    // Sixteen samples per step in two registers; since 16 is a multiple of 8, each register lane
    // keeps its channel.
    for (; i + 2 * kLanes <= n; i += 2 * kLanes) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + kLanes));
        h0 = _mm_max_epi16(h0, a);
        l0 = _mm_min_epi16(l0, a);
        h1 = _mm_max_epi16(h1, b);
        l1 = _mm_min_epi16(l1, b);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(hi), _mm_max_epi16(h0, h1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lo), _mm_min_epi16(l0, l1));
#endif
    for (; i + kLanes <= n; i += kLanes)
        for (int j = 0; j < kLanes; ++j) {
            hi[j] = std::max(hi[j], s[i + j]);
            lo[j] = std::min(lo[j], s[i + j]);
        }
    for (int j = 0; i + j < n; ++j) {
        hi[j] = std::max(hi[j], s[i + j]);
        lo[j] = std::min(lo[j], s[i + j]);
    }
    for (int j = 0; j < kLanes; ++j) {
        // Widened before negating: lo = -32768 gives 32768, which int16_t cannot hold.
        const std::int64_t a = std::max<std::int64_t>(hi[j], -static_cast<std::int64_t>(lo[j]));
        peaks[static_cast<std::size_t>(j % c)] = std::max(peaks[static_cast<std::size_t>(j % c)], a);
    }
}

bool loud16(std::int16_t v) { return v > kThreshold || v < -kThreshold; }

// Index of the first 16-bit sample above the threshold, n when none.
std::int64_t firstLoud16(const std::int16_t* s, std::int64_t n) {
    std::int64_t i = 0;
#if defined(__SSE2__)
    const __m128i up = _mm_set1_epi16(kThreshold), down = _mm_set1_epi16(static_cast<short>(-kThreshold));
    for (; i + 8 <= n; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        // Breaks at the first block of 8 holding any loud sample; the scalar loop then finds which
        // one.
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi16(a, up), _mm_cmplt_epi16(a, down))) != 0) break;
    }
#endif
    while (i < n && !loud16(s[i])) ++i;
    return i;
}

// Index of the last 16-bit sample above the threshold, -1 when none.
std::int64_t lastLoud16(const std::int16_t* s, std::int64_t n) {
    std::int64_t end = n;  // samples [end, n) are quiet
#if defined(__SSE2__)
    const __m128i up = _mm_set1_epi16(kThreshold), down = _mm_set1_epi16(static_cast<short>(-kThreshold));
    // Steps back in blocks of 8 from the end; the first n % 8 samples are left to the scalar loop.
    for (; end >= 8; end -= 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + end - 8));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi16(a, up), _mm_cmplt_epi16(a, down))) != 0) break;
    }
#endif
    std::int64_t i = end - 1;
    while (i >= 0 && !loud16(s[i])) --i;
    return i;
}

}  // namespace

WaveLevels measure(const WaveBuffer& wave) {
    WaveLevels lv;
    const int c = wave.channels();
    lv.peaks.assign(static_cast<std::size_t>(std::max(c, 0)), 0);
    const std::int64_t n = wave.frameCount();
    if (n == 0) return lv;
    const int b = wave.sampleBytes();
    lv.stopFrame = n - 1;

    // Sample index / c is the frame, so in stereo sample 7 is frame 3.
    if (b == 2 && 8 % c == 0) {
        const auto* s = reinterpret_cast<const std::int16_t*>(wave.data());
        const std::int64_t samples = n * c;
        peaks16(s, samples, c, lv.peaks);
        const std::int64_t first = firstLoud16(s, samples);
        if (first < samples) {
            lv.startFrame = first / c;
            lv.stopFrame = lastLoud16(s, samples) / c;
        }
        return lv;
    }

    bool found = false;
    // Any channel above the threshold marks a frame loud; start is the first such frame, stop the
    // last.
    for (std::int64_t i = 0; i < n; ++i)
        for (int ch = 0; ch < c; ++ch) {
            const std::int64_t a = std::abs(static_cast<std::int64_t>(wave.sample(i, ch)));
            auto& p = lv.peaks[static_cast<std::size_t>(ch)];
            p = std::max(p, a);
            if (loud(a, b)) {
                if (!found) lv.startFrame = i;
                found = true;
                lv.stopFrame = i;
            }
        }
    return lv;
}

double peak16(std::int64_t peak, int sampleBytes) { return static_cast<double>(peak) * toSixteen(sampleBytes); }

// Example: a 16-bit peak of 16380 gives 16380 x 100 / 32760 = 50, shown " 50 %"; a 24-bit peak of
// 4193280 gives the same.
std::string levelText(std::int64_t peak, int sampleBytes) {
    const long long percent = std::llrint(peak16(peak, sampleBytes) * 100.0 / kFullScale);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%3lld %%", percent);
    return buf;
}

void normalise(WaveBuffer& wave, const WaveLevels& levels) {
    const std::int64_t n = wave.frameCount();
    const int c = wave.channels();
    if (n == 0) return;
    assert(levels.peaks.size() == static_cast<std::size_t>(c));
    assert(levels.startFrame >= 0 && levels.startFrame <= levels.stopFrame && levels.stopFrame < n);
    const int b = wave.sampleBytes();
    const std::int64_t start = levels.startFrame;
    const std::int64_t count = levels.stopFrame - levels.startFrame + 1;
    // full is kFullScale in stored units: 32760 at 16 bits, 8386560 at 24 bits, 127.96875 at 8
    // bits.
    const double full = kFullScale / toSixteen(b);
    const std::int64_t maxValue = (std::int64_t{1} << (8 * b - 1)) - 1, minValue = -maxValue - 1;

    // Which channels are raised; the others keep their samples.
    std::vector<bool> raise(static_cast<std::size_t>(c));
    bool any = false;
    for (int ch = 0; ch < c; ++ch) {
        const double p = peak16(levels.peaks[static_cast<std::size_t>(ch)], b);
        // Only peaks strictly between 1 and 20000 are raised, which also keeps scaled from
        // dividing by a zero peak; a peak of 16000 is multiplied by 32760 / 16000 = 2.0475.
        raise[static_cast<std::size_t>(ch)] = p > kLowestPeak && p < kHighestPeak;
        any = any || raise[static_cast<std::size_t>(ch)];
    }
    auto scaled = [&](std::int64_t v, std::int64_t peak) {
        // v = 16000 at peak 16000 gives 32760; results past the stored range are clamped.
        const double x = std::nearbyint(static_cast<double>(v) * full / static_cast<double>(peak));
        return static_cast<std::int32_t>(
            std::clamp<double>(x, static_cast<double>(minValue), static_cast<double>(maxValue)));
    };

    // At 1 or 2 bytes, a table of 256 or 65536 results per channel replaces one multiplication per
    // sample.
    if (b <= 2) {
        // Every stored value has its result in a table per channel; one pass
        // then maps and moves the frames start .. stop to the front.
        const std::int64_t values = maxValue - minValue + 1;
        std::vector<std::int16_t> table(static_cast<std::size_t>(values * c));
        for (int ch = 0; ch < c; ++ch)
            for (std::int64_t v = minValue; v <= maxValue; ++v)
                table[static_cast<std::size_t>(ch * values + v - minValue)] = static_cast<std::int16_t>(
                    raise[static_cast<std::size_t>(ch)] ? scaled(v, levels.peaks[static_cast<std::size_t>(ch)]) : v);
        if (b == 2) {
            auto* s = reinterpret_cast<std::int16_t*>(wave.data());
            // Offsetting by -minValue lets t be indexed by the signed sample: t[-32768] is
            // table[0].
            const std::int16_t* t = table.data() - minValue;
            if (c == 2) {
                const std::int16_t* tr = t + values;
                std::int16_t* from = s + 2 * start;
                if (any) {
                    // Destination index 2k never exceeds source index 2(start + k), so each source
                    // frame is read before it is overwritten.
                    for (std::int64_t k = 0; k < count; ++k) {
                        s[2 * k] = t[from[2 * k]];
                        s[2 * k + 1] = tr[from[2 * k + 1]];
                    }
                } else if (start > 0) {
                    // No channel raised: the frames only move, 4 bytes each; at start 0 they are
                    // already in place.
                    std::memmove(s, from, static_cast<std::size_t>(count) * 4);
                }
            } else {
                for (std::int64_t k = 0; k < count; ++k)
                    for (int ch = 0; ch < c; ++ch) s[k * c + ch] = t[ch * values + s[(start + k) * c + ch]];
            }
        } else {
            for (std::int64_t k = 0; k < count; ++k)
                for (int ch = 0; ch < c; ++ch)
                    wave.setSample(
                        k, ch, table[static_cast<std::size_t>(ch * values + wave.sample(start + k, ch) - minValue)]);
        }
    } else {
        for (std::int64_t k = 0; k < count; ++k)
            for (int ch = 0; ch < c; ++ch) {
                const std::int32_t v = wave.sample(start + k, ch);
                wave.setSample(
                    k, ch,
                    raise[static_cast<std::size_t>(ch)] ? scaled(v, levels.peaks[static_cast<std::size_t>(ch)]) : v);
            }
    }
    wave.setFrameCount(count);
}

std::string zeitstring(std::int64_t frames, int rate) {
    // Example: 132300 frames at 44100 Hz are 30 tenths, " 0:03.0 s"; 7938000 frames are 1800
    // tenths, " 3:00.0 s".
    const long long t = std::llrint(static_cast<double>(frames) * 10.0 / rate);  // tenths, halves to even
    const long long m = t / 600, s = t % 600;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%2lld:%02lld.%lld s", m, s / 10, s % 10);
    return buf;
}

}  // namespace qb::tagsmith
