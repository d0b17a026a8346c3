// Tempo of generated drum patterns: the tempo itself, never its half or
// double, straight and swung, with and without a quiet intro.

#include "tonello/analysis/title_analysis.h"
#include "tonello/analysis/testing/drum_pattern.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/testing/temp_home.h"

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

// A file is measured at its own rate, and the beat is read in seconds, not
// in frames: the frames of a 120 BPM pattern written as a file of another
// rate play at 120 * rate / 44100 BPM.
TEST(Tempo, FileAtAnotherRateGivesTheTempoItPlaysAt) {
    analysis::testing::DrumPattern p;
    p.bpm = 120.0;
    p.seconds = 30.0;
    const Pcm pcm = analysis::testing::makeDrums(p);
    const std::string dir = qb::testing::makeTempDir("tempo");
    for (const int rate : {48000, 32000}) {
        SCOPED_TRACE(rate);
        audiotest::Signal s;
        s.rate = rate;
        s.samples.reserve(pcm.samples.size());
        for (std::int16_t v : pcm.samples) s.samples.push_back(static_cast<float>(v) / 32768.0f);
        const std::string path = dir + "/drums" + std::to_string(rate) + ".wav";
        ASSERT_TRUE(audiotest::writeWav(path, s));
        Analysis a;
        ASSERT_TRUE(analyseFile(path, a));
        EXPECT_NEAR(a.bpm, 120.0 * rate / 44100.0, 0.5);
    }
}

}  // namespace
}  // namespace qb::analysis
