// The gain rule of equal loudness: target minus measured loudness, cut where
// the true peak would pass -1 dBTP, none without an analysis.

#include "tonello/analysis/level_gain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qb::analysis {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Builds a readable or unreadable record with a fixed path and a tempo of 120; only loudness, true
// peak and readability vary between cases.
std::optional<AnalysisRecord> measured(double lufs, double tp, bool readable = true) {
    AnalysisRecord r;
    r.path = "/m/t.mp3";
    r.readable = readable;
    r.values = {lufs, tp, 120.0};
    return r;
}

TEST(LevelGain, TargetMinusLoudnessCutAtTheTruePeakCeiling) {
    // A gain of nullopt means no gain is expected for that record.
    struct Case { const char* what; std::optional<AnalysisRecord> rec; double target; std::optional<double> gain; };
    // Worked case "raise cut by the peak": -14 minus -20 asks for +6 dB, but -4 + 6 = +2 would
    // pass the -1 dBTP ceiling, so the gain is cut to -1 - (-4) = 3.
    const Case cases[] = {
        {"loud current title, lowered", measured(-6.0, -0.1, true), -14, -8.0},
        {"quiet old title, raised", measured(-20.0, -8.0, true), -14, 6.0},
        {"raise cut by the peak", measured(-20.0, -4.0, true), -14, 3.0},
        {"peak already above the ceiling: lowered to it", measured(-14.0, 0.5, true), -14, -1.5},
        {"at the target", measured(-23.0, -10.0, true), -23, 0.0},
        {"loud target", measured(-12.0, -3.0, true), -8, 2.0},
        {"no analysis yet", std::nullopt, -14, std::nullopt},
        {"undecodable", measured(0, 0, false), -14, std::nullopt},
        {"silent title", measured(-kInf, -kInf, true), -14, std::nullopt},
        {"no peak known", measured(-20.0, -kInf, true), -14, 6.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<double> g = levelGainDb(c.rec, c.target);
        // Presence is compared first, so an unexpected missing or present gain fails here before
        // any value is read.
        ASSERT_EQ(g.has_value(), c.gain.has_value());
        if (g) {
            EXPECT_NEAR(*g, *c.gain, 1e-9);
            // The ceiling check needs a finite peak; with -inf the sum proves nothing.
            if (std::isfinite(c.rec->values.truePeakDb)) {
                EXPECT_LE(c.rec->values.truePeakDb + *g, kPeakCeilingDb + 1e-9);
            }
        }
    }
    // 6.0206 dB is 20·log10(2), so the linear factor is 2.
    EXPECT_NEAR(linearGain(6.0206), 2.0f, 1e-4);
    // Targets are held within -23..-8: -30 rises to -23, 0 falls to -8.
    EXPECT_EQ(clampTarget(-30), -23);
    EXPECT_EQ(clampTarget(0), -8);
    EXPECT_EQ(clampTarget(-14), -14);
}

}  // namespace
}  // namespace qb::analysis
