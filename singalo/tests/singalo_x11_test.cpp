// The real Singalo program on a private X server (Xvfb) and a private
// PulseAudio server, driven by its keys through the X server (xdotool):
// Return plays the selected MP3 (heard on the null sink), "P&ause" (Alt+A)
// pauses and resumes it, "&Stop" (Alt+S) stops it; Down and Return start the
// video (its name not UTF-8) in a real Kinolux with the arguments of the title
// (read from /proc, byte for byte), which "P&ause" pauses and "&Stop" ends.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/audio/testing/pulse_server.h"
#include "platform/audio/testing/signal.h"
#include "platform/core/text.h"
#include "platform/media/testing/test_videos.h"
#include "platform/messages/socket_message_bus.h"
#include "platform/settings/reg_file_store.h"
#include "platform/settings/settings_key.h"
#include "platform/testing/temp_home.h"
#include "shared/protocol/captions.h"
#include "singalo/core/singalo_settings.h"
#include "singalo/tests/process_args.h"
#include "singalo/tests/x_display.h"

namespace qb::singalo {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace audiotest;

TEST(SingaloX11, DrivenByItsKeysWithARealKinolux) {
    if (!havePulse()) GTEST_SKIP() << "pulseaudio and parec are not installed";
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "Xvfb or xdotool are not installed";
    testing::XDisplay display;
    ASSERT_TRUE(display.up) << "no X server";
    const std::string dir = qb::testing::makeTempDir("sx");
    PulseServer pulse(dir, {{"qb_singalo", "QbSingalo"}});
    ASSERT_TRUE(pulse.up());

    const std::string home = dir + "/home";
    const std::string media = dir + "/media";
    fs::create_directories(media);
    const std::string song = qb::testing::makeTestMedia(media, "A_Lied.mp3", 30);
    // The video's name is Latin-1 (byte 0xE9, no UTF-8), as on an old stick:
    // Kinolux must get the bytes of the path unchanged to open it.
    const std::string made = qb::testing::makeTestMedia(media, "B_Film.mp4", 30);
    ASSERT_FALSE(song.empty());
    ASSERT_FALSE(made.empty());
    const std::string video = media + "/B_Film_Caf\xE9.mp4";
    fs::rename(made, video);
    {
        RegFileStore store(home + "/.config/Quillbrook");
        SettingsKey key(store, kSettingsKey);
        key.setString("Ordner1", media + "/");
        key.setInteger("Lautstaerke", 64);  // the bar at 63
        ASSERT_TRUE(key.write());
    }

    QProcessEnvironment env = pulse.env();
    const QProcessEnvironment sys = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", QString(std::getenv("QB_BIN_DIR")) + ":" + sys.value("PATH"));
    env.insert("HOME", QString::fromStdString(home));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/.config"));
    env.insert("XDG_RUNTIME_DIR", sys.value("XDG_RUNTIME_DIR"));
    env.insert("DISPLAY", QString::fromStdString(display.name));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QB_MPV_VO", "null");  // Kinolux: no picture needed here

    MonitorRecorder rec("qb_singalo", pulse.env());
    ASSERT_TRUE(rec.started());
    QProcess singalo;
    singalo.setProcessEnvironment(env);
    singalo.setProcessChannelMode(QProcess::ForwardedChannels);
    singalo.start(QString(std::getenv("QB_BIN_DIR")) + "/Singalo", {});
    ASSERT_TRUE(singalo.waitForStarted(10000));
    testing::Ended ended{singalo};

    SocketMessageBus bus;
    const auto spin = [&](int ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            rec.read();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    for (int i = 0; i < 200 && !bus.findWindow(protocol::caption::Singalo); ++i) spin(50);
    ASSERT_NE(bus.findWindow(protocol::caption::Singalo), 0u) << "Singalo did not come up";
    spin(800);  // the window on the screen

    const auto xdotool = [&](const QStringList& args) { return display.xdotool(args); };
    const std::string wid = xdotool({"search", "--name", "^Singalo$"});
    ASSERT_FALSE(wid.empty());
    xdotool({"windowfocus", "--sync", QString::fromStdString(wid.substr(0, wid.find('\n')))});
    const auto key = [&](const char* k) { xdotool({"key", "--clearmodifiers", k}); };

    // Sound is there, and then not (20 ms blocks of the left channel).
    const auto level = [&](std::int64_t from) { return rms(channel(rec.samples, 0, from, 882)); };
    const auto waitLevel = [&](bool loud, int maxMs) {
        const std::int64_t from = rec.frames();
        const auto until = Clock::now() + std::chrono::milliseconds(maxMs);
        std::int64_t f = from;
        while (Clock::now() < until) {
            spin(20);
            for (; f + 882 <= rec.frames(); f += 441)
                if ((level(f) > 0.004) == loud) return true;
        }
        return false;
    };
    // Quiet for a stretch of 0.3 s (a pause, a stop).
    const auto waitQuiet = [&](int maxMs) {
        const auto until = Clock::now() + std::chrono::milliseconds(maxMs);
        while (Clock::now() < until) {
            spin(50);
            if (rec.frames() > 13230 && rms(channel(rec.samples, 0, rec.frames() - 13230, 13230)) < 0.0005)
                return true;
        }
        return false;
    };

    key("Return");
    EXPECT_TRUE(waitLevel(true, 10000)) << "Return did not play the title";
    key("alt+a");
    EXPECT_TRUE(waitQuiet(3000)) << "P&ause did not pause";
    key("alt+a");
    EXPECT_TRUE(waitLevel(true, 3000)) << "P&ause did not resume";
    key("alt+s");
    EXPECT_TRUE(waitQuiet(3000)) << "&Stop did not stop";

    // A key in the list (here Alt+S) ends the automatic advance, so the
    // selection stayed: Down to the video, then Return.
    key("Down");
    key("Return");
    std::vector<std::string> args;
    std::optional<int> pid;
    for (int i = 0; i < 100 && !pid; ++i) {
        spin(50);
        pid = testing::programPid("Kinolux", video, args);
    }
    ASSERT_TRUE(pid) << "Kinolux did not start";
    EXPECT_EQ(args, (std::vector<std::string>{video, "/b=1024", "/h=768", "/l=64"}));
    EXPECT_TRUE(waitLevel(true, 15000)) << "the video's sound was not heard";
    xdotool({"windowfocus", "--sync", QString::fromStdString(wid.substr(0, wid.find('\n')))});
    key("alt+a");
    EXPECT_TRUE(waitQuiet(3000)) << "Kinolux did not pause";
    key("alt+s");
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        spin(50);
        gone = !fs::exists("/proc/" + std::to_string(*pid));
    }
    EXPECT_TRUE(gone) << "Kinolux still runs after &Stop";

    ::kill(static_cast<pid_t>(singalo.processId()), SIGTERM);
    EXPECT_TRUE(singalo.waitForFinished(10000));
}

}  // namespace
}  // namespace qb::singalo
