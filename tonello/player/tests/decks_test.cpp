// The decks measured through the recorded mix of the virtual output: the
// automatic cross-fade, end points, the deck rotation, the crossfader, Play
// during playback, pause, vanished files, special files, a failed deck copy,
// the take-over box, the volume items, "Stop 2" and the video announcement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/audio/sdl_output.h"
#include "platform/audio/testing/lame.h"
#include "platform/audio/testing/signal.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/settings/settings_key.h"
#include "platform/testing/fifo_probe.h"
#include "platform/testing/temp_home.h"
#include "shared/protocol/commands.h"
#include "tonello/library/list_file.h"
#include "tonello/library/list_file_names.h"
#include "tonello/library/title_item.h"
#include "tonello/player/cross_curve.h"
#include "tonello/player/tests/tonello_harness.h"

namespace qb::tonello::testing {
namespace {

namespace fs = std::filesystem;
using namespace qb::audiotest;

constexpr double kRate = 44100.0;

// (The labels show the tags; these WAV files have none, so their names.)
// Title n sounds on one channel only (odd titles left, even right), so the
// mix tells which title is heard.
Signal titleSignal(int n, double seconds, double fromSecond = 0.0) {
    const int ch = n % 2 == 1 ? 0 : 1;
    return makeSignal(44100, 2, static_cast<std::int64_t>(seconds * kRate), [=](std::int64_t i, int c) {
        if (c != ch || i < fromSecond * kRate) return 0.0f;
        return static_cast<float>(0.5 * std::sin(2 * M_PI * (300.0 + 100 * n) * static_cast<double>(i) / kRate));
    });
}

struct Player : ::testing::Test {
    Machine m;
    Tonello t{m};
    TMPlayForm& f() { return t.form(); }
    std::string list;

