// The real Singalo on desktops of two screens (a Wayland compositor with two
// outputs, an X server with two monitors), driven by MIDI messages: the
// picture window (a song's picture) and the lyrics window (a lyrics entry)
// cover the projector, read back from the window system.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <array>
#include <chrono>
#include <cstdlib>
#include <vector>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/media/testing/jpeg_writer.h"
#include "platform/media/testing/test_videos.h"
#include "platform/messages/socket_message_bus.h"
#include "platform/settings/reg_file_store.h"
#include "platform/settings/settings_key.h"
#include "platform/testing/temp_home.h"
#include "platform/testing/two_screens.h"
#include "shared/protocol/captions.h"
#include "singalo/core/singalo_settings.h"

namespace qb::singalo {
namespace {

using qb::testing::kProjectorScreen;

// Singalo with a folder of a song with its picture ("A Bild") and a lyrics
// entry ("B Lied"), and a 1280 × 720 projector; ended when the test leaves.
struct RunningSingalo {
    QProcess process;
    QProcessEnvironment env;
    SocketMessageBus bus;  // the test's own runtime folder, which Singalo shares
    explicit RunningSingalo(QProcessEnvironment e) : env(std::move(e)) {
        const std::string dir = qb::testing::makeTempDir("projector");
        const std::string home = dir + "/home";
        const std::string media = dir + "/media";
        std::filesystem::create_directories(media);
        if (qb::testing::makeTestMedia(media, "A_Bild.mp3", 20).empty()) return;
        const std::vector<unsigned char> jpeg =
            mediatest::encodeJpeg(640, 360, [](int x, int) { return std::array<unsigned char, 3>{200, 40, static_cast<unsigned char>(x % 256)}; });
        std::ofstream(media + "/A_Bild.jpg", std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
        std::ofstream(media + "/B_Lied.txt") << "Erste Zeile\nZweite Zeile\n";
        RegFileStore store(home + "/.config/Quillbrook");
        SettingsKey key(store, kSettingsKey);
        key.setString("Ordner1", media + "/");
        key.setInteger("Bildbreite", 1280);
        key.setInteger("Bildhoehe", 720);
        if (!key.write()) return;
        env.insert("HOME", QString::fromStdString(home));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/.config"));
        env.insert("QB_MPV_AO", "null");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QString(std::getenv("QB_BIN_DIR")) + "/Singalo", {});
        process.waitForStarted(10000);
    }
    ~RunningSingalo() {
        process.terminate();
        if (!process.waitForFinished(5000)) process.kill();
        process.waitForFinished(3000);
    }
    // A MIDI message to Singalo, as Padlink posts it; false when Singalo's
    // window is not there (yet).
    bool midi(int status, int data1, int data2) const {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QString(std::getenv("QB_BIN_DIR")) + "/qbmsg",
                {"post", "Singalo", "midi", QString::number(status), QString::number(data1), QString::number(data2)});
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // Waits (at most 10 s) until Singalo takes messages.
    bool up() {
        for (int i = 0; i < 200; ++i) {
            if (process.state() != QProcess::Running) return false;
            if (bus.findWindow(protocol::caption::Singalo) != 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

constexpr int kNoteCh2 = 145, kNoteDown = 6, kNotePlay = 22;

TEST(SingaloProjector, PictureAndLyricsCoverTheSecondOutputOfAWaylandDesktop) {
    qb::testing::SwayDesktop sway;
    if (!sway.reason().empty()) GTEST_SKIP() << sway.reason();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    sway.addTo(env);
    RunningSingalo singalo(env);
    ASSERT_EQ(singalo.process.state(), QProcess::Running);
    const auto onProjector = [](const auto& w) { return w.output == "HEADLESS-2" && w.rect == kProjectorScreen; };

    // Play the song by MIDI: its picture shows.
    ASSERT_TRUE(singalo.up()) << "Singalo did not come up";
    ASSERT_TRUE(singalo.midi(kNoteCh2, kNotePlay, 100));
    const auto bild = qb::testing::waitForWindow([&] { return sway.window("Bilder"); }, onProjector);
    ASSERT_TRUE(bild) << "no picture window";
    EXPECT_EQ(bild->output, "HEADLESS-2");
    EXPECT_EQ(bild->rect, kProjectorScreen);

    // Down to the lyrics, Play.
    ASSERT_TRUE(singalo.midi(kNoteCh2, kNoteDown, 100));
    ASSERT_TRUE(singalo.midi(kNoteCh2, kNotePlay, 100));
    const auto text = qb::testing::waitForWindow([&] { return sway.window("Text"); }, onProjector);
    ASSERT_TRUE(text) << "no lyrics window";
    EXPECT_EQ(text->output, "HEADLESS-2");
    EXPECT_EQ(text->rect, kProjectorScreen);
    // The main window stays with the operator.
    const auto main = sway.window("Singalo");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->output, "HEADLESS-1");
}

TEST(SingaloProjector, PictureAndLyricsCoverTheSecondMonitorOfAnX11Desktop) {
    qb::testing::XTwoMonitors x;
    if (!x.reason().empty()) GTEST_SKIP() << x.reason();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    x.addTo(env);
    RunningSingalo singalo(env);
    ASSERT_EQ(singalo.process.state(), QProcess::Running);
    const auto onProjector = [](const auto& r) { return r == kProjectorScreen; };

    ASSERT_TRUE(singalo.up()) << "Singalo did not come up";
    ASSERT_TRUE(singalo.midi(kNoteCh2, kNotePlay, 100));
    const auto bild = qb::testing::waitForWindow([&] { return x.window("Bilder"); }, onProjector);
    ASSERT_TRUE(bild) << "no picture window";
    EXPECT_EQ(*bild, kProjectorScreen);

    ASSERT_TRUE(singalo.midi(kNoteCh2, kNoteDown, 100));
    ASSERT_TRUE(singalo.midi(kNoteCh2, kNotePlay, 100));
    const auto text = qb::testing::waitForWindow([&] { return x.window("Text"); }, onProjector);
    ASSERT_TRUE(text) << "no lyrics window";
    EXPECT_EQ(*text, kProjectorScreen);
}

}  // namespace
}  // namespace qb::singalo
