// The library's analysis in the background: every title once, an undecodable
// one marked, a restart going on from the log, and the progress text.

#include "tonello/analysis/background_analyser.h"
#include "tonello/analysis/testing/drum_pattern.h"
#include "tonello/library/list_file.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/testing/temp_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace qb::analysis {
namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool writeDrums(const std::string& path, double bpm, double seconds) {
    testing::DrumPattern p;
    p.bpm = bpm;
    p.seconds = seconds;
    const Pcm pcm = testing::makeDrums(p);
    audiotest::Signal s;
    s.samples.reserve(pcm.samples.size());
    for (std::int16_t v : pcm.samples) s.samples.push_back(static_cast<float>(v) / 32768.0f);
    return audiotest::writeWav(path, s);
}

void addTitle(const std::string& list, const std::string& path) {
    TitleRecord r;
    r.Titel = "t";
    r.Pfad = path;
    ASSERT_TRUE(appendTitleRecord(list, r));
}

// Up to two minutes: the analysis runs at idle priority, and other tests
// beside this one can keep it waiting.
bool waitDone(const BackgroundAnalyser& a, std::uint64_t total) {
    for (int i = 0; i < 2400; ++i) {
        const auto p = a.progress();
        if (!p.busy && p.total == total && p.done == total)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(BackgroundAnalyser, MeasuresEachTitleOnceMarksTheUndecodableAndGoesOnAfterARestart) {
    const std::string dir = qb::testing::makeTempDir("lib");
    const std::string a = dir + "/a.wav", b = dir + "/b.wav", bad = dir + "/kaputt.mp3";
    ASSERT_TRUE(writeDrums(a, 120, 12));
    ASSERT_TRUE(writeDrums(b, 90, 12));
    ASSERT_TRUE(audiotest::writeBytes(bad, std::vector<unsigned char>(3000, 0x41)));
    const std::string list1 = dir + "/Pop.lst", list2 = dir + "/Charts.lst";
    ASSERT_TRUE(createEmptyListFile(list1));
    ASSERT_TRUE(createEmptyListFile(list2));
    addTitle(list1, a);
    addTitle(list1, bad);
    addTitle(list1, dir + "/fehlt.mp3");  // listed, but gone from the disk
    addTitle(list2, a);                   // the same title on two pages: measured once
    const std::string log = dir + "/Analyse.txt";
    {
        BackgroundAnalyser an(log);
        an.analyseLists({list1, list2});
        ASSERT_TRUE(waitDone(an, 3));
        const auto ra = an.store().findCurrent(a);
        ASSERT_TRUE(ra);
        EXPECT_NEAR(ra->values.bpm, 120.0, 0.5);
        const auto rb = an.store().findCurrent(bad);
        ASSERT_TRUE(rb);
        EXPECT_FALSE(rb->readable);
    }
    const std::string before = readText(log);
    EXPECT_EQ(std::count(before.begin(), before.end(), '\n'), 2);
    // A restart with a title more: only that one is measured.
    addTitle(list2, b);
    BackgroundAnalyser an(log);
    an.analyseLists({list1, list2});
    ASSERT_TRUE(waitDone(an, 4));
    const std::string after = readText(log);
    ASSERT_EQ(after.substr(0, before.size()), before);
    AnalysisRecord rec;
    ASSERT_TRUE(parseRecord(after.substr(before.size(), after.size() - before.size() - 1), rec));
    EXPECT_EQ(rec.path, b);
    EXPECT_NEAR(rec.values.bpm, 90.0, 0.5);
}

TEST(BackgroundAnalyser, ProgressTextGroupsThousands) {
    struct Case { std::uint64_t done, total; const char* text; };
    for (const Case c : {Case{0, 0, "Analyse: 0 von 0"}, Case{999, 1000, "Analyse: 999 von 1.000"},
                         Case{1234, 54500, "Analyse: 1.234 von 54.500"},
                         Case{1234567, 12345678, "Analyse: 1.234.567 von 12.345.678"}})
        EXPECT_EQ(progressText(c.done, c.total), c.text);
}

}  // namespace
}  // namespace qb::analysis
