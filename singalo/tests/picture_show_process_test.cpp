// The real Singalo program (offscreen, its own process) stepping through 300
// large photos on a 1920 x 1080 projector, one MIDI Play on the picture entry
// after the other, while this test sends it a message every 5 ms and waits
// for each answer: the user-interface thread never keeps a message waiting
// long, as the photos are decoded by the show's worker. Six distinct photos
// of 24 MP (baseline 4:2:0 and 4:4:4, progressive 4:2:0, two of them phone
// photos lying on their side) stand under 300 names, so that every step
// decodes a photo. (A progressive 4:4:4 photo is shown by pixels in
// pictures_test.cpp; its cost is in bench/singalo/picture_bench.cpp.)
#include <gtest/gtest.h>

#include <QProcess>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/core/text.h"
#include "platform/media/testing/jpeg_writer.h"
#include "platform/messages/socket_message_bus.h"
#include "platform/settings/reg_file_store.h"
#include "platform/settings/settings_key.h"
#include "platform/testing/temp_home.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/midi.h"
#include "singalo/core/singalo_settings.h"
#include "singalo/tests/singalo_process.h"

namespace qb::singalo {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A 6000 x 4000 photo: colour gradients with grain, as hard to decode as a
// real one.
std::vector<unsigned char> photo(int seed, bool progressive, bool fullColour, int orientation) {
    mediatest::JpegOptions o;
    o.quality = 92;
    o.progressive = progressive;
    o.fullColour = fullColour;
    o.orientation = orientation;
    return mediatest::encodeJpeg(
        6000, 4000,
        [seed](int x, int y) {
            const unsigned grain = (static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y + seed) * 40503u) >> 27;
            return std::array<unsigned char, 3>{static_cast<unsigned char>(x / 24 + grain),
                                                static_cast<unsigned char>(y / 16 + grain),
                                                static_cast<unsigned char>((x + y + seed * 40) / 40 + grain)};
        },
        o);
}

long peakKb(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

TEST(SingaloPictureShowProcess, ThreeHundredLargePhotosSteppedWhileMessagesAreAnswered) {
    const std::string dir = qb::testing::makeTempDir("spp");
    const std::string home = dir + "/home";
    const std::string pictures = dir + "/media/Fest BILDER 00";
    fs::create_directories(pictures);
    const struct {
        bool progressive, fullColour;
        int orientation;
    } kinds[] = {{false, false, 1}, {true, false, 1}, {false, true, 6}, {false, false, 1}, {true, false, 8}, {false, false, 3}};
    for (int k = 0; k < 6; ++k) {
        const auto bytes = photo(k, kinds[k].progressive, kinds[k].fullColour, kinds[k].orientation);
        std::ofstream(pictures + "/urbild" + std::to_string(k) + ".raw", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    for (int i = 0; i < 300; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/foto%03d.jpg", i);
        std::error_code ec;
        fs::create_hard_link(pictures + "/urbild" + std::to_string(i % 6) + ".raw", pictures + name, ec);
        ASSERT_FALSE(ec) << ec.message();
    }
    {
        RegFileStore store(home + "/.config/Quillbrook");
        SettingsKey key(store, kSettingsKey);
        key.setString("Ordner1", dir + "/media/");
        key.setInteger("Bildbreite", 1920);
        key.setInteger("Bildhoehe", 1080);
        ASSERT_TRUE(key.write());
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QB_MPV_AO", "null");
    env.insert("HOME", QString::fromStdString(home));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/.config"));
    testing::SingaloProcess singalo(env);
    ASSERT_TRUE(singalo.started);
    ASSERT_TRUE(singalo.up()) << "Singalo did not come up";

    const std::uint32_t play =
        protocol::packMidi(protocol::midi_status::NoteCh2, protocol::singalo_midi::NotePlay, 127);
    // Singalo's own start (its window coming up) is not counted: a second
    // of messages first.
    for (int i = 0; i < 200; ++i) {
        singalo.answerMs(5000);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::vector<double> waits;
    int steps = 0;
    auto next = Clock::now();
    for (int tick = 0; steps < 300; ++tick) {
        if (tick % 12 == 0) {  // a step every 60 ms
            ASSERT_TRUE(singalo.bus.postMessage(singalo.window, play, 0));
            ++steps;
        }
        waits.push_back(singalo.answerMs(5000));
        next += std::chrono::milliseconds(5);
        std::this_thread::sleep_until(std::max(next, Clock::now()));
    }
    // The last photo comes through to its blend meanwhile.
    for (int i = 0; i < 100; ++i) {
        waits.push_back(singalo.answerMs(5000));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::vector<double> sorted = waits;
    std::sort(sorted.begin(), sorted.end());
    const double worst = sorted.back(), median = sorted[sorted.size() / 2];
    const long peak = peakKb(singalo.process.processId());
    std::printf("%zu answers: median %.2f ms, worst %.2f ms, %ld of them 30 ms or more; Singalo's peak memory %.0f MB\n",
                waits.size(), median, worst,
                static_cast<long>(std::count_if(waits.begin(), waits.end(), [](double w) { return w >= 30.0; })),
                peak / 1024.0);
    // What is checked here is that no photo is decoded on the user-interface
    // thread: that kept one answer waiting 0.1 to 3 s at every step, 300 of
    // them. The goal of 30 ms is a figure for the picture bench; a busy
    // machine's scheduler may hold the odd answer longer for reasons of its
    // own, so only a wait that recurs step after step fails the test.
    const auto stalled = std::count_if(waits.begin(), waits.end(), [](double w) { return w >= 100.0; });
    EXPECT_LE(stalled, steps / 20) << "median " << median << ", worst " << worst;
    EXPECT_EQ(singalo.process.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(singalo.process.processId()), SIGTERM);
    EXPECT_TRUE(singalo.process.waitForFinished(10000));
}

}  // namespace
}  // namespace qb::singalo
