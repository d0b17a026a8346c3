// Tonello as a party hears it, between real processes: the real program
// steered with qbmsg (titles added and Play pressed through the message
// socket, as the controller companion does), its sound recorded through
// SDL's disk driver; and a restart after a crash that left the preview
// running.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/audio/testing/pulse_server.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/messages/socket_folder.h"
#include "platform/messages/socket_message_bus.h"
#include "platform/testing/temp_home.h"
#include "shared/protocol/captions.h"
#include "tonello/library/list_file.h"
#include "tonello/library/list_file_names.h"
#include "tonello/player/tests/tonello_process.h"

namespace qb::tonello::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr std::int64_t kWindow = kRate / 50;  // 20 ms

// The mix SDL's disk driver wrote so far (16-bit stereo), as mono.
std::vector<double> readMix(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<double> mono(bytes.size() / 4);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        std::int16_t l = 0, r = 0;
        std::memcpy(&l, bytes.data() + 4 * i, 2);
        std::memcpy(&r, bytes.data() + 4 * i + 2, 2);
        mono[i] = (l + r) / 65536.0;
    }
    return mono;
}

struct Title {
    const char* artist;  // the page sorts by it: the titles are added in this order
    double seconds;
    double hz;
};

// Per 20 ms window of the mix: which titles sound, and whether anything does.
struct Heard {
    std::vector<std::vector<bool>> title;  // [title][window]
    std::vector<bool> silent;
    // The first window at or after `from` in which title t sounds; -1: none.
    std::int64_t first(std::size_t t, std::int64_t from) const {
        for (std::size_t w = static_cast<std::size_t>(std::max<std::int64_t>(from, 0)); w < silent.size(); ++w)
            if (title[t][w]) return static_cast<std::int64_t>(w);
        return -1;
    }
};

Heard listen(const std::vector<double>& mix, const std::vector<Title>& titles) {
    Heard h;
    const std::int64_t windows = static_cast<std::int64_t>(mix.size()) / kWindow;
    h.title.assign(titles.size(), std::vector<bool>(static_cast<std::size_t>(windows)));
    h.silent.resize(static_cast<std::size_t>(windows));
    for (std::int64_t w = 0; w < windows; ++w) {
        double sum = 0;
        for (std::int64_t i = w * kWindow; i < (w + 1) * kWindow; ++i) sum += mix[static_cast<std::size_t>(i)] * mix[static_cast<std::size_t>(i)];
        h.silent[static_cast<std::size_t>(w)] = std::sqrt(sum / kWindow) < 0.005;
        for (std::size_t t = 0; t < titles.size(); ++t)
            h.title[t][static_cast<std::size_t>(w)] = toneAmplitude(mix, w * kWindow, kWindow, titles[t].hz) > 0.01;
    }
    return h;
}

// A Tonello recorded into home.root + "/mix.raw" by SDL's disk driver, its
// playlist the titles (each a tone of its own) added through the message
// socket, then Play (command 13).
void playParty(const Home& home, const std::vector<Title>& titles, SocketMessageBus& bus,
               std::unique_ptr<Program>& tonello) {
    // Page 1 shows at start: an empty page 0 ("A"), the titles on "B".
    ASSERT_TRUE(createEmptyListFile(home.data() + "/" + listFileName("A")));
    const std::string page = home.data() + "/" + listFileName("B");
    ASSERT_TRUE(createEmptyListFile(page));
    for (const Title& t : titles) {
        TitleRecord r;
        r.Interpret = t.artist;
        r.Titel = "Ton";
        r.Genre = "Pop";
        r.Pfad = home.music() + "/" + t.artist + ".wav";
        ASSERT_TRUE(audiotest::writeWav(r.Pfad, audiotest::sine(t.hz, 0.5, t.seconds)));
        ASSERT_TRUE(appendTitleRecord(page, r));
    }
    QProcessEnvironment env = home.env(QProcessEnvironment::systemEnvironment());
    env.insert("SDL_AUDIODRIVER", "disk");
    env.insert("SDL_DISKAUDIOFILE", QString::fromStdString(home.root + "/mix.raw"));
    env.insert("PATH", "/usr/bin:/bin");
    tonello = std::make_unique<Program>("Tonello", env);
    ASSERT_TRUE(tonello->p.waitForStarted(5000));
    ASSERT_TRUE(spinUntil([&] { return bus.findWindow(protocol::caption::Orvelia) != 0; }, 15000))
        << "Tonello did not come up";
    // The first title of the page, then one down each time: added in order.
    for (std::size_t i = 0; i < titles.size(); ++i) {
        ASSERT_EQ(qbmsg({"post", "Orvelia", "midi", "177", "96", i == 0 ? "0" : "73"}), 0);
        ASSERT_EQ(qbmsg({"post", "Orvelia", "midi", "145", "36", "127"}), 0);
    }
    ASSERT_EQ(qbmsg({"post", "Orvelia", "13"}), 0);
}

