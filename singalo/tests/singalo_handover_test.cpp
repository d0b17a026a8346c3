// Real processes on a private X server and sound server: qbmsg posts MIDI
// messages that drive a real Singalo (down, Play, controller 3) playing its
// own video in a real Kinolux; a real Tonello plays two generated titles,
// the second with a companion file naming a 4-second video and "Intro=1000",
// so Singalo hands that video to a new Kinolux muted, at 1000 + the title's
// start point + 500 ms, and after its end starts its own video again where
// it last reported it (the time code, on 127.0.0.1).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QProcess>
#include <QStandardPaths>
#include <QUdpSocket>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/audio/testing/pulse_server.h"
#include "platform/audio/testing/signal.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/media/testing/test_videos.h"
#include "platform/messages/socket_message_bus.h"
#include "platform/settings/reg_file_store.h"
#include "platform/settings/settings_key.h"
#include "platform/testing/temp_home.h"
#include "shared/protocol/captions.h"
#include "singalo/core/singalo_settings.h"
#include "singalo/tests/process_args.h"
#include "singalo/tests/x_display.h"
#include "tonello/library/list_file.h"
#include "tonello/library/list_file_names.h"

namespace qb::singalo {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace audiotest;

int startArg(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a.rfind("/i=", 0) == 0) return std::atoi(a.c_str() + 3);
    return -1;
}

