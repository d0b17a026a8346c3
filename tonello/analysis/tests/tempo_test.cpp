// Tempo of generated drum patterns: the tempo itself, never its half or
// double, straight and swung, with and without a quiet intro.

#include "tonello/analysis/title_analysis.h"
#include "tonello/analysis/testing/drum_pattern.h"

#include <gtest/gtest.h>

namespace qb::analysis {
namespace {

TEST(Tempo, DrumPatternsGiveTheirTempo) {
    struct Case { double bpm; double swing; double intro; };
    const Case cases[] = {
        {70, 0.5, 0}, {90, 0.5, 0}, {120, 0.5, 0}, {128, 0.5, 0}, {140, 0.5, 0}, {174, 0.5, 0},
        {70, 0.62, 8}, {90, 0.62, 8}, {120, 0.62, 8}, {128, 0.62, 8}, {140, 0.62, 8}, {174, 0.62, 8},
    };
    unsigned seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bpm << " BPM, swing " << c.swing << ", intro " << c.intro << " s");
        analysis::testing::DrumPattern p;
        p.bpm = c.bpm;
        p.swing = c.swing;
        p.introSeconds = c.intro;
        p.seconds = 30.0;
        p.seed = seed++;
        EXPECT_NEAR(measureTempo(analysis::testing::makeDrums(p)), c.bpm, 0.5);
    }
}

}  // namespace
}  // namespace qb::analysis