// Cross-fade 5 s (Tonello's default). Each title is a steady tone of its
// own; the whole playlist is added through the message socket, then Play
// (command 13). Every title is heard in turn, the last one for good, and the
// sound never stops on the way: a title shorter than the cross-fade (a
// jingle) is followed by the next one at its end.
TEST(TonelloHeard, AfterAShortTitleTheNextOneFollowsWithoutSilence) {
    struct Case {
        const char* name;
        std::vector<Title> titles;
    };
    const Case cases[] = {
        {"A 20 s, jingle 4 s, C", {{"Aaa", 20, 440}, {"Bbb", 4, 1000}, {"Ccc", 20, 600}}},
        {"a 4 s title first after Play, then C", {{"Bbb", 4, 1000}, {"Ccc", 20, 600}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Home home("heard");
        const std::string disk = home.root + "/mix.raw";
        SocketMessageBus bus;
        std::unique_ptr<Program> tonello;
        ASSERT_NO_FATAL_FAILURE(playParty(home, c.titles, bus, tonello));

        // Listen until the last title has sounded for 2 s (or the recording
        // holds far more than the playlist lasts).
        const std::size_t last = c.titles.size() - 1;
        double total = 0;
        for (const Title& t : c.titles) total += t.seconds;
        const std::int64_t enough = static_cast<std::int64_t>((total - c.titles[last].seconds + 12) * 50);
        std::vector<double> mix;
        Heard heard;
        const auto deadline = Clock::now() + std::chrono::seconds(45);
        std::int64_t lastStart = -1;
        while (Clock::now() < deadline) {
            spin(500);
            mix = readMix(disk);
            heard = listen(mix, c.titles);
            const std::int64_t windows = static_cast<std::int64_t>(heard.silent.size());
            const std::int64_t start = heard.first(0, 0);
            const std::int64_t beforeLast = start < 0 ? -1 : heard.first(last - 1, start);
            lastStart = beforeLast < 0 ? -1 : heard.first(last, beforeLast + 1);
            if (lastStart >= 0 && windows >= lastStart + 100) break;
            if (start >= 0 && windows >= start + enough) break;  // the last title never came
        }
        double loudest = 0;
        for (double v : mix) loudest = std::max(loudest, std::abs(v));
        ASSERT_GE(heard.first(0, 0), 0) << "the first title is heard; recorded " << mix.size() / kRate
                                        << " s, loudest " << loudest;
        // Each title in turn.
        std::int64_t at = heard.first(0, 0);
        for (std::size_t t = 1; t < c.titles.size(); ++t) {
            const std::int64_t next = heard.first(t, at + 1);
            ASSERT_GE(next, 0) << c.titles[t].artist << " is heard after " << c.titles[t - 1].artist;
            at = next;
        }
        ASSERT_GE(static_cast<std::int64_t>(heard.silent.size()), at + 100);
        // The last title sounds on (all but a few windows of its first 2 s).
        int sounding = 0;
        for (std::int64_t w = at; w < at + 100; ++w) sounding += heard.title[last][static_cast<std::size_t>(w)];
        EXPECT_GE(sounding, 95) << "the last title plays on";
        // No silence longer than 300 ms from the first title to 2 s into the
        // last (a loaded machine may slow the recording, never cut it).
        int run = 0, longest = 0;
        std::int64_t longestEnd = 0;
        for (std::int64_t w = heard.first(0, 0); w < at + 100; ++w) {
            run = heard.silent[static_cast<std::size_t>(w)] ? run + 1 : 0;
            if (run > longest) {
                longest = run;
                longestEnd = w;
            }
        }
        EXPECT_LE(longest * 20, 300) << "silence of " << longest * 20 << " ms ending at "
                                     << (longestEnd - heard.first(0, 0)) * 20 << " ms after the first title";
    }
}

// The crossfader pulled right after Play (controller 47 on channel 6, as the
// controller companion forwards it): the next title is ready at once, so the
// fader starts it, and the bottom releases the first one.
TEST(TonelloHeard, TheCrossfaderStartsTheNextTitleInTheFirstSecondsAfterPlay) {
    const std::vector<Title> titles = {{"Aaa", 20, 440}, {"Bbb", 20, 1000}};
    const Home home("fader");
    const std::string disk = home.root + "/mix.raw";
    SocketMessageBus bus;
    std::unique_ptr<Program> tonello;
    ASSERT_NO_FATAL_FAILURE(playParty(home, titles, bus, tonello));
    ASSERT_TRUE(spinUntil([&] { return listen(readMix(disk), titles).first(0, 0) >= 0; }, 10000)) << "A plays";
    for (const char* position : {"127", "118", "60", "2"})
        ASSERT_EQ(qbmsg({"post", "Orvelia", "midi", "181", "47", position}), 0);
    Heard heard;
    std::int64_t a = -1, b = -1;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        spin(500);
        heard = listen(readMix(disk), titles);
        a = heard.first(0, 0);
        b = heard.first(1, a);
        const auto windows = static_cast<std::int64_t>(heard.silent.size());
        if ((b >= 0 && windows >= b + 150) || windows >= a + 500) break;
    }
    // Before A's own fade point (15 s): the fader started B.
    ASSERT_GE(b, 0) << "B is heard";
    EXPECT_LT((b - a) * 20, 8000) << "B started by the fader, not at A's fade point";
    ASSERT_GE(static_cast<std::int64_t>(heard.silent.size()), b + 150);
    // From 1.5 s after B's start (the four fader moves have long arrived),
    // A is gone and B plays on.
    int aHeard = 0, bHeard = 0;
    for (std::int64_t w = b + 75; w < b + 150; ++w) {
        aHeard += heard.title[0][static_cast<std::size_t>(w)];
        bHeard += heard.title[1][static_cast<std::size_t>(w)];
    }
    EXPECT_EQ(aHeard, 0) << "the bottom released A";
    EXPECT_EQ(bHeard, 75);
}

// The Tonello_Preview processes of this home (the binary of this build, HOME
// in its environment).
std::vector<int> previewsOf(const std::string& home) {
    std::vector<int> pids;
    std::error_code ec;
    const fs::path bin = fs::canonical(binDir() + "/Tonello_Preview", ec);
    for (const fs::directory_entry& e : fs::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code ignored;
        if (fs::read_symlink(e.path() / "exe", ignored) != bin) continue;
        std::ifstream envFile(e.path() / "environ", std::ios::binary);
        const std::string environ((std::istreambuf_iterator<char>(envFile)), std::istreambuf_iterator<char>());
        if (environ.find(std::string("HOME=") + home + '\0') != std::string::npos) pids.push_back(std::stoi(name));
    }
    return pids;
}

int previewSockets() {
    int n = 0;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(messages::defaultSocketFolder(), ec))
        n += e.path().filename().string().starts_with(std::string(protocol::caption::Preview) + ".");
    return n;
}