    void SetUp() override {
        ASSERT_TRUE(t.program.start());
        list = f().DataFolder + "/" + listFileName("Test");
        ASSERT_TRUE(createEmptyListFile(list));
        f().LoadPageList();
    }
    int page() const { return pageOf(*t.program.MPlayForm, listFileName("Test")); }
    // A title in the list file and its line at the end of the playlist.
    void addTitle(const std::string& path, const std::string& name, int intro = 0, int outro = 0) {
        ASSERT_TRUE(appendToPlaylist(f(), list, page(), path, name, intro, outro));
    }
    std::string wav(int n, double seconds, double fromSecond = 0.0) {
        const std::string p = m.home + "/title" + std::to_string(n) + ".wav";
        EXPECT_TRUE(writeWav(p, titleSignal(n, seconds, fromSecond)));
        return p;
    }
    const std::vector<std::int16_t>& mix() { return t.outputView->captured(); }
    double level(int ch, double fromMs, double toMs) {
        const auto from = static_cast<std::int64_t>(fromMs * kRate / 1000);
        const auto to = static_cast<std::int64_t>(toMs * kRate / 1000);
        return rms(channel(mix(), ch, from, to - from));
    }
    // The first ms at which a channel is heard, -1 if never.
    double firstHeardMs(int ch) {
        const auto c = channel(mix(), ch, 0, static_cast<std::int64_t>(mix().size() / 2));
        const std::int64_t i = firstAbove(c, 0.05);
        return i < 0 ? -1 : static_cast<double>(i) * 1000 / kRate;
    }
    void startPlaying() {
        t.outputView->clearCaptured();
        f().PlayItemClick();
    }
    std::string mp3(int n, double seconds) {
        const std::string p = m.home + "/t" + std::to_string(n) + ".mp3";
        EXPECT_TRUE(runLame({"-b", "128"}, wav(n, seconds), p));
        return p;
    }
    bool boxShown(const std::string& text) const {
        for (const DialogCall& c : t.dialogs.calls())
            if (c.kind == DialogKind::Message && c.text == text) return true;
        return false;
    }
    // The output gain of a volume-bar position (0 loudest, 127 silent).
    static double gain(int position) { return waveVolumeGain(static_cast<std::uint32_t>(127 - position) * 512u); }
};

TEST_F(Player, TheDefaultCrossFadeStartsTheNextTitleFiveSecondsBeforeTheEndAndBothSoundTogether) {
    addTitle(wav(1, 20), "Eins");
    addTitle(wav(2, 20), "Zwei");
    startPlaying();
    EXPECT_EQ(f().CurrentDeck, 1);
    EXPECT_EQ(f().Titel1Label.caption(), "title1");
    m.loop.advance(21000);
    // Title 2 is prepared by the log step at 10 s. The monitor ticks every
    // 200 ms; 5,000 ms left is passed at 15,000 ms.
    EXPECT_NEAR(firstHeardMs(1), 15200, 210);
    EXPECT_GT(level(0, 16000, 19900), 0.1) << "the first title plays on to the end of its file";
    EXPECT_GT(level(1, 16000, 19900), 0.1);
    EXPECT_LT(level(0, 20050, 20900), 0.001);
    EXPECT_EQ(f().CurrentDeck, 2);
    EXPECT_EQ(f().Titel1Label.caption(), "title2");
    EXPECT_EQ(f().Titel2Label.caption(), "title1");
    EXPECT_TRUE(f().PlayListBox.count() == 0);
    // The second title ends, nothing follows: the player stops.
    m.loop.advance(16000);
    EXPECT_EQ(f().CurrentDeck, 0);
    EXPECT_EQ(f().MpmLabel.caption(), "Stop");
}

TEST_F(Player, NinetySecondsAndHoldingJetztUeberblendenStartTheNextTitleAtTheNextTick) {
    addTitle(wav(1, 30), "Eins");
    addTitle(wav(2, 5), "Zwei");
    startPlaying();
    m.loop.advance(10000);  // the log step prepares title 2
    EXPECT_LT(level(1, 0, 10000), 0.001);
    f().NextSpeedButton.mouseDown(MouseButton::Left, {}, 1, 1);
    EXPECT_EQ(f().UeberblendScrollBar.position(), 60);
    m.loop.advance(200);
    EXPECT_EQ(f().CurrentDeck, 2);
    f().NextSpeedButton.mouseUp(MouseButton::Left, {}, 1, 1);
    EXPECT_EQ(f().UeberblendScrollBar.position(), 10) << "the cross-fade time read at start-up comes back";
    m.loop.advance(500);
    EXPECT_NEAR(firstHeardMs(1), 10200, 210);
    EXPECT_GT(level(0, 10300, 10700), 0.1);

    // Position 60 by itself: 90 s.
    f().StopAll();
    addTitle(wav(3, 30), "Drei");
    addTitle(wav(4, 5), "Vier");
    f().UeberblendScrollBar.setPosition(60);
    EXPECT_EQ(f().UeberblendLabel.caption(), "90.0 Sek");
    startPlaying();
    m.loop.advance(250);
    EXPECT_EQ(f().Titel1Label.caption(), "title3") << "title 4 is prepared by the log step";
    m.loop.advance(10000);
    EXPECT_EQ(f().Titel1Label.caption(), "title4");
}

TEST_F(Player, HoldingJetztUeberblendenForASecondStartsOneTitle) {
    for (int n = 1; n <= 5; ++n) addTitle(wav(n, 30), std::string(1, 'T').append(std::to_string(n)));
    startPlaying();
    m.loop.advance(10000);
    f().NextSpeedButton.mouseDown(MouseButton::Left, {}, 1, 1);
    m.loop.advance(1000);
    f().NextSpeedButton.mouseUp(MouseButton::Left, {}, 1, 1);
    EXPECT_EQ(f().CurrentDeck, 2);
    EXPECT_EQ(f().Titel1Label.caption(), "title2");
    EXPECT_EQ(f().PlayListBox.count(), 3) << "titles 3, 4 and 5 wait";
    EXPECT_TRUE(f().AdvancePending) << "started within the 90 s of its end: no advance at its fade point";
    EXPECT_NE(f().Prepared.stream, 0u) << "the next title is ready at once, and waits";
    m.loop.advance(500);
    EXPECT_EQ(f().Titel1Label.caption(), "title2");
    // Title 1 (400 Hz, left) plays on beside title 2 (500 Hz, right).
    EXPECT_GT(level(0, 11000, 11500), 0.1);
    EXPECT_NEAR(zeroCrossingHz(channel(mix(), 0, 11000 * 441 / 10, 441 * 40)), 400, 5);
    EXPECT_NEAR(zeroCrossingHz(channel(mix(), 1, 11000 * 441 / 10, 441 * 40)), 500, 5);
    // Back at 5 s the fade point lies ahead again: title 3 starts there.
    m.loop.advance(9000);
    EXPECT_FALSE(f().AdvancePending);
    EXPECT_EQ(f().MpmLabel.caption(), "Pre");
    EXPECT_EQ(f().Titel1Label.caption(), "title2");
    m.loop.advance(15000);
    EXPECT_EQ(f().Titel1Label.caption(), "title3");
    EXPECT_EQ(f().PlayListBox.count(), 2);
}

TEST_F(Player, AJingleShorterThanTheCrossFadeTimeLetsTheRunningTitleEndAndTheNextFollowsIt) {
    addTitle(wav(1, 20), "Lied");   // left
    addTitle(wav(2, 3), "Jingle");  // right, starts at 15,200 ms, ends at 18,200
    addTitle(wav(4, 20), "Danach");  // right, 700 Hz
    addTitle(wav(6, 20), "Dann");
    startPlaying();
    m.loop.advance(20500);
    EXPECT_GT(level(0, 15400, 19900), 0.1) << "the running title is not cut";
    EXPECT_NEAR(zeroCrossingHz(channel(mix(), 0, 19000 * 441 / 10, 441 * 80)), 400, 5);
    EXPECT_LT(level(0, 20050, 20400), 0.001);
    // The jingle is heard whole, and "Danach" follows it without a gap.
    EXPECT_NEAR(zeroCrossingHz(channel(mix(), 1, 15400 * 441 / 10, 441 * 80)), 500, 5);
    EXPECT_GT(level(1, 18100, 18200), 0.1);
    EXPECT_GT(level(1, 18200, 20400), 0.1) << "the next title plays after the jingle";
    EXPECT_NEAR(zeroCrossingHz(channel(mix(), 1, 18400 * 441 / 10, 441 * 80)), 700, 5);
    EXPECT_EQ(f().Titel1Label.caption(), "title4");
    EXPECT_EQ(f().PlayListBox.count(), 1) << "one title per advance: \"Dann\" waits";
}

// Cross-fade 5 s; A (left, 400 Hz), then a short title J (right, 500 Hz),
// then C (left, 600 Hz) and D. C starts at J's fade point when that lies
// ahead of J's start (the overlap is the whole cross-fade time, to the tick),
// else at J's end (within the last tick): never silence between them.
TEST_F(Player, TheTitleAfterAShortOneStartsAtItsFadePointOrItsEnd) {
    struct Case {
        const char* name;
        double jSeconds;
        int jIntro;
        int aOutro;      // 0: A plays to the end of its file
        bool noA;        // J is the first title after Play
    };
    const Case cases[] = {
        {"J 4 s", 4, 0, 0, false},           {"J 8 s", 8, 0, 0, false},
        {"J 9.6 s", 9.6, 0, 0, false},       {"J 12 s, Intro 4 s", 12, 4000, 0, false},
        {"J 11 s", 11, 0, 0, false},         {"J 4 s after an Outro", 4, 0, 16001, false},
        {"J 4 s first after Play", 4, 0, 0, true},
    };
    constexpr double fade = 5000;
    const std::string a = wav(1, 20), cPath = wav(3, 20), d = wav(5, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f().PlayListBox.items().clear();
        f().StopAll();
        if (!c.noA) addTitle(a, "A", 0, c.aOutro);
        addTitle(wav(2, c.jSeconds, c.jIntro / 1000.0), "J", c.jIntro);
        addTitle(cPath, "C");
        addTitle(d, "D");
        startPlaying();
        const std::int64_t t0 = m.loop.monotonicMs();
        double jStart = c.noA ? 0 : -1, cStart = -1;
        // On until C played alone for a while: past A's end and 4 s into C.
        const auto heardEnough = [&](double now) { return cStart >= 0 && now >= std::max(c.noA ? 0.0 : 21600.0, cStart + 4000); };
        while (!heardEnough(static_cast<double>(m.loop.monotonicMs() - t0)) && m.loop.monotonicMs() - t0 < 40000) {
            m.loop.advance(200);
            const double now = static_cast<double>(m.loop.monotonicMs() - t0);
            if (jStart < 0 && f().Titel1Label.caption() == "title2") jStart = now;
            if (cStart < 0 && f().Titel1Label.caption() == "title3") cStart = now;
        }
        ASSERT_GE(jStart, 0);
        ASSERT_GE(cStart, 0) << "C plays";
        const double jLeft = c.jSeconds * 1000 - c.jIntro;  // J's time from its start to its end
        const double jEnd = jStart + jLeft;
        if (jLeft >= fade) {
            EXPECT_GT(jEnd - cStart, fade - 200.5) << "the whole cross-fade";
            EXPECT_LE(jEnd - cStart, fade);
        } else {
            EXPECT_GE(cStart, jEnd - 200) << "J is heard whole";
            EXPECT_LE(cStart, jEnd) << "no gap after J";
        }
        // No window of 50 ms without sound from the first title to C.
        for (double at = 50; at < cStart + 2000; at += 50)
            ASSERT_GT(level(0, at, at + 50) + level(1, at, at + 50), 0.05) << "silence at " << at << " ms";
        // C is heard (alone on the left once A is over) and D waits.
        const double alone = std::max(c.noA ? 0.0 : 20500.0, cStart + 1000);
        EXPECT_NEAR(zeroCrossingHz(channel(mix(), 0, static_cast<std::int64_t>(alone * 44.1), 441 * 80)), 600, 5);
        EXPECT_EQ(f().Titel1Label.caption(), "title3");
        EXPECT_EQ(f().PlayListBox.count(), 1);
    }
}

TEST_F(Player, TheCrossfaderWorksFromATitlesFirstSecond) {
    // Right after Play: the next title is ready at once.
    addTitle(wav(1, 30), "Eins");
    addTitle(wav(2, 30), "Zwei");
    startPlaying();  // Play arms the top and the bottom
    m.loop.advance(600);
    for (int p : {127, 118, 60}) f().CrossTrackBar.setPosition(p);
    EXPECT_EQ(f().CurrentDeck, 2) << "the fader started title 2";
    f().CrossTrackBar.setPosition(2);
    m.loop.advance(600);
    EXPECT_LT(level(0, 800, 1200), 0.001) << "the bottom released title 1";
    EXPECT_GT(level(1, 800, 1200), 0.05);

    // In the first second after an automatic advance, with A still fading
    // out: the fader starts the next title; the bottom leaves it alone.
    f().PlayListBox.items().clear();
    f().StopAll();
    addTitle(wav(1, 20), "A");
    addTitle(wav(2, 30), "B");
    addTitle(wav(3, 30), "C");
    addTitle(wav(5, 30), "D");
    startPlaying();
    m.loop.advance(15600);
    ASSERT_EQ(f().Titel1Label.caption(), "title2");
    f().CrossBottomArmed = true;  // as adding a title to the playlist arms it
    for (int p : {127, 118}) f().CrossTrackBar.setPosition(p);
    EXPECT_EQ(f().Titel1Label.caption(), "title3") << "the fader started C";
    for (int p : {60, 2}) f().CrossTrackBar.setPosition(p);
    m.loop.advance(1000);
    EXPECT_NEAR(zeroCrossingHz(channel(mix(), 0, 16300 * 441 / 10, 441 * 80)), 600, 5) << "C alone on the left";
    EXPECT_LT(level(1, 16300, 16500), 0.001) << "B was released at the bottom";
    EXPECT_EQ(f().PlayListBox.count(), 1);
}

// A WAV cut short after it was prepared (rewritten, or its drive failing):
// its title ends where its file ends now, and the next one starts at once
// instead of after the silence of its old length.
TEST_F(Player, AWavThatGotShorterAfterItWasPreparedEndsItsTitleThere) {
    addTitle(wav(1, 20), "A");  // left, 400 Hz
    // 200 s (8-bit mono, a 500 Hz square), played from 90 s, so the cut at
    // 100 s lies far behind anything decoded when the file is cut right
    // after it was prepared.
    const std::string b = m.home + "/lang.wav";
    ASSERT_TRUE(writeWav(b,
                         makeSignal(44100, 1, 200 * 44100,
                                    [](std::int64_t i, int) { return (i * 1000 / 44100) % 2 == 0 ? 0.4f : -0.4f; }),
                         8));
    addTitle(b, "B", 90000);
    addTitle(wav(3, 20), "C");  // left, 600 Hz
    startPlaying();
    std::int64_t waited = 0;
    while (f().Prepared.record.Titel != "B" || !f().Prepared.stream) {
        m.loop.advance(200);
        waited += 200;
        ASSERT_LT(waited, 20000);
    }
    std::filesystem::resize_file(b, 44 + std::uintmax_t{100} * 44100);
    m.loop.advance(15200 - waited + 200);
    ASSERT_EQ(f().Titel1Label.caption(), "lang") << "B starts at 15.2 s";
    m.loop.advance(10400);
    // B played its last 10 s (15.2 .. 25.2 s); C follows within a tick.
    EXPECT_GT(level(1, 24800, 25100), 0.05);
    EXPECT_EQ(f().Titel1Label.caption(), "title3");
    EXPECT_GT(level(0, 25500, 25600), 0.1) << "C is heard";
    EXPECT_NEAR(zeroCrossingHz(channel(mix(), 0, 25500 * 441 / 10, 441 * 40)), 600, 5);
    for (double at = 15300; at < 25600; at += 50)
        ASSERT_GT(level(0, at, at + 50) + level(1, at, at + 50), 0.05) << "silence at " << at << " ms";
}

TEST_F(Player, EndPointsFollowOutroAndIntro) {
    struct Case {
        int intro, outro;
        std::int32_t endPoint;
        std::int32_t firstRemaining;
    };
    const Case cases[] = {
        {0, 3000, 20000, 20000 - 200},  // 3000 is no Outro: to the end of the file
        {0, 3001, 3001, 3001 - 200},
        {12000, 0, 20000, 20000 - 12000 - 200},
    };
    int n = 1;
    for (const Case& c : cases) {
        f().StopAll();
        // Silent before second 12, so a start at 12 s is heard at once.
        addTitle(wav(n, 20, c.intro / 1000.0), "T", c.intro, c.outro);
        startPlaying();
        const int cur = f().CurrentDeck;
        EXPECT_EQ(f().Decks[static_cast<std::size_t>(cur - 1)].EndPoint, c.endPoint);
        m.loop.advance(200);
        EXPECT_EQ(f().Decks[static_cast<std::size_t>(cur - 1)].Remaining, c.firstRemaining)
            << c.intro << "/" << c.outro;
        EXPECT_LT(firstHeardMs(n % 2 == 1 ? 0 : 1), 10) << "heard from the start, without a gap";
        ++n;
    }
    // An Outro ends the title there: the next one starts the cross-fade
    // time before it.
    f().StopAll();
    addTitle(wav(7, 20), "Kurz", 0, 16001);
    addTitle(wav(8, 20), "Danach");
    startPlaying();
    m.loop.advance(11000);
    EXPECT_EQ(f().Titel1Label.caption(), "title7");
    m.loop.advance(400);
    EXPECT_EQ(f().Titel1Label.caption(), "title8") << "16001 − 5000 ms";
}

TEST_F(Player, EinzelneAndAnEmptyPlaylistWithoutZufallStopAfterTheTitle) {
    addTitle(wav(1, 6), "Eins");
    addTitle(wav(2, 6), "Zwei");
    f().EinzelnCheckBox.setChecked(true);
    EXPECT_FALSE(f().UeberblendScrollBar.enabled());
    startPlaying();
    m.loop.advance(7000);
    EXPECT_LT(level(1, 0, 7000), 0.001) << "nothing from the playlist starts";
    EXPECT_EQ(f().CurrentDeck, 0);
    EXPECT_EQ(f().MpmLabel.caption(), "Pre") << "stopped, the next title prepared again";
    EXPECT_EQ(f().PlayListBox.count(), 1);
}

TEST_F(Player, FiveTitlesRotateThroughTheDecksAndACopyIsOverwrittenOnlyOnceItsStreamIsFreed) {
    if (!haveLame()) GTEST_SKIP() << "lame is needed to make MP3 titles";
    std::vector<std::string> mp3;
    for (int n = 1; n <= 6; ++n) {
        const std::string p = m.home + "/t" + std::to_string(n) + ".mp3";
        ASSERT_TRUE(runLame({"-b", "128"}, wav(n, 20), p));
        mp3.push_back(p);
        addTitle(p, "T" + std::to_string(n));
    }
    startPlaying();
    std::vector<int> decks{f().CurrentDeck};
    std::vector<StreamHandle> streams{f().Decks[0].stream};
    while (decks.size() < 5) {
        m.loop.advance(200);
        if (f().CurrentDeck != decks.back()) {
            decks.push_back(f().CurrentDeck);
            streams.push_back(f().Decks[static_cast<std::size_t>(f().CurrentDeck - 1)].stream);
        }
        ASSERT_LT(m.loop.monotonicMs(), 120000);
        // Whenever deck 1 holds its first stream, its copy is still title 1.
        if (t.audio->lengthBytes(streams[0]) >= 0) {
            std::ifstream a(f().DeckFiles[0], std::ios::binary), b(mp3[0], std::ios::binary);
            ASSERT_TRUE(std::equal(std::istreambuf_iterator<char>(a), {}, std::istreambuf_iterator<char>(b)))
                << "Play1.mp3 changed while deck 1 still played from it";
        }
    }
    EXPECT_EQ(decks, (std::vector<int>{1, 2, 3, 4, 1}));
    EXPECT_LT(t.audio->lengthBytes(streams[0]), 0) << "deck 1's first stream is freed";
    // Title 6 is prepared in deck 2 now, from its copy.
    EXPECT_EQ(fs::file_size(f().DeckFiles[1]), fs::file_size(mp3[5]));
    EXPECT_TRUE(t.dialogs.calls().empty());
}

TEST_F(Player, AWavPlaysFromItsOwnPathAndLeavesTheCopyAlone) {
    addTitle(wav(1, 4), "Eins");
    EXPECT_FALSE(fs::exists(f().DeckFiles[0]));
    startPlaying();
    m.loop.advance(500);
    EXPECT_GT(level(0, 100, 500), 0.1);
    EXPECT_FALSE(fs::exists(f().DeckFiles[0]));
}

TEST_F(Player, TheCrossfaderStartsTheNextTitleOnItsWayDownAndTheBottomReleasesTheOldDeck) {
    addTitle(wav(1, 30), "Eins");
    addTitle(wav(2, 30), "Zwei");
    startPlaying();  // Play arms the top and the bottom
    m.loop.advance(10000);  // the log step prepares title 2
    for (int p : {127, 124, 121, 118, 115, 100, 60}) {
        f().CrossTrackBar.setPosition(p);
        if (p > 118) {
            EXPECT_EQ(f().CurrentDeck, 1) << p;
        } else if (p == 118) {
            EXPECT_EQ(f().CurrentDeck, 2) << "the first position in 112..119";
        }
    }
    EXPECT_NEAR(t.audio->volume(f().Decks[1].stream), 0.53, 0.005);
    EXPECT_NEAR(t.audio->volume(f().Decks[0].stream), 0.47, 0.005);
    m.loop.advance(500);
    EXPECT_NEAR(level(1, 10300, 10500) / level(0, 10300, 10500), 0.53 / 0.47, 0.03) << "measured in the mix";
    f().CrossTrackBar.setPosition(2);
    EXPECT_EQ(f().Decks[0].stream, 0u);
    m.loop.advance(300);
    EXPECT_LT(level(0, 10560, 10800), 0.001);
    EXPECT_GT(level(1, 10560, 10800), 0.05);
}

// In real time through SDL's disk driver: the virtual output pulls no sound
// while a handler runs, so only a real output can hear a title that starts
// loud before the fader's volume reaches it.
TEST(PlayerInRealTime, ATitleTheCrossfaderStartsIsQuietFromItsFirstSample) {
    const std::string home = qb::testing::makeTempDir("disk");
    const std::string disk = home + "/mix.raw";
    // SDL's disk driver for this test only, also when an assertion ends it.
    struct DiskDriver {
        std::optional<std::string> before;
        explicit DiskDriver(const std::string& file) {
            if (const char* v = std::getenv("SDL_AUDIODRIVER")) before = v;
            ::setenv("SDL_AUDIODRIVER", "disk", 1);
            ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        }
        ~DiskDriver() {
            if (before) ::setenv("SDL_AUDIODRIVER", before->c_str(), 1);
            else ::unsetenv("SDL_AUDIODRIVER");
            ::unsetenv("SDL_DISKAUDIOFILE");
        }
    } diskDriver(disk);
    Machine m;
    const auto real = std::make_unique<AudioEngine>(std::make_unique<SdlOutput>());
    Tonello t(m);
    t.services.audio = real.get();
    double outputGain = 1.0;  // of the volume bar
    {
        ASSERT_TRUE(t.program.start());
        ASSERT_FALSE(t.dialogs.last(DialogKind::Message)) << "the disk output opens";
        TMPlayForm& f = t.form();
        const std::string list = f.DataFolder + "/" + listFileName("Test");
        ASSERT_TRUE(createEmptyListFile(list));
        f.LoadPageList();
        int page = 0;
        while (f.PageTable[static_cast<std::size_t>(page)] != listFileName("Test")) ++page;
        // Two titles, then a long 48 kHz one that takes its time to prepare.
        std::vector<std::string> paths;
        for (int n : {1, 2}) paths.push_back(home + "/t" + std::to_string(n) + ".wav");
        ASSERT_TRUE(writeWav(paths[0], titleSignal(1, 20)));
        ASSERT_TRUE(writeWav(paths[1], titleSignal(2, 20)));
        paths.push_back(home + "/t3.wav");
        ASSERT_TRUE(writeWav(paths[2], makeSignal(48000, 2, 48000 * 120, [](std::int64_t i, int) {
                                 return static_cast<float>(0.1 * std::sin(static_cast<double>(i) / 10));
                             })));
        for (std::size_t i = 0; i < paths.size(); ++i) {
            TitleRecord r;
            r.Titel = "T" + std::to_string(i);
            r.Pfad = paths[i];
            ASSERT_TRUE(appendTitleRecord(list, r));
            f.PlayListBox.items().add(std::string(titleItemWithoutPath(
                buildTitleItem("", titleDisplayText("B", r.Titel, "Pop"), static_cast<std::uint32_t>(i), page, ""))));
        }
        f.PrepareNext();
        f.PlayItemClick();  // title 1 (left); Play arms the fader
        m.loop.advance(10000);  // the log step prepares title 2
        ASSERT_NE(f.Prepared.stream, 0u);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        f.CrossTrackBar.setPosition(115);  // title 2 (right) starts at about 9 %
        ASSERT_EQ(f.CurrentDeck, 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        outputGain = waveVolumeGain(static_cast<std::uint32_t>(127 - f.LsTrackBar.position()) * 512u);
        f.StopAll();
        real->free();  // the disk file is complete
    }

    std::ifstream in(disk, std::ios::binary);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(fs::file_size(disk) / 2));
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    const auto right = channel(samples, 1, 0, static_cast<std::int64_t>(samples.size() / 2));
    const std::int64_t start = firstAbove(right, 0.002);
    ASSERT_GE(start, 0) << "title 2 is heard";
    ASSERT_GT(static_cast<std::int64_t>(right.size()), start + 4410);
    const double expected = 0.5 * faderVolumes(115, 64).incoming * outputGain;
    // From its first sample on, never louder than the fader lets it be.
    const std::vector<double> first(right.begin() + start, right.begin() + start + 4410);
    EXPECT_LT(peak(first), expected * 1.1) << "heard at full level first";
    EXPECT_GT(peak(first), expected * 0.9);
}

TEST_F(Player, AnAutomaticAdvanceAfterAnUnfinishedManualFadeKeepsTheNewTitleAudible) {
    addTitle(wav(1, 22), "Eins");
    addTitle(wav(2, 20), "Zwei");
    addTitle(wav(3, 30), "Drei");
    startPlaying();
    m.loop.advance(10000);               // the log step prepares title 2
    f().CrossTrackBar.setPosition(115);  // a manual fade, left halfway
    f().CrossTrackBar.setPosition(60);
    ASSERT_TRUE(f().CrossCoupled);
    m.loop.advance(20000);  // title 2 nears its end: title 3 starts, the animation runs
    EXPECT_EQ(f().Titel1Label.caption(), "title3");
    EXPECT_GT(level(0, 29000, 30000), 0.1) << "title 3 is heard after the fader's jump back to the top";
}

TEST_F(Player, PlayDuringPlaybackFadesOutInStepsOfTenAndBackInByTwenty) {
    addTitle(wav(1, 30), "Eins");
    addTitle(wav(2, 30), "Zwei");
    f().LsTrackBar.setPosition(40);
    startPlaying();
    const StreamHandle first = f().Decks[0].stream;
    m.loop.advance(1000);
    f().PlayItemClick();
    std::vector<int> steps;
    for (int i = 0; i < 16; ++i) {
        m.loop.advance(100);
        steps.push_back(f().LsTrackBar.position());
    }
    EXPECT_EQ(steps, (std::vector<int>{50, 60, 70, 80, 90, 100, 110, 110, 90, 70, 50, 40, 40, 40, 40, 40}));
    EXPECT_EQ(f().Titel1Label.caption(), "title2");
    EXPECT_LT(t.audio->lengthBytes(first), 0) << "the first title stopped hard";
}

TEST_F(Player, ASecondPlayDuringPlaysFadeKeepsTheVolumeToComeBackTo) {
    // A second Play by button while the bar goes down, and by the remote
    // command while it comes up again.
    struct Case {
        const char* what;
        int afterMs;  // after the first Play
    };
    const Case cases[] = {{"button", 300}, {"remote", 1000}};
    for (int n = 1; n <= 5; ++n) addTitle(wav(n, 30), std::string(1, 'T').append(std::to_string(n)));
    f().LsTrackBar.setPosition(40);
    startPlaying();
    m.loop.advance(1000);
    for (const Case& c : cases) {
        const std::size_t at = mix().size() / 2;
        f().PlayItemClick();
        m.loop.advance(c.afterMs);
        ASSERT_NE(f().LsTrackBar.position(), 40) << c.what;
        if (std::string(c.what) == "button") f().PlayItemClick();
        else f().RemoteCommand(protocol::orvelia_cmd::PlayItem, 0);
        m.loop.advance(4000);
        EXPECT_EQ(f().LsTrackBar.position(), 40) << c.what;
        // Measured in the mix: the title now playing is as loud as the one
        // before the first Play.
        const double ms0 = static_cast<double>(at) * 1000 / kRate;
        const double now = static_cast<double>(mix().size() / 2) * 1000 / kRate;
        const double before = std::max(level(0, ms0 - 500, ms0), level(1, ms0 - 500, ms0));
        const double after = std::max(level(0, now - 500, now), level(1, now - 500, now));
        EXPECT_NEAR(after / before, 1.0, 0.02) << c.what;
    }
}

TEST_F(Player, StopAndStop2EndTheSoundWithAShortFadeNotAClick) {
    addTitle(wav(1, 30), "Eins");
    addTitle(wav(2, 30), "Zwei");
    startPlaying();
    m.loop.advance(10003);  // mid-wave: title 1 (400 Hz) is far from zero here
    f().CrossTrackBar.setPosition(115);
    f().CrossTrackBar.setPosition(60);
    ASSERT_EQ(f().CurrentDeck, 2);
    m.loop.advance(1001);
    struct Case {
        const char* what;
        int ch;
    };
    for (const Case& c : {Case{"Stop 2", 0}, Case{"Stop", 1}}) {
        const auto at = static_cast<std::int64_t>(mix().size() / 2);
        ASSERT_GT(peak(channel(mix(), c.ch, at - 200, 200)), 0.1) << c.what;
        if (std::string(c.what) == "Stop") f().StopItemClick();
        else f().Stop2Item.click();
        m.loop.advance(100);
        // Within the fade the wave goes down step by step, then silence.
        const double first = peak(channel(mix(), c.ch, at, 44));
        const double late = peak(channel(mix(), c.ch, at + 170, 40));
        EXPECT_GT(first, 0.05) << c.what << ": the wave is not cut to zero";
        EXPECT_LT(late, first / 2) << c.what;
        EXPECT_EQ(peak(channel(mix(), c.ch, at + Voice::kRampFrames + 1, 1000)), 0.0) << c.what;
        m.loop.advance(1001);
    }
}

TEST_F(Player, PauseDuringACrossFadePausesOnlyTheNewTitle) {
    addTitle(wav(1, 16), "Eins");
    addTitle(wav(2, 20), "Zwei");
    startPlaying();
    m.loop.advance(12000);  // title 2 started at 11,200 ms
    ASSERT_EQ(f().CurrentDeck, 2);
    f().PauseItemClick();
    m.loop.advance(1000);
    EXPECT_LT(level(1, 12100, 13000), 0.001);
    EXPECT_GT(level(0, 12100, 13000), 0.1);
    EXPECT_TRUE(f().MpmLabel.visible());
    m.loop.advance(600);
    EXPECT_FALSE(f().MpmLabel.visible()) << "the label blinks from 1.6 s on";
    f().PauseItemClick();
    m.loop.advance(300);
    EXPECT_GT(level(1, 13700, 13900), 0.1) << "resumed";
}

TEST(FormatMs, MinutesAndTenths) {
    EXPECT_EQ(TMPlayForm::FormatMs(0), "00:00.0");
    EXPECT_EQ(TMPlayForm::FormatMs(187500), "03:07.5");
    EXPECT_EQ(TMPlayForm::FormatMs(-5000), "00:-5.0");
    // Rounded to tenths before the minutes are split off: never ":60.0".
    EXPECT_EQ(TMPlayForm::FormatMs(59950), "01:00.0");
    EXPECT_EQ(TMPlayForm::FormatMs(59949), "00:59.9");
    EXPECT_EQ(TMPlayForm::FormatMs(3599999), "60:00.0");
    EXPECT_EQ(TMPlayForm::FormatMs(-59950), "-1:00.0");
}

TEST_F(Player, AFifoNamedLikeATitleIsRefusedAtOnce) {
    for (const char* name : {"fifo.mp3", "fifo.wav"}) {
        const std::string path = m.home + "/" + name;
        bool loaded = true;
        EXPECT_TRUE(qb::testing::returnsBesideFifo(path, [&] { loaded = f().LoadDeck(path); })) << name;
        EXPECT_FALSE(loaded) << name;
        EXPECT_EQ(f().Prepared.stream, 0u) << name;
    }
    EXPECT_TRUE(boxShown("Error copytoplay open"));
    EXPECT_TRUE(boxShown("Error creating stream!"));
}

TEST_F(Player, AFailedDeckCopyPlaysTheTitleFromItsOwnPlaceNotTheOldCopy) {
    if (!haveLame()) GTEST_SKIP() << "lame is needed to make MP3 titles";
    // Deck 1's copy still holds title 2 (heard on the right); the new copy
    // cannot be written beside it.
    const std::string stale = mp3(2, 6);
    fs::copy_file(stale, f().DeckFiles[0]);
    fs::create_directory(f().DeckFiles[0] + ".neu");
    addTitle(mp3(1, 6), "Eins");
    EXPECT_TRUE(boxShown("Error copytoplay save"));
    startPlaying();
    ASSERT_EQ(f().CurrentDeck, 1);
    m.loop.advance(1000);
    EXPECT_GT(level(0, 200, 1000), 0.1) << "title 1 is heard";
    EXPECT_LT(level(1, 0, 1000), 0.01) << "not the earlier title left in Play1.mp3";
    EXPECT_EQ(f().Titel1Label.caption(), "t1");
    EXPECT_EQ(fs::file_size(f().DeckFiles[0]), fs::file_size(stale)) << "the old copy is left as it was";
}

TEST(TakeoverPosition, TheVolumeBarMovesTowardsSilenceByTheShare) {
    struct Case {
        int volume, share, lowered;
    };
    for (const Case& c : {Case{40, 30, 66}, Case{0, 90, 114}, Case{0, 10, 13}, Case{127, 50, 127}, Case{64, 51, 96}})
        EXPECT_EQ(takeoverPosition(c.volume, c.share), c.lowered) << c.volume << "/" << c.share;
}

TEST_F(Player, TheTakeoverBoxLowersTheVolumeWhileJetztUeberblendenIsHeld) {
    // The share's caption: from the start (designed 51), then on every change.
    EXPECT_EQ(f().TOLSLabel.caption(), "49 %");
    for (auto [pos, text] : {std::pair{10, "90 %"}, {90, "10 %"}, {30, "70 %"}}) {
        f().TOLSTrackBar.setPosition(pos);
        EXPECT_EQ(f().TOLSLabel.caption(), text);
    }
    addTitle(wav(1, 30), "Eins");  // nothing follows it, so nothing cross-fades
    f().LsTrackBar.setPosition(40);
    startPlaying();
    m.loop.advance(500);
    f().NextSpeedButton.mouseDown(MouseButton::Left, {}, 1, 1);
    EXPECT_EQ(f().LsTrackBar.position(), 40) << "not ticked: the volume stays";
    f().NextSpeedButton.mouseUp(MouseButton::Left, {}, 1, 1);
    f().TOCheckBox.setChecked(true);
    m.loop.advance(500);
    f().NextSpeedButton.mouseDown(MouseButton::Left, {}, 1, 1);
    EXPECT_EQ(f().LsTrackBar.position(), 66);
    m.loop.advance(500);
    f().NextSpeedButton.mouseUp(MouseButton::Left, {}, 1, 1);
    EXPECT_EQ(f().LsTrackBar.position(), 40);
    m.loop.advance(500);
    const double before = level(0, 600, 1000), held = level(0, 1100, 1500), after = level(0, 1600, 2000);
    ASSERT_GT(before, 0.1);
    EXPECT_NEAR(held / before, gain(66) / gain(40), 0.02) << "the mix is lowered while held";
    EXPECT_NEAR(after / before, 1.0, 0.02) << "and comes back";
}

TEST(CrossCurve, TheShapeBowsBothCurvesAndKeepsTheirEnds) {
    struct Case {
        double a, b;
        float incoming, outgoing;
    };
    const Case cases[] = {
        {0.25, 0.0, 0.25f, 0.75f},      // straight lines
        {0.5, 1.0, 0.8183f, 0.8183f},   // bowed upwards: both loud in the middle
        {0.5, -1.0, 0.1817f, 0.1817f},  // bowed downwards: a dip in the middle
        {16 / 63.0, 1.0, 0.4819f, 0.9739f},
        {0.0, 1.0, 0.0f, 1.0f},  // the ends stay for every shape
        {1.0, -1.0, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const CrossVolumes v = crossVolumes(c.a, c.b);
        EXPECT_NEAR(v.incoming, c.incoming, 0.001) << c.a << "/" << c.b;
        EXPECT_NEAR(v.outgoing, c.outgoing, 0.001) << c.a << "/" << c.b;
    }
}

TEST_F(Player, TheTakeoverBoxDrawsTheCurveOfItsShapeAndOKHidesIt) {
    EXPECT_FALSE(f().TakeoverGroupBox.visible());
    f().TakeoverItem.click();
    ASSERT_TRUE(f().TakeoverGroupBox.visible());
    // At x = 17 (fader share 16/63) the red curve (new title) and the blue
    // one (old title) pass these rows; the other shapes leave them white.
    struct Case {
        int shape, redY, blueY;
    };
    const Case cases[] = {{64, 48, 17}, {127, 34, 3}, {1, 62, 31}};
    for (const Case& c : cases) {
        f().CrossxTrackBar.setPosition(c.shape);
        const Bitmap& bmp = f().CrossImage.bitmap();
        EXPECT_EQ(bmp.pixel(17, c.redY), clRed) << c.shape;
        EXPECT_EQ(bmp.pixel(17, c.blueY), clBlue) << c.shape;
        for (const Case& o : cases) {
            if (o.shape == c.shape) continue;
            EXPECT_EQ(bmp.pixel(17, o.redY), clWhite) << c.shape << " at " << o.redY;
            EXPECT_EQ(bmp.pixel(17, o.blueY), clWhite) << c.shape << " at " << o.blueY;
        }
        EXPECT_EQ(bmp.pixel(0, 0), clBlack) << "the frame";
        EXPECT_EQ(bmp.pixel(65, 65), clBlack) << "the frame";
    }
    // OK without a sound card chosen only hides the box; with one chosen in
    // the sound-card list it also stores it as the preview's card.
    auto previewSD = [&] {
        std::string v;
        return SettingsKey(m.settings, kSettingsKey).readString("PreviewSD", v) ? v : std::string("(none)");
    };
    f().TOOKButton.click();
    EXPECT_FALSE(f().TakeoverGroupBox.visible());
    EXPECT_EQ(previewSD(), "(none)");
    f().SoundkarteItem.click();
    ASSERT_GT(f().SKListBox.count(), 0);
    f().SKListBox.selectItem(0);
    f().TakeoverItem.click();
    f().TOOKButton.click();
    EXPECT_FALSE(f().TakeoverGroupBox.visible());
    EXPECT_EQ(previewSD(), f().SKListBox.items()[0]);
}

TEST_F(Player, TheShapeBarReshapesARunningFade) {
    addTitle(wav(1, 30), "Eins");
    addTitle(wav(2, 30), "Zwei");
    startPlaying();
    m.loop.advance(10000);               // the log step prepares title 2
    f().CrossTrackBar.setPosition(115);  // title 2 starts
    f().CrossTrackBar.setPosition(60);   // a = 67/127
    ASSERT_EQ(f().CurrentDeck, 2);
    struct Case {
        int shape;
        double incoming, outgoing;
    };
    const Case cases[] = {{127, 0.8447, 0.7895}, {1, 0.2105, 0.1553}, {64, 0.5276, 0.4724}};
    double at = 10000;
    for (const Case& c : cases) {
        f().CrossxTrackBar.setPosition(c.shape);
        EXPECT_NEAR(t.audio->volume(f().Decks[1].stream), c.incoming, 0.002) << c.shape;
        EXPECT_NEAR(t.audio->volume(f().Decks[0].stream), c.outgoing, 0.002) << c.shape;
        m.loop.advance(400);
        EXPECT_NEAR(level(1, at + 100, at + 400) / level(0, at + 100, at + 400), c.incoming / c.outgoing, 0.03)
            << "measured in the mix, shape " << c.shape;
        at += 400;
    }
}

TEST_F(Player, LauterAndLeiserMoveTheVolumeBarByEightAndTheMixFollows) {
    addTitle(wav(1, 30), "Eins");
    f().LsTrackBar.setPosition(64);
    startPlaying();
    m.loop.advance(300);
    f().LauterItem.click();
    EXPECT_EQ(f().LsTrackBar.position(), 56);
    m.loop.advance(300);
    f().LeiserItem.click();
    f().LeiserItem.click();
    EXPECT_EQ(f().LsTrackBar.position(), 72);
    m.loop.advance(300);
    const double at64 = level(0, 100, 300), at56 = level(0, 400, 600), at72 = level(0, 700, 900);
    ASSERT_GT(at64, 0.05);
    EXPECT_NEAR(at56 / at64, gain(56) / gain(64), 0.02) << "louder";
    EXPECT_NEAR(at72 / at64, gain(72) / gain(64), 0.02) << "quieter";
    // The bar ends where its range ends: Leiser at the bottom is silence.
    f().LsTrackBar.setPosition(4);
    f().LauterItem.click();
    EXPECT_EQ(f().LsTrackBar.position(), 0);
    f().LsTrackBar.setPosition(123);
    f().LeiserItem.click();
    EXPECT_EQ(f().LsTrackBar.position(), 127);
    m.loop.advance(300);
    EXPECT_LT(level(0, 1000, 1200), 0.001);
}

TEST_F(Player, Stop2EndsTheFadingTitleAndKeepsTheNewOne) {
    addTitle(wav(1, 30), "Eins");
    addTitle(wav(2, 30), "Zwei");
    startPlaying();
    f().Stop2Item.click();  // only one title plays: nothing to end
    EXPECT_NE(f().Decks[0].stream, 0u);
    m.loop.advance(10000);  // the log step prepares title 2
    f().CrossTrackBar.setPosition(115);
    f().CrossTrackBar.setPosition(60);
    ASSERT_EQ(f().CurrentDeck, 2);
    m.loop.advance(300);
    ASSERT_GT(level(0, 10100, 10300), 0.05) << "both are heard while the fader stands halfway";
    f().Stop2Item.click();
    EXPECT_EQ(f().Decks[0].stream, 0u);
    EXPECT_EQ(f().CurrentDeck, 2);
    EXPECT_EQ(f().Titel1Label.caption(), "title2");
    m.loop.advance(400);
    EXPECT_LT(level(0, 10400, 10700), 0.001);
    EXPECT_GT(level(1, 10400, 10700), 0.05);
    EXPECT_EQ(f().Countdown2Label.caption(), "00:00.0") << "the ended deck counts no more";
}

TEST_F(Player, AVanishedFileIsDroppedAndThePlaylistTurnsRed) {
    const std::string p = wav(1, 4);
    addTitle(wav(2, 4), "Zwei");
    f().StopAll();
    f().PlayListBox.items().clear();
    fs::remove(p);
    addTitle(p, "Weg");
    EXPECT_EQ(f().PlayListBox.count(), 0);
    EXPECT_EQ(f().PlayListBox.color(), clRed);
}

TEST_F(Player, TheVideoIsAnnouncedToSingaloOnlyWhenItRuns) {
    const std::string p = wav(1, 6);
    {
        std::ofstream ini(m.home + "/title1.ini");
        ini << "Video=/videos/clip.mp4\r\nIntro=1500\r\n";
    }
    addTitle(p, "Ohne");  // no Singalo: nothing is read or sent
    EXPECT_FALSE(f().Prepared.VideoSent);
    f().StopAll();
    f().PlayListBox.items().clear();

    std::vector<WindowMessage> got;
    const WindowHandle singalo = m.messages.registerWindow("Singalo", [&](const WindowMessage& w) {
        got.push_back(w);
        return 0;
    });
    addTitle(p, "Mit", 2000);
    m.loop.advance(10);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, MessageKind::CopyData);
    EXPECT_EQ(got[0].text, "/videos/clip.mp4");
    startPlaying();
    m.loop.advance(10);
    // Play prepares the title afresh (announcing the video again), then starts it.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[got.size() - 2].kind, MessageKind::CopyData);
    EXPECT_EQ(got.back().kind, MessageKind::PlayerCmd);
    EXPECT_EQ(got.back().wParam, protocol::singalo_cmd::StartAnnouncedVideo);
    EXPECT_EQ(got.back().lParam, 3500);
    m.messages.unregisterWindow(singalo);
}

}  // namespace
}  // namespace qb::tonello::testing
