// Singalo on the real desktop services through a private PulseAudio server
// with a null sink: a generated MP3 plays in its own media player (libmpv)
// and is recorded from the sink's monitor, the volume bar and the sound
// switch act on what sounds, the time code (UDP on 127.0.0.1) follows the
// recording, and a video starts a real Kinolux process with its arguments,
// which pauses and ends as Singalo tells it. Further: a short title on
// libmpv's null output from its start to the stop before its end, and the
// real Singalo program ended with SIGTERM.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QProcess>
#include <QUdpSocket>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/audio/testing/pulse_server.h"
#include "platform/audio/testing/signal.h"
#include "platform/core/text.h"
#include "platform/desktop/desktop_services.h"
#include "platform/media/mpv_player.h"
#include "platform/media/testing/test_videos.h"
#include "platform/settings/settings_key.h"
#include "platform/testing/temp_home.h"
#include "shared/protocol/captions.h"
#include "singalo/singalo_program.h"
#include "singalo/tests/process_args.h"

namespace qb::singalo {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace audiotest;

double now() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

// The recording with the moment each part of it arrived, so that a frame can
// be placed in time: frame f sounded at most at arrival − (frames then − f).
struct TimedRecorder {
    explicit TimedRecorder(const QProcessEnvironment& env) : rec("qb_singalo", env) {}
    void read() {
        rec.read();
        reads.emplace_back(now(), rec.frames());
    }
    double timeOf(std::int64_t frame) const {
        double best = 1e18;
        for (const auto& [t, n] : reads)
            if (n > frame) best = std::min(best, t - static_cast<double>(n - frame) / 44100.0);
        return best;
    }
    // RMS of the left channel over [from, from + count).
    double level(std::int64_t from, std::int64_t count) const {
        return audiotest::rms(audiotest::channel(rec.samples, 0, from, count));
    }
    MonitorRecorder rec;
    std::vector<std::pair<double, std::int64_t>> reads;
};

struct Rig {
    TimedRecorder* recorder = nullptr;
    QUdpSocket udp;
    std::vector<std::pair<double, std::string>> datagrams;
    void spin(int ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            while (udp.hasPendingDatagrams()) {
                QByteArray d(static_cast<qsizetype>(udp.pendingDatagramSize()), '\0');
                udp.readDatagram(d.data(), d.size());
                datagrams.emplace_back(now(), d.toStdString());
            }
            if (recorder) recorder->read();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Spins until the recording from `from` on holds a 20 ms block above
    // (or, with loud false, below) the threshold; its first frame, or -1.
    std::int64_t waitFor(std::int64_t from, double threshold, bool loud, int maxMs) {
        const auto until = Clock::now() + std::chrono::milliseconds(maxMs);
        std::int64_t f = from;
        while (Clock::now() < until) {
            spin(20);
            for (; f + 882 <= recorder->rec.frames(); f += 441)
                if ((recorder->level(f, 882) > threshold) == loud) return f;
        }
        return -1;
    }
};

bool makeTone(const std::string& path) {
    // 1 kHz for 14 s, silent from 7.0 to 7.5 s (the marker the time code is
    // compared with).
    const std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i 'sine=frequency=1000:duration=14' "
                            "-af \"volume=enable='between(t,7,7.5)':volume=0\" -ac 2 -b:a 192k '" +
                            path + "'";
    return std::system(cmd.c_str()) == 0;
}

TEST(SingaloPulse, PlaysThroughTheSoundServerWithVolumeTimeCodeAndKinolux) {
    if (!havePulse()) GTEST_SKIP() << "pulseaudio and parec are not installed";
    const std::string dir = qb::testing::makeTempDir("sp");
    PulseServer pulse(dir, {{"qb_singalo", "QbSingalo"}});
    ASSERT_TRUE(pulse.up()) << "the sound server did not come up";
    for (const QString& k : pulse.env().keys())
        if (k.startsWith("PULSE_")) setenv(k.toUtf8().constData(), pulse.env().value(k).toUtf8().constData(), 1);
    // Kinolux is found on PATH (beside the programs), draws no picture and
    // plays through the same server.
    setenv("PATH", (std::string(std::getenv("QB_BIN_DIR")) + ":" + std::getenv("PATH")).c_str(), 1);
    setenv("QB_MPV_VO", "null", 1);
    unsetenv("QB_MPV_AO");

    const std::string media = dir + "/media";
    fs::create_directories(media);
    ASSERT_TRUE(makeTone(media + "/A_Ton.mp3"));
    const std::string video = qb::testing::makeTestMedia(media, "B_Film.mp4", 20);
    ASSERT_FALSE(video.empty());

    Rig rig;
    ASSERT_TRUE(rig.udp.bind(QHostAddress::LocalHost, 0));
    DesktopServices desktop;
    {
        SettingsKey key(desktop.settings, kSettingsKey);
        key.setString("Ordner1", media + "/");
        key.setString("UDPZiel", "127.0.0.1:" + std::to_string(rig.udp.localPort()));
        ASSERT_TRUE(key.write());
    }
    MpvOptions options;
    options.videoOutput = "null";
    MpvPlayer player(options);
    SingaloProgram program(desktop.services, player, [] { return ScreenList{}; });
    program.start();
    TWplForm& f = *program.WplForm;
    ASSERT_EQ(f.Titles.size(), 2u);

    TimedRecorder recorder(pulse.env());
    ASSERT_TRUE(recorder.rec.started());
    rig.recorder = &recorder;
    rig.spin(300);

    // UDP on, then Enter on the first title.
    f.UDPItem.click();
    f.TitelListBox.setFocus();
    f.TitelListBox.setItemIndex(0);
    f.keyDown(key::Return, 0);
    ASSERT_EQ(player.mode(), MediaMode::Playing) << player.lastError();
    const double loud = 0.02;
    const std::int64_t onset = rig.waitFor(0, loud, true, 10000);
    ASSERT_GE(onset, 0) << "no sound in the recording";
    const auto s = [](double seconds) { return static_cast<std::int64_t>(seconds * 44100); };

    // Full, then position 63 (half the amplitude), then sound off.
    rig.spin(1500);
    const double full = recorder.level(onset + s(0.8), s(0.5));
    f.LsTrackBar.setPosition(63);
    rig.spin(1200);
    const std::int64_t at63 = recorder.rec.frames() - s(0.5);
    const double half = recorder.level(at63, s(0.5));
    EXPECT_NEAR(audiotest::dB(half / full), -6.0, 0.5) << full << " " << half;
    f.LsCheckBox.click();
    rig.spin(1000);
    const double off = recorder.level(recorder.rec.frames() - s(0.4), s(0.4));
    EXPECT_LT(off, full / 1000) << "not silent with the sound off";
    f.LsCheckBox.click();

    // The marker at 7.0 s of the file against the time code.
    const std::int64_t gap = rig.waitFor(onset + s(6.0), 0.001, false, 8000);
    ASSERT_GE(gap, 0) << "the silent marker was not heard";
    double codeAt7000 = 0;
    for (const auto& [t, d] : rig.datagrams)
        if (d.rfind("T=", 0) == 0 && std::stoi(d.substr(2)) <= 7000)
            codeAt7000 = t + (7000 - std::stoi(d.substr(2))) / 1000.0;
    ASSERT_GT(codeAt7000, 0);
    EXPECT_NEAR(codeAt7000, recorder.timeOf(gap), 0.25);
    std::printf("position 63: %.2f dB; sound off: %.6f of full; time code - recording at 7 s: %+.0f ms\n",
                audiotest::dB(half / full), off / full, (codeAt7000 - recorder.timeOf(gap)) * 1e3);
    EXPECT_EQ(rig.datagrams.front().second, "S=Stop");

    // A video: a real Kinolux with the arguments of the title.
    f.TitelListBox.setItemIndex(1);
    f.keyDown(key::Return, 0);
    std::vector<std::string> args;
    std::optional<int> pid;
    for (int i = 0; i < 100 && !pid; ++i) {
        rig.spin(50);
        pid = testing::programPid("Kinolux", video, args);
    }
    ASSERT_TRUE(pid) << "Kinolux did not start";
    EXPECT_EQ(args, (std::vector<std::string>{video, "/b=1024", "/h=768", "/l=64"}));
    const std::int64_t videoSound = rig.waitFor(recorder.rec.frames(), loud / 4, true, 15000);
    ASSERT_GE(videoSound, 0) << "the video's sound was not heard";
    f.PauseBitBtn.click();
    rig.spin(200);
    EXPECT_GE(rig.waitFor(recorder.rec.frames(), 0.0005, false, 3000), 0) << "still sounding after P&ause";
    f.StopBitBtn.click();
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i) {
        rig.spin(50);
        ended = !fs::exists("/proc/" + std::to_string(*pid));
    }
    EXPECT_TRUE(ended) << "Kinolux still runs after &Stop";
    program.WplForm->afterClose = nullptr;
}

// The text delay against the song: a lyric line "42" at the silent marker
// (7.0 s) reaches a real LED display (qbmsg listening as "Scintara") the
// delay after the marker is heard; the sound itself is not moved.
TEST(SingaloPulse, TheLedDisplayGetsItsNumberTheTextDelayAfterTheSong) {
    if (!havePulse()) GTEST_SKIP() << "pulseaudio and parec are not installed";
    const std::string dir = qb::testing::makeTempDir("sd");
    PulseServer pulse(dir, {{"qb_singalo", "QbSingalo"}});
    ASSERT_TRUE(pulse.up()) << "the sound server did not come up";
    for (const QString& k : pulse.env().keys())
        if (k.startsWith("PULSE_")) setenv(k.toUtf8().constData(), pulse.env().value(k).toUtf8().constData(), 1);
    setenv("QB_MPV_VO", "null", 1);
    unsetenv("QB_MPV_AO");
    const std::string media = dir + "/media";
    fs::create_directories(media);
    ASSERT_TRUE(makeTone(media + "/A_Ton.mp3"));
    std::ofstream(media + "/A_Ton.lrc", std::ios::binary) << "[00:00.00]\r\n[00:06.00]41\r\n[00:07.00]42\r\n";

    QProcess display;
    display.start(QString(std::getenv("QB_BIN_DIR")) + "/qbmsg", {"listen", protocol::caption::Scintara});
    ASSERT_TRUE(display.waitForReadyRead(10000));
    ASSERT_EQ(display.readLine().toStdString().rfind("listening ", 0), 0u);

    constexpr int kDelay = 500;
    Rig rig;
    ASSERT_TRUE(rig.udp.bind(QHostAddress::LocalHost, 0));
    DesktopServices desktop;
    {
        SettingsKey key(desktop.settings, kSettingsKey);
        key.setString("Ordner1", media + "/");
        key.setInteger("Textverzoegerung", kDelay);
        ASSERT_TRUE(key.write());
    }
    MpvOptions options;
    options.videoOutput = "null";
    MpvPlayer player(options);
    SingaloProgram program(desktop.services, player, [] { return ScreenList{}; });
    program.start();
    TWplForm& f = *program.WplForm;
    ASSERT_EQ(f.Textverzoegerung, kDelay);
    TimedRecorder recorder(pulse.env());
    ASSERT_TRUE(recorder.rec.started());
    rig.recorder = &recorder;
    rig.spin(300);

    f.PlayBitBtn.click();
    ASSERT_EQ(player.mode(), MediaMode::Playing) << player.lastError();
    const std::int64_t onset = rig.waitFor(0, 0.02, true, 10000);
    ASSERT_GE(onset, 0) << "no sound in the recording";
    // The display's answers, each with the moment it was read.
    std::vector<std::pair<double, std::string>> numbers;
    const auto readDisplay = [&] {
        while (display.canReadLine()) numbers.emplace_back(now(), display.readLine().trimmed().toStdString());
    };
    for (int i = 0; i < 1500; ++i) {
        rig.spin(5);
        display.waitForReadyRead(0);
        readDisplay();
        if (!numbers.empty() && numbers.back().second == "send 1000 42") break;
    }
    const std::int64_t gap = rig.waitFor(onset + 44100 * 6, 0.001, false, 3000);
    ASSERT_GE(gap, 0) << "the silent marker was not heard";
    ASSERT_FALSE(numbers.empty());
    ASSERT_EQ(numbers.back().second, "send 1000 42");
    const double late = numbers.back().first - recorder.timeOf(gap);
    std::printf("text delay %d ms: number 42 reached the display %+.0f ms after the marker was heard\n", kDelay,
                late * 1e3);
    EXPECT_NEAR(late * 1e3, kDelay, 200.0);
    f.StopBitBtn.click();
    display.terminate();
    display.waitForFinished(5000);
    program.WplForm->afterClose = nullptr;
}

TEST(SingaloRealPlayer, ATitlePlaysFromItsLoadToTheStopBeforeItsEnd) {
    // libmpv with its null sound output, in real time: the 50 ms check
    // takes the title as playing from the first tick on, and ends it half a
    // second before its end, without any complaint.
    const std::string media = qb::testing::makeTempDir("rp");
    const std::string song = qb::testing::makeTestMedia(media, "Kurz.mp3", 3);
    ASSERT_FALSE(song.empty());
    DesktopServices desktop;
    {
        SettingsKey key(desktop.settings, kSettingsKey);
        key.setString("Ordner1", media + "/");
        ASSERT_TRUE(key.write());
    }
    MpvOptions options;
    options.videoOutput = "null";
    options.audioOutput = "null";
    MpvPlayer player(options);
    SingaloProgram program(desktop.services, player, [] { return ScreenList{}; });
    program.start();
    TWplForm& f = *program.WplForm;
    const auto spin = [](int ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    const auto t0 = Clock::now();
    f.PlayBitBtn.click();
    ASSERT_EQ(player.mode(), MediaMode::Playing) << player.lastError();
    EXPECT_EQ(f.DauerxLabel.caption().substr(0, 5), "00:03");
    double stoppedAfter = 0;
    for (int i = 0; i < 600 && stoppedAfter == 0; ++i) {
        spin(10);
        if (!f.CheckTimer.enabled()) stoppedAfter = std::chrono::duration<double>(Clock::now() - t0).count();
    }
    EXPECT_GT(stoppedAfter, 2.0);  // not taken for ended while it loaded or played
    EXPECT_LT(stoppedAfter, 3.5);
    EXPECT_EQ(f.StatusBar1.panelText(0), "");
    EXPECT_EQ(player.mode(), MediaMode::NotReady);
    program.WplForm->afterClose = nullptr;
}

TEST(SingaloProcess, StartsFindableAndClosesOnSigterm) {
    const std::string home = qb::testing::makeTempDir("sh");
    QProcess singalo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QB_MPV_AO", "null");
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/.config"));
    singalo.setProcessEnvironment(env);
    singalo.start(QString(std::getenv("QB_BIN_DIR")) + "/Singalo", {});
    ASSERT_TRUE(singalo.waitForStarted(10000));
    SocketMessageBus bus;
    bool found = false;
    for (int i = 0; i < 200 && !found; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        found = bus.findWindow(protocol::caption::Singalo) != 0;
    }
    ASSERT_TRUE(found) << "no window \"Singalo\"";
    ::kill(static_cast<pid_t>(singalo.processId()), SIGTERM);
    ASSERT_TRUE(singalo.waitForFinished(10000));
    EXPECT_EQ(singalo.exitCode(), 0);
    std::string settings;
    ASSERT_TRUE(text::readFile(home + "/.config/Quillbrook/Singalo.reg", settings));
    EXPECT_NE(settings.find("\"Datum\"="), std::string::npos);
    EXPECT_EQ(bus.findWindow(protocol::caption::Singalo), 0u);
}

}  // namespace
}  // namespace qb::singalo
