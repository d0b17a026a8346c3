// Loudness and true peak of signals whose values are known from BS.1770 and
// EBU Tech 3341 (a 1 kHz stereo sine at L dBFS reads L LUFS), and the shell
// command around the analysis.

#include "tonello/analysis/title_analysis.h"
#include "tonello/analysis/true_peak.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/testing/temp_home.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace qb::analysis {
namespace {

Pcm toPcm(const audiotest::Signal& s) {
    Pcm pcm;
    pcm.samples.reserve(s.samples.size());
    for (float x : s.samples)
        pcm.samples.push_back(static_cast<std::int16_t>(std::lround(x * 32767.0f)));
    return pcm;
}

TEST(Loudness, SineAtKnownLevelReadsThatLevel) {
    struct Case { double dbfs; };
    for (const Case c : {Case{-30.0}, Case{-23.0}, Case{-14.0}, Case{-6.0}}) {
        SCOPED_TRACE(c.dbfs);
        const double amp = std::pow(10.0, c.dbfs / 20.0);
        Analysis a;
        measureLoudness(toPcm(audiotest::sine(1000.0, amp, 10.0)), a);
        EXPECT_NEAR(a.lufs, c.dbfs, 0.1);
        EXPECT_NEAR(a.truePeakDb, c.dbfs, 0.2);
    }
}

// Steady tones whose samples all miss the wave's crest, so the true peak
// (the amplitude) lies between samples, up to 3 dB above the sample peak.
// Faded in over a second: a tone that starts at once is no longer a pure tone,
// and its band-limited wave rings above the amplitude at the start.
TEST(Loudness, TruePeakSeesThePeakBetweenSamples) {
    struct Case {
        double cyclesPerFrame;  // fraction of the rate
        double phaseDeg;        // of the first frame
        double samplePeakDb;    // below the amplitude
    };
    const double amp = 0.5;
    for (const Case c : {Case{0.25, 45.0, 3.01},     // 11,025 Hz: every sample at 0.707 of the crest
                         Case{0.375, 67.5, 0.69},    // 16,538 Hz: crests midway between two samples
                         Case{5.0 / 12.0, 75.0, 0.30},  // 18,375 Hz: likewise, nearer the Nyquist frequency
                         Case{0.1, 72.0, 0.44}}) {
        SCOPED_TRACE(c.cyclesPerFrame);
        const auto s = audiotest::makeSignal(44100, 2, 44100 * 5, [&](std::int64_t i, int) {
            const double fade = std::min(1.0, static_cast<double>(i) / 44100.0);
            const double phase = 2.0 * std::numbers::pi * c.cyclesPerFrame * static_cast<double>(i) + c.phaseDeg * std::numbers::pi / 180.0;
            return static_cast<float>(fade * amp * std::sin(phase));
        });
        const Pcm pcm = toPcm(s);
        int samplePeak = 0;
        for (std::int16_t v : pcm.samples) samplePeak = std::max(samplePeak, std::abs(static_cast<int>(v)));
        ASSERT_NEAR(20.0 * std::log10(samplePeak / 32767.0 / amp), -c.samplePeakDb, 0.05);
        Analysis a;
        measureLoudness(pcm, a);
        EXPECT_NEAR(a.truePeakDb, 20.0 * std::log10(amp), 0.1);
    }
}

TEST(Loudness, SilenceHasNoLoudnessAndNoPeak) {
    Pcm pcm;
    pcm.samples.assign(44100 * 2 * 5, 0);
    Analysis a;
    measureLoudness(pcm, a);
    EXPECT_TRUE(std::isinf(a.lufs) && a.lufs < 0);
    EXPECT_TRUE(std::isinf(a.truePeakDb) && a.truePeakDb < 0);
}

// The decoder hands the sound on in pieces of any size; the true peak does
// not depend on where they are cut, also when the first pieces are shorter
// than the interpolator's reach back (the mirrored start waits for them).
TEST(Loudness, TruePeakIsTheSameHoweverTheSoundIsCut) {
    std::vector<float> stereo;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.2;
        const double tone = 0.6 * std::sin(2.0 * std::numbers::pi * 0.43 * i + 1.0);
        stereo.push_back(static_cast<float>(tone + noise));
        stereo.push_back(static_cast<float>(0.5 * tone - noise));
    }
    const auto frames = static_cast<std::int64_t>(stereo.size() / 2);
    for (const long rate : {44100L, 48000L}) {
        SCOPED_TRACE(rate);
        TruePeakMeter whole(rate);
        whole.add(stereo.data(), frames);
        EXPECT_GT(whole.peak(), 0.6);
        for (const std::int64_t piece : {std::int64_t{1}, std::int64_t{7}, std::int64_t{16}, std::int64_t{1000}}) {
            SCOPED_TRACE(piece);
            TruePeakMeter cut(rate);
            for (std::int64_t at = 0; at < frames; at += piece)
                cut.add(stereo.data() + 2 * at, std::min(piece, frames - at));
            EXPECT_EQ(cut.peak(), whole.peak());
        }
    }
}

