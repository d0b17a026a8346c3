// Equal loudness as a party hears it, between real processes: a Tonello
// playing through a private sound server, its sink's monitor recorded. Two
// titles mastered 12 LU apart are measured by the program's own background
// analysis at start-up, then played one after the other; each title's part of
// the recording is measured with the same BS.1770 loudness (libebur128).
#include <gtest/gtest.h>

#include <ebur128.h>

#include <QProcessEnvironment>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/testing/pulse_server.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/messages/socket_message_bus.h"
#include "platform/settings/reg_file_store.h"
#include "platform/testing/temp_home.h"
#include "shared/protocol/captions.h"
#include "tonello/analysis/analysis_store.h"
#include "tonello/library/list_file.h"
#include "tonello/library/list_file_names.h"
#include "tonello/player/player_settings.h"
#include "tonello/player/tests/tonello_process.h"

namespace qb::tonello::testing {
namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 6.0;  // each title
constexpr double kLowerHz = 220.0, kUpperHz = 330.0;
constexpr std::int64_t kWindow = kRate / 10;  // 100 ms: the two fundamentals well apart

// Something like music: a chord of four harmonics over hz, pulsing twice a
// second, at amplitude amp (both channels alike).
audiotest::Signal chord(double hz, double amp) {
    return audiotest::makeSignal(kRate, 2, static_cast<std::int64_t>(kSeconds * kRate), [=](std::int64_t i, int) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0;
        for (int k = 1; k <= 4; ++k) v += std::sin(2 * std::numbers::pi * hz * k * t) / k;
        const double pulse = 0.7 + 0.3 * std::cos(2 * std::numbers::pi * 2 * t);
        return static_cast<float>(amp * pulse * v / 2.1);
    });
}

// Integrated loudness (BS.1770, gated) of interleaved stereo samples in
// [-1, 1]; -inf for silence.
double lufs(const std::vector<double>& stereo) {
    ebur128_state* st = ebur128_init(2, kRate, EBUR128_MODE_I);
    if (!st) return NAN;
    ebur128_add_frames_double(st, stereo.data(), stereo.size() / 2);
    double out = -HUGE_VAL;
    ebur128_loudness_global(st, &out);
    ebur128_destroy(&st);
    return out;
}

double lufs(const audiotest::Signal& s) {
    return lufs(std::vector<double>(s.samples.begin(), s.samples.end()));
}

struct Recording {
    std::vector<double> stereo;  // interleaved, [-1, 1]
    std::int64_t frames() const { return static_cast<std::int64_t>(stereo.size() / 2); }
    std::vector<double> mono() const {
        std::vector<double> m(static_cast<std::size_t>(frames()));
        for (std::size_t i = 0; i < m.size(); ++i) m[i] = (stereo[2 * i] + stereo[2 * i + 1]) / 2;
        return m;
    }
    // Frames [from, to) as interleaved stereo.
    std::vector<double> part(std::int64_t from, std::int64_t to) const {
        return {stereo.begin() + 2 * from, stereo.begin() + 2 * to};
    }
};

// Where each title sounds alone in a recording: the lower title plays first,
// the upper one fades in over its end.
struct Alone {
    std::int64_t lowerFrom = -1, lowerTo = -1, upperFrom = -1, upperTo = -1;
    bool found() const { return lowerTo - lowerFrom >= kRate && upperTo - upperFrom >= kRate; }
};

// The windows [first, last] of the longest stretch in which `level` stays
// above `threshold`, bridging dips of up to two windows (a short gap the
// sound server leaves on a busy machine); {-1, -1} when there is none. A
// lone window elsewhere (the click of the other title's start, whose broad
// spectrum reaches this tone's frequency too) cannot move its ends.
std::pair<std::int64_t, std::int64_t> longestStretch(const std::vector<double>& level, double threshold) {
    constexpr std::int64_t kBridge = 2;
    std::pair<std::int64_t, std::int64_t> best{-1, -1};
    std::int64_t first = -1, last = -1;
    for (std::int64_t w = 0; w < static_cast<std::int64_t>(level.size()); ++w) {
        if (level[static_cast<std::size_t>(w)] <= threshold) continue;
        if (first < 0 || w - last > kBridge + 1) first = w;
        last = w;
        if (best.first < 0 || last - first > best.second - best.first) best = {first, last};
    }
    return best;
}