TEST(SingaloHandover, MidiTonelloAndKinoluxBetweenRealProcesses) {
    if (!havePulse()) GTEST_SKIP() << "pulseaudio and parec are not installed";
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "Xvfb or xdotool are not installed";
    const QString bin = QString(std::getenv("QB_BIN_DIR"));
    testing::XDisplay display;
    ASSERT_TRUE(display.up) << "no X server";
    const std::string dir = qb::testing::makeTempDir("sh");
    PulseServer pulse(dir, {{"qb_singalo", "QbSingalo"}});
    ASSERT_TRUE(pulse.up());

    const std::string home = dir + "/home";
    const std::string media = dir + "/media";
    const std::string music = dir + "/music";
    const std::string data = home + "/.local/share/Quillbrook/Orvelia";
    for (const std::string& d : {media, music, data, dir + "/videos"}) fs::create_directories(d);
    ASSERT_FALSE(qb::testing::makeTestMedia(media, "A_Lied.mp3", 30).empty());
    const std::string own = qb::testing::makeTestMedia(media, "B_Film.mp4", 60);
    const std::string clip = qb::testing::makeTestMedia(dir + "/videos", "Clip.mp4", 4);
    ASSERT_FALSE(own.empty());
    ASSERT_FALSE(clip.empty());

    QUdpSocket udp;
    ASSERT_TRUE(udp.bind(QHostAddress::LocalHost, 0));
    {
        RegFileStore store(home + "/.config/Quillbrook");
        SettingsKey key(store, kSettingsKey);
        key.setString("Ordner1", media + "/");
        key.setInteger("Lautstaerke", 64);
        key.setString("UDPZiel", "127.0.0.1:" + std::to_string(udp.localPort()));
        ASSERT_TRUE(key.write());
    }
    // Tonello's library: page "B" shown at start, "Eins" then "Zwei"; Zwei
    // starts 2 s in and names the video with its intro.
    ASSERT_TRUE(createEmptyListFile(data + "/" + listFileName("A")));
    const std::string pageB = data + "/" + listFileName("B");
    ASSERT_TRUE(createEmptyListFile(pageB));
    for (const char* name : {"Eins", "Zwei"}) {
        TitleRecord r;
        r.Interpret = "Band";
        r.Titel = name;
        r.Genre = "Pop";
        r.Pfad = music + "/Band - " + name + ".wav";
        r.Intro = std::string(name) == "Zwei" ? 2000 : 0;
        ASSERT_TRUE(writeWav(r.Pfad, makeSignal(44100, 2, 44100 * 30, [](std::int64_t, int) { return 0.1f; })));
        ASSERT_TRUE(appendTitleRecord(pageB, r));
    }
    std::ofstream(music + "/Band - Zwei.ini") << "Video=" << clip << "\r\nIntro=1000\r\n";

    const QProcessEnvironment sys = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment env = pulse.env();
    env.insert("PATH", bin + ":" + sys.value("PATH"));
    env.insert("HOME", QString::fromStdString(home));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/.config"));
    env.insert("XDG_DATA_HOME", QString::fromStdString(home + "/.local/share"));
    env.insert("XDG_RUNTIME_DIR", sys.value("XDG_RUNTIME_DIR"));
    env.insert("DISPLAY", QString::fromStdString(display.name));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QB_MPV_VO", "null");

    MonitorRecorder rec("qb_singalo", pulse.env());
    ASSERT_TRUE(rec.started());
    QProcess singalo;
    singalo.setProcessEnvironment(env);
    singalo.setProcessChannelMode(QProcess::ForwardedChannels);
    singalo.start(bin + "/Singalo", {});
    ASSERT_TRUE(singalo.waitForStarted(10000));
    testing::Ended singaloEnded{singalo};

    // The time code, each text with the moment it arrived.
    std::vector<std::pair<std::string, Clock::time_point>> code;
    SocketMessageBus bus;
    const auto spin = [&](int ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            rec.read();
            while (udp.hasPendingDatagrams()) code.emplace_back(udp.receiveDatagram().data().toStdString(), Clock::now());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    const auto qbmsg = [&](const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(bin + "/qbmsg", args);
        while (p.state() != QProcess::NotRunning) {
            spin(5);
            p.waitForFinished(0);
        }
        return p.exitCode();
    };
    for (int i = 0; i < 200 && !bus.findWindow(protocol::caption::Singalo); ++i) spin(50);
    ASSERT_NE(bus.findWindow(protocol::caption::Singalo), 0u) << "Singalo did not come up";
    spin(800);

    // The time code on: "Optionen" > "UDP" with the mouse.
    const auto xdotool = [&](const QStringList& args) { return display.xdotool(args); };

    // MIDI: one down to the video, Play.
    const auto findKinolux = [&](const std::string& video, std::vector<std::string>& args, int start) {
        std::optional<int> pid;
        for (int i = 0; i < 200 && !pid; ++i) {
            spin(25);
            std::vector<std::string> a;
            if (auto p = testing::programPid("Kinolux", video, a); p && startArg(a) != start) {
                pid = p;
                args = a;
            }
        }
        return pid;
    };
    EXPECT_EQ(qbmsg({"post", "Singalo", "midi", "145", "6", "100"}), 0);
    EXPECT_EQ(qbmsg({"post", "Singalo", "midi", "145", "22", "100"}), 0);
    std::vector<std::string> ownArgs;
    const std::optional<int> ownPid = findKinolux(own, ownArgs, -2);
    ASSERT_TRUE(ownPid) << "MIDI Play did not start the video";
    EXPECT_EQ(ownArgs, (std::vector<std::string>{own, "/b=1024", "/h=768", "/l=64"}));
    const auto timeCodes = [&] {
        return std::count_if(code.begin(), code.end(), [](const auto& c) { return c.first.rfind("T=", 0) == 0; });
    };
    for (int attempt = 0; attempt < 3 && timeCodes() == 0; ++attempt) {
        // The window at 10, 10 with no frame: the menu title, then its item.
        xdotool({"mousemove", "253", "19", "click", "1"});
        spin(500);
        xdotool({"mousemove", "261", "106", "click", "1"});
        spin(1500);
    }
    ASSERT_GT(timeCodes(), 0) << "the time code could not be switched on";

    // Controller 3 at 127: the video's sound is louder (volume 64 -> 127).
    const auto levelOver = [&](int ms) {
        const std::int64_t from = rec.frames();
        spin(ms);
        return rms(channel(rec.samples, 0, from, rec.frames() - from));
    };
    spin(3000);  // the null sink's first sound comes late
    const double at64 = levelOver(1000);
    EXPECT_EQ(qbmsg({"post", "Singalo", "midi", "181", "3", "127"}), 0);
    spin(300);
    const double at127 = levelOver(1000);
    EXPECT_GT(at64, 0.002) << "the video was not heard";
    EXPECT_GT(at127, at64 * 1.5) << "controller 3 did not raise the video's level";

    // Tonello plays "Eins" with "Zwei" prepared (its video announced), then "Zwei".
    QProcessEnvironment tenv = env;
    tenv.insert("PATH", "/usr/bin:/bin");  // no companions of its own
    tenv.insert("SDL_AUDIODRIVER", "dummy");
    tenv.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess tonello;
    tonello.setProcessEnvironment(tenv);
    tonello.setProcessChannelMode(QProcess::ForwardedChannels);
    tonello.start(bin + "/Tonello", {});
    ASSERT_TRUE(tonello.waitForStarted(10000));
    testing::Ended tonelloEnded{tonello};
    for (int i = 0; i < 200 && !bus.findWindow("Orvelia"); ++i) spin(50);
    ASSERT_NE(bus.findWindow("Orvelia"), 0u) << "Tonello did not come up";
    spin(6000);  // the own video plays on meanwhile
    EXPECT_EQ(qbmsg({"post", "Orvelia", "midi", "177", "96", "0"}), 0);    // the first title
    EXPECT_EQ(qbmsg({"post", "Orvelia", "midi", "145", "36", "127"}), 0);  // add
    EXPECT_EQ(qbmsg({"post", "Orvelia", "midi", "177", "96", "73"}), 0);   // one further
    EXPECT_EQ(qbmsg({"post", "Orvelia", "midi", "145", "36", "127"}), 0);  // add
    EXPECT_EQ(qbmsg({"post", "Orvelia", "13"}), 0);                        // Eins plays
    spin(1500);
    const std::size_t before = code.size();
    EXPECT_EQ(qbmsg({"post", "Orvelia", "13"}), 0);  // Zwei: its video is announced

    std::vector<std::string> clipArgs;
    const std::optional<int> clipPid = findKinolux(clip, clipArgs, -2);
    ASSERT_TRUE(clipPid) << "the announced video did not start";
    EXPECT_EQ(clipArgs, (std::vector<std::string>{clip, "/b=1024", "/h=768", "/i=3500", "/l=0"}));
    bool ownGone = false;
    for (int i = 0; i < 200 && !ownGone; ++i) {
        spin(25);
        ownGone = !fs::exists("/proc/" + std::to_string(*ownPid));
    }
    EXPECT_TRUE(ownGone) << "the own video's Kinolux still runs";
    // Singalo's last "T=" of the own video: the one before its "S=Stop".
    int lastT = -1;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (code[i].first == "S=Stop" && i >= before) break;
        if (code[i].first.rfind("T=", 0) == 0) lastT = std::atoi(code[i].first.c_str() + 2);
    }
    EXPECT_GT(lastT, 3000);

    // The announced video ends by itself; the own video starts again.
    std::vector<std::string> replayArgs;
    const std::optional<int> replayPid = findKinolux(own, replayArgs, -2);
    ASSERT_TRUE(replayPid) << "the own video did not come back";
    ASSERT_EQ(replayArgs.size(), 5u);
    EXPECT_EQ(replayArgs.back(), "/l=0");
    const int replayAt = startArg(replayArgs);
    EXPECT_GE(replayAt, lastT);
    EXPECT_LE(replayAt, lastT + 300) << "last T=" << lastT << ", replay at " << replayAt;
    std::printf("level at 64: %.4f, at 127: %.4f; last T=%d, replay at /i=%d\n", at64, at127, lastT, replayAt);

    ::kill(static_cast<pid_t>(singalo.processId()), SIGTERM);
    EXPECT_TRUE(singalo.waitForFinished(10000));
}

}  // namespace
}  // namespace qb::singalo