// A file is measured at its own rate: a tone above 22.05 kHz in a 48 kHz file
// is part of it (converted to the engine's 44.1 kHz it would be gone), and a
// 1 kHz tone reads its level at any rate.
TEST(Loudness, FileIsMeasuredAtItsOwnRate) {
    const std::string dir = qb::testing::makeTempDir("rate");
    struct Case { const char* name; int rate; double hz; double lufs; };
    for (const Case c : {Case{"ton23k_48k.wav", 48000, 23000.0, NAN}, Case{"ton1k_48k.wav", 48000, 1000.0, -6.02},
                         Case{"ton1k_32k.wav", 32000, 1000.0, -6.02}}) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        ASSERT_TRUE(audiotest::writeWav(path, audiotest::makeSignal(c.rate, 2, c.rate * 5, [&](std::int64_t i, int) {
            return static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * c.hz * static_cast<double>(i) / c.rate));
        })));
        Analysis a;
        ASSERT_TRUE(analyseFile(path, a));
        EXPECT_NEAR(a.truePeakDb, -6.02, 0.2);
        if (!std::isnan(c.lufs))
            EXPECT_NEAR(a.lufs, c.lufs, 0.1);
        else
            EXPECT_TRUE(std::isfinite(a.lufs));
    }
}

std::string run(const std::string& args, int& status) {
    std::string out;
    FILE* p = ::popen((std::string(QB_ANALYSE_TOOL) + " " + args).c_str(), "r");
    if (p == nullptr)
        return out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p) != nullptr)
        out += buf;
    const int rc = ::pclose(p);
    status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

TEST(AnalyseCommand, OneLinePerFileAndUnreadableMarked) {
    const std::string dir = qb::testing::makeTempDir("analyse");
    const std::string wav = dir + "/ton.wav";
    const std::string bad = dir + "/kaputt.mp3";
    ASSERT_TRUE(audiotest::writeWav(wav, audiotest::sine(1000.0, std::pow(10.0, -20.0 / 20.0), 10.0)));
    ASSERT_TRUE(audiotest::writeBytes(bad, std::vector<unsigned char>(4000, 0x41)));
    int status = 0;
    const std::string out = run("'" + wav + "' '" + bad + "'", status);
    EXPECT_EQ(status, 1);
    std::istringstream lines(out);
    std::string first, second, extra;
    ASSERT_TRUE(std::getline(lines, first));
    ASSERT_TRUE(std::getline(lines, second));
    EXPECT_FALSE(std::getline(lines, extra));
    double lufs = 0, tp = 0, bpm = -1;
    ASSERT_EQ(first.rfind(wav + "\t", 0), 0u) << first;
    ASSERT_EQ(std::sscanf(first.c_str() + wav.size() + 1, "%lf\t%lf\t%lf", &lufs, &tp, &bpm), 3) << first;
    EXPECT_NEAR(lufs, -20.0, 0.1);
    EXPECT_NEAR(tp, -20.0, 0.2);
    EXPECT_EQ(bpm, 0.0);  // a steady tone has no beat
    EXPECT_EQ(second, bad + "\tnicht lesbar");
}

}  // namespace
}  // namespace qb::analysis