// A Tonello that crashed (SIGKILL) left its preview running; the Tonello
// started again finds it answering and starts no second one.
TEST(TonelloHeard, ARestartedTonelloStartsNoSecondPreviewWhileTheOrphanedOneAnswers) {
    if (!audiotest::havePulse()) GTEST_SKIP() << "pulseaudio and parec are not installed";
    const Home home("orphan");
    // Two outputs: Tonello starts the preview one second after start-up.
    audiotest::PulseServer pulse(qb::testing::makeTempDir("pp"), {{"qb_eins", "QbEins"}, {"qb_zwei", "QbZwei"}});
    ASSERT_TRUE(pulse.up()) << "the sound server did not come up";
    QProcessEnvironment env = home.env(pulse.env());
    env.insert("SDL_AUDIODRIVER", "pulseaudio");
    ASSERT_TRUE(createEmptyListFile(home.data() + "/" + listFileName("Party")));
    // Whatever happens, no preview of this test outlives it.
    struct EndPreviews {
        std::string home;
        ~EndPreviews() {
            for (int pid : previewsOf(home)) ::kill(pid, SIGKILL);
        }
    } endPreviews{home.root};

    SocketMessageBus bus;
    {
        Program crashed("Tonello", env);
        ASSERT_TRUE(crashed.p.waitForStarted(5000));
        ASSERT_TRUE(spinUntil([&] { return bus.findWindow(protocol::caption::Preview) != 0; }, 15000))
            << "Tonello did not start the preview";
        crashed.p.kill();
        ASSERT_TRUE(crashed.p.waitForFinished(5000));
    }
    spin(500);
    ASSERT_NE(bus.findWindow(protocol::caption::Preview), 0u) << "the orphaned preview answers";
    ASSERT_EQ(previewsOf(home.root).size(), 1u);

    Program restarted("Tonello", env);
    ASSERT_TRUE(restarted.p.waitForStarted(5000));
    ASSERT_TRUE(spinUntil([&] { return bus.findWindow(protocol::caption::Orvelia) != 0; }, 15000))
        << "Tonello did not come up again";
    spin(2000);  // its start timer fired at one second
    EXPECT_EQ(previewsOf(home.root).size(), 1u) << "a second preview was started";
    EXPECT_EQ(previewSockets(), 1);
    EXPECT_NE(bus.findWindow(protocol::caption::Preview), 0u);
}

}  // namespace
}  // namespace qb::tonello::testing
