// Singalo (its windows in this process, on the desktop services, libmpv and
// Kinolux without picture or sound devices) steered by a second process:
//  - a video announced as Tonello announces it (copy data, then 41 with
//    offset 0, posted by a child process) to the first "T=" time code that
//    Singalo sends for it (UDP on 127.0.0.1); median of 10, goal < 1 s. The
//    child's own start is counted, so the figure is on the safe side. The
//    time includes starting the real Kinolux process and its opening the
//    video;
//  - a MIDI message (controller 3 of status 181, the volume bar) sent
//    synchronously by a child process: from the send to the reply, which
//    comes after Singalo's handler ended; median of 200, goal < 1 ms.
// Runs that time out are counted, not measured; any makes the exit code 1.
#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/desktop/desktop_services.h"
#include "platform/media/mpv_player.h"
#include "platform/media/testing/test_videos.h"
#include "platform/messages/socket_message_bus.h"
#include "platform/settings/settings_key.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/commands.h"
#include "shared/protocol/midi.h"
#include "shared/protocol/senders.h"
#include "singalo/singalo_program.h"

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void print(const char* what, const char* unit, const std::vector<double>& v, int timedOut) {
    std::printf("%s: median %.3f %s, best %.3f %s (%zu runs", what, median(v), unit,
                v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()), unit, v.size());
    if (timedOut > 0) std::printf(", %d TIMED OUT and left out", timedOut);
    std::printf(")\n");
}

// The second process: announce a video as Tonello does.
int announce(const char* video) {
    qb::SocketMessageBus bus;
    return qb::protocol::postWithText(bus, qb::protocol::caption::Singalo, 0, video,
                                      qb::protocol::singalo_cmd::StartAnnouncedVideo, 0)
               ? 0
               : 1;
}

// The second process: n volume messages sent one by one; each round trip in
// microseconds on a line of its own.
int midi(int n) {
    qb::SocketMessageBus bus;
    const qb::WindowHandle singalo = bus.findWindow(qb::protocol::caption::Singalo);
    if (!singalo) return 1;
    for (int i = 0; i < n; ++i) {
        const auto w = qb::protocol::packMidi(181, 3, static_cast<std::uint8_t>(i % 2 ? 100 : 90));
        const auto t0 = std::chrono::steady_clock::now();
        bus.sendMessage(singalo, w, 0);
        const auto us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        std::printf("%.1f\n", us);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--announce") return announce(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--midi") return midi(std::atoi(argv[2]));

    // A private home and message folder, headless players for Kinolux.
    QTemporaryDir dir;
    const std::string home = dir.path().toStdString();
    ::mkdir((home + "/run").c_str(), 0700);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QB_MPV_VO", "null", 1);
    setenv("QB_MPV_AO", "null", 1);

    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const std::string video = qb::testing::makeTestMedia(home, "Clip.mp4", 4);
    if (video.empty()) {
        std::fprintf(stderr, "ffmpeg could not make the test video\n");
        return 1;
    }
    QUdpSocket udp;
    udp.bind(QHostAddress::LocalHost, 0);

    qb::DesktopServices desktop;
    {
        qb::SettingsKey key(desktop.settings, qb::singalo::kSettingsKey);
        key.setString("UDPZiel", "127.0.0.1:" + std::to_string(udp.localPort()));
        key.write();
    }
    qb::MpvOptions options;
    options.videoOutput = "null";
    options.audioOutput = "null";
    qb::MpvPlayer player(options);
    qb::singalo::SingaloProgram program(desktop.services, player, [] { return qb::ScreenList{}; });
    program.start();
    qb::singalo::TWplForm& f = *program.WplForm;
    f.UDPItemClick();
    const QString self = QCoreApplication::applicationFilePath();
    const auto pump = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 1); };
    const auto drain = [&] {
        while (udp.hasPendingDatagrams()) udp.receiveDatagram();
    };

    int failed = 0;
    std::vector<double> announced;
    for (int run = 0; run < 10; ++run) {
        drain();
        QElapsedTimer t;
        t.start();
        QProcess second;
        second.start(self, {"--announce", QString::fromStdString(video)});
        bool got = false;
        while (!got && t.elapsed() < 10000) {
            pump();
            while (udp.hasPendingDatagrams())
                if (udp.receiveDatagram().data().startsWith("T=")) got = true;
        }
        if (got) announced.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        else ++failed;
        second.waitForFinished(5000);
        // Stopped, and its Kinolux gone, before the next run.
        f.StopItemClick();
        QElapsedTimer gone;
        gone.start();
        while (desktop.messages.findWindow(qb::protocol::caption::Kinolux) && gone.elapsed() < 5000) pump();
    }
    print("announced video (41 from a second process) to its first \"T=\"", "ms", announced, failed);

    int midiFailed = 0;
    std::vector<double> midiUs;
    QProcess second;
    second.start(self, {"--midi", "200"});
    QElapsedTimer t;
    t.start();
    while (second.state() != QProcess::NotRunning && t.elapsed() < 30000) {
        pump();
        second.waitForFinished(0);
    }
    for (const QByteArray& line : second.readAllStandardOutput().split('\n'))
        if (!line.isEmpty()) midiUs.push_back(line.toDouble() / 1000.0);
    if (midiUs.size() != 200) midiFailed = 200 - static_cast<int>(midiUs.size());
    print("MIDI message from a second process to the end of Singalo's handler", "ms", midiUs, midiFailed);

    program.WplForm->afterClose = nullptr;
    return failed + midiFailed > 0 ? 1 : 0;
}
