// Four decks play through a private sound server while the background
// analysis works through a library: every deck is heard in every moment of
// the recording of the sink (no underrun of the output, no page the deck's
// decoder failed to deliver in time).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/audio_engine.h"
#include "platform/audio/sdl_output.h"
#include "platform/audio/testing/pulse_server.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/testing/temp_home.h"
#include "tonello/analysis/background_analyser.h"
#include "tonello/library/list_file.h"
#include "tonello/library/list_file_names.h"
#include "tonello/player/tests/tonello_process.h"

namespace qb::tonello::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr double kDeckHz[] = {300, 500, 700, 900};
constexpr double kDeckAmp = 0.1;
constexpr double kListenSeconds = 8.0;

// Sets an environment variable for this process while it lives.
class EnvOverride {
public:
    EnvOverride(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~EnvOverride() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// A library of `count` one-minute titles (one file under many names, so the
// disk holds it once while the analysis measures each name).
std::string writeLibrary(const std::string& root, int count) {
    const std::string music = root + "/Musik";
    fs::create_directories(music);
    const std::string first = music + "/Titel0.wav";
    const audiotest::Signal song = audiotest::makeSignal(kRate, 2, 60 * kRate, [](std::int64_t i, int ch) {
        const double t = static_cast<double>(i) / kRate;
        const double beat = std::exp(-12.0 * std::fmod(t, 0.5));
        return static_cast<float>(0.3 * beat * std::sin(2 * std::numbers::pi * (ch ? 110.0 : 165.0) * t));
    });
    if (!audiotest::writeWav(first, song)) return {};
    const std::string list = root + "/" + listFileName("Party");
    if (!createEmptyListFile(list)) return {};
    for (int k = 0; k < count; ++k) {
        TitleRecord r;
        r.Interpret = "Band";
        r.Titel = "Titel " + std::to_string(k);
        r.Pfad = music + "/Titel" + std::to_string(k) + ".wav";
        std::error_code ec;
        if (k > 0) fs::create_hard_link(first, r.Pfad, ec);
        if (ec || !appendTitleRecord(list, r)) return {};
    }
    return list;
}

TEST(TonelloHeard, FourDecksPlayWithoutAGapWhileTheLibraryIsAnalysed) {
    if (!audiotest::havePulse()) GTEST_SKIP() << "pulseaudio and parec are not installed";
    const std::string root = qb::testing::makeTempDir("vier");
    audiotest::PulseServer pulse(qb::testing::makeTempDir("pv"), {{"qb_decks", "QbDecks"}});
    ASSERT_TRUE(pulse.up()) << "the sound server did not come up";
    // SDL in this process plays to the private server. The server keeps
    // 250 ms of the output ahead (the program's own output keeps less): a
    // test machine busy with other tests stalls every thread for tens of
    // milliseconds at times, which is no fault of the analysis, while an
    // analysis that takes the decks' threads' time or holds them up stalls
    // them for as long as it measures a title (a second or more).
    const QProcessEnvironment penv = pulse.env();
    const EnvOverride server("PULSE_SERVER", penv.value("PULSE_SERVER").toStdString());
    const EnvOverride runtime("PULSE_RUNTIME_PATH", penv.value("PULSE_RUNTIME_PATH").toStdString());
    const EnvOverride state("PULSE_STATE_PATH", penv.value("PULSE_STATE_PATH").toStdString());
    const EnvOverride driver("SDL_AUDIODRIVER", "pulseaudio");
    const EnvOverride latency("PULSE_LATENCY_MSEC", "250");

    // The analysis of an hour of music, far more than it can measure while
    // the decks are heard.
    const std::string list = writeLibrary(root, 60);
    ASSERT_FALSE(list.empty());
    analysis::BackgroundAnalyser analyser(root + "/Analyse.txt");
    analyser.analyseLists({list});
    // The analysis counts its titles at idle priority: other tests beside
    // this one may keep it waiting.
    ASSERT_TRUE(spinUntil([&] { return analyser.progress().busy && analyser.progress().total == 60; }, 60000))
        << "the analysis did not start";

    // Four decks, each a tone of its own, all playing.
    AudioEngine engine(std::make_unique<SdlOutput>());
    ASSERT_TRUE(engine.init(-1, kRate)) << "no output through the sound server";
    std::vector<StreamHandle> decks;
    for (std::size_t d = 0; d < std::size(kDeckHz); ++d) {
        const std::string path = root + "/Deck" + std::to_string(d + 1) + ".wav";
        ASSERT_TRUE(audiotest::writeWav(path, audiotest::sine(kDeckHz[d], kDeckAmp, kListenSeconds + 10)));
        decks.push_back(engine.createStream(path));
        ASSERT_NE(decks.back(), 0u);
    }
    audiotest::MonitorRecorder recorder("qb_decks", penv);
    ASSERT_TRUE(recorder.started());
    const std::uint64_t doneBefore = analyser.progress().done;
    for (StreamHandle h : decks) ASSERT_TRUE(engine.play(h));

    // Listen until all four have sounded together for kListenSeconds.
    const auto together = [&](const std::vector<double>& mono, std::int64_t from, std::int64_t n) {
        return std::all_of(std::begin(kDeckHz), std::end(kDeckHz),
                           [&](double hz) { return toneAmplitude(mono, from, n, hz) > kDeckAmp / 2; });
    };
    const std::int64_t window = kRate / 50;  // 20 ms, every 10 ms
    const std::int64_t hop = window / 2;
    std::vector<double> mono;
    std::int64_t start = -1;
    spinUntil(
        [&] {
            recorder.read();
            mono.resize(static_cast<std::size_t>(recorder.frames()));
            for (std::size_t i = 0; i < mono.size(); ++i)
                mono[i] = (recorder.samples[2 * i] + recorder.samples[2 * i + 1]) / 65536.0;
            for (std::int64_t at = 0; start < 0 && at + window <= recorder.frames(); at += hop)
                if (together(mono, at, window)) start = at;
            return start >= 0 && recorder.frames() >= start + static_cast<std::int64_t>(kListenSeconds * kRate);
        },
        static_cast<int>(kListenSeconds * 1000) + 20000);
    const analysis::BackgroundAnalyser::Progress after = analyser.progress();
    ASSERT_GE(start, 0) << "the four decks are heard together";
    ASSERT_GE(recorder.frames(), start + static_cast<std::int64_t>(kListenSeconds * kRate));
    // Every 20 ms of those seconds holds all four tones.
    std::vector<std::string> gaps;
    for (std::int64_t at = start; at + window <= start + static_cast<std::int64_t>(kListenSeconds * kRate); at += hop) {
        if (together(mono, at, window)) continue;
        std::string gap = std::to_string(static_cast<double>(at - start) / kRate) + " s:";
        for (double hz : kDeckHz) gap += " " + std::to_string(toneAmplitude(mono, at, window, hz));
        gaps.push_back(gap);
    }
    std::string shown;
    for (std::size_t i = 0; i < gaps.size() && i < 8; ++i) shown += "\n  " + gaps[i];
    EXPECT_TRUE(gaps.empty()) << gaps.size() << " windows of 20 ms miss a deck (its tone's amplitude of "
                              << kDeckAmp << "):" << shown;
    // The analysis worked on all along (its job is far from done).
    std::printf("titles measured while the decks played: %llu\n",
                static_cast<unsigned long long>(after.done - doneBefore));
    EXPECT_TRUE(after.busy) << "the analysis ran out of work before the decks were heard";
    EXPECT_LT(after.done, after.total);
}

}  // namespace
}  // namespace qb::tonello::testing