Alone findAlone(const Recording& rec) {
    const std::vector<double> mono = rec.mono();
    const std::int64_t windows = rec.frames() / kWindow;
    std::vector<double> lower(static_cast<std::size_t>(windows)), upper(lower.size());
    for (std::int64_t w = 0; w < windows; ++w) {
        lower[static_cast<std::size_t>(w)] = toneAmplitude(mono, w * kWindow, kWindow, kLowerHz);
        upper[static_cast<std::size_t>(w)] = toneAmplitude(mono, w * kWindow, kWindow, kUpperHz);
    }
    Alone a;
    if (windows == 0) return a;
    const double lowerTop = *std::max_element(lower.begin(), lower.end());
    const double upperTop = *std::max_element(upper.begin(), upper.end());
    if (lowerTop <= 0 || upperTop <= 0) return a;
    // A title sounds where its fundamental stays above a tenth of its top
    // (the other title's leak stays far below that).
    const auto [lowerFirst, lowerLast] = longestStretch(lower, lowerTop / 10);
    const auto [upperFirst, upperLast] = longestStretch(upper, upperTop / 10);
    if (lowerFirst < 0 || upperFirst < 0) return a;
    // A margin of half a second inside each part (the start's fade, the
    // cross-fade's ends).
    const std::int64_t margin = kRate / 2;
    a.lowerFrom = lowerFirst * kWindow + margin;
    a.lowerTo = upperFirst * kWindow - margin;
    a.upperFrom = (lowerLast + 1) * kWindow + margin;
    a.upperTo = upperLast * kWindow - margin;
    return a;
}

// The two titles (the lower chord mastered 12 LU above the upper one) in a
// Tonello of a new home, equal loudness set as given; the program analyses
// them at start-up, then both are added to the playlist and played. Returns
// the loudness of each title's part of the recording of the sink.
struct Heard {
    double lower = NAN, upper = NAN;
};

void playBoth(bool equalLoudness, audiotest::PulseServer& pulse, Heard& heard) {
    const Home home(equalLoudness ? "gleich" : "gemastert");
    // The titles: the same chord a fifth apart, the upper one 12 LU
    // quieter by BS.1770 (its level found from the measure itself).
    const audiotest::Signal loud = chord(kLowerHz, 0.5);
    const audiotest::Signal probe = chord(kUpperHz, 0.5);
    const double quietAmp = 0.5 * std::pow(10.0, (lufs(loud) - 12.0 - lufs(probe)) / 20.0);
    const audiotest::Signal quiet = chord(kUpperHz, quietAmp);
    ASSERT_NEAR(lufs(loud) - lufs(quiet), 12.0, 0.05);

    // Page 1 shows at start: an empty page 0 ("A"), the titles on "B".
    ASSERT_TRUE(createEmptyListFile(home.data() + "/" + listFileName("A")));
    const std::string page = home.data() + "/" + listFileName("B");
    ASSERT_TRUE(createEmptyListFile(page));
    std::vector<std::string> paths;
    for (const auto& [artist, signal] : {std::pair{"Aaa", &loud}, std::pair{"Bbb", &quiet}}) {
        TitleRecord r;
        r.Interpret = artist;
        r.Titel = "Akkord";
        r.Genre = "Pop";
        r.Pfad = home.music() + "/" + artist + ".wav";
        ASSERT_TRUE(audiotest::writeWav(r.Pfad, *signal));
        ASSERT_TRUE(appendTitleRecord(page, r));
        paths.push_back(r.Pfad);
    }
    // Cross-fade 1.5 s (position 3), so that each title sounds alone for
    // seconds; equal loudness as asked, the target at its default (-14).
    RegFileStore settings(home.config());
    ASSERT_TRUE(settings.writeValues(kSettingsKey, {{"Ueberblend", RegValue::ofDword(3)},
                                                    {"Lautheit", RegValue::ofDword(equalLoudness ? 1 : 0)}}));

    audiotest::MonitorRecorder recorder("qb_party", pulse.env());
    ASSERT_TRUE(recorder.started());
    QProcessEnvironment env = home.env(pulse.env());
    env.insert("SDL_AUDIODRIVER", "pulseaudio");
    env.insert("PATH", "/usr/bin:/bin");
    SocketMessageBus bus;
    Program tonello("Tonello", env);
    ASSERT_TRUE(tonello.p.waitForStarted(5000));
    ASSERT_TRUE(spinUntil([&] { return bus.findWindow(protocol::caption::Orvelia) != 0; }, 15000))
        << "Tonello did not come up";
    // Its analysis log holds both titles once the background analysis has
    // measured them. That analysis runs at idle priority: on a machine kept
    // busy (other tests beside this one) it may wait long for a turn.
    const bool analysed = spinUntil(
        [&] {
            analysis::AnalysisStore store(home.data() + "/Analyse.txt");
            std::string error;
            if (!store.load(error)) return false;
            return std::all_of(paths.begin(), paths.end(), [&](const std::string& p) {
                const auto stamp = analysis::stampOf(p);
                return stamp && store.find(p, *stamp);
            });
        },
        90000);
    ASSERT_TRUE(analysed) << "Tonello did not analyse the titles";

    // The first title of the page, then one down: Aaa, then Bbb; Play.
    ASSERT_EQ(qbmsg({"post", "Orvelia", "midi", "177", "96", "0"}), 0);
    ASSERT_EQ(qbmsg({"post", "Orvelia", "midi", "145", "36", "127"}), 0);
    ASSERT_EQ(qbmsg({"post", "Orvelia", "midi", "177", "96", "73"}), 0);
    ASSERT_EQ(qbmsg({"post", "Orvelia", "midi", "145", "36", "127"}), 0);
    recorder.read();
    const std::int64_t before = recorder.frames();
    ASSERT_EQ(qbmsg({"post", "Orvelia", "13"}), 0);

    // Record until both titles are over (they last 10.5 s together), with
    // room for a slow start on a busy machine.
    Recording rec;
    Alone alone;
    const std::int64_t enough = static_cast<std::int64_t>((2 * kSeconds + 1.0) * kRate);
    spinUntil(
        [&] {
            recorder.read();
            if (recorder.frames() - before < enough) return false;
            rec.stereo.clear();
            for (std::size_t i = static_cast<std::size_t>(2 * before); i < recorder.samples.size(); ++i)
                rec.stereo.push_back(recorder.samples[i] / 32768.0);
            alone = findAlone(rec);
            // Both parts found and the upper title over (its last window
            // lies well before the end of the recording).
            return alone.found() && alone.upperTo + kRate < rec.frames();
        },
        40000);
    ASSERT_TRUE(alone.found()) << "each title sounds alone for a second; recorded "
                               << static_cast<double>(rec.frames()) / kRate << " s";
    heard.lower = lufs(rec.part(alone.lowerFrom, alone.lowerTo));
    heard.upper = lufs(rec.part(alone.upperFrom, alone.upperTo));
}

// With "Lautheit angleichen" on, two titles mastered 12 LU apart are heard
// within 1 LU of each other; with it off, 12 LU apart as mastered.
TEST(TonelloHeard, EqualLoudnessBringsTitlesMasteredTwelveLuApartWithinOneLu) {
    if (!audiotest::havePulse()) GTEST_SKIP() << "pulseaudio and parec are not installed";
    audiotest::PulseServer pulse(qb::testing::makeTempDir("pl"), {{"qb_party", "QbParty"}});
    ASSERT_TRUE(pulse.up()) << "the sound server did not come up";
    Heard off, on;
    {
        SCOPED_TRACE("Lautheit angleichen aus");
        ASSERT_NO_FATAL_FAILURE(playBoth(false, pulse, off));
    }
    {
        SCOPED_TRACE("Lautheit angleichen an");
        ASSERT_NO_FATAL_FAILURE(playBoth(true, pulse, on));
    }
    std::printf("heard: off %.2f / %.2f LUFS (%.2f LU apart), on %.2f / %.2f LUFS (%.2f LU apart)\n", off.lower,
                off.upper, off.lower - off.upper, on.lower, on.upper, on.lower - on.upper);
    EXPECT_NEAR(off.lower - off.upper, 12.0, 1.0) << "off: as mastered";
    EXPECT_NEAR(on.lower - on.upper, 0.0, 1.0) << "on: at the same loudness";
}

}  // namespace
}  // namespace qb::tonello::testing
