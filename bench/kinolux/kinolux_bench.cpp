// Medians of 20 runs:
//  - from starting a Kinolux process (no picture or sound devices) to its
//    first report 45, received by a "Singalo" window of this process;
//  - from the seek-and-play of command 41 (stop, position, play on the libmpv
//    player, as Kinolux does it) to the player playing at the new position.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/media/mpv_player.h"
#include "platform/media/testing/test_videos.h"
#include "platform/messages/socket_message_bus.h"

namespace {
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const std::string video = qb::testing::makeTestMedia(dir.path().toStdString(), "bench.mp4", 60, 640, 360);
    if (video.empty()) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }
    constexpr int kRuns = 20;

    qb::SocketMessageBus bus;
    bool gotLength = false;
    bus.registerWindow("Singalo", [&](const qb::WindowMessage& m) {
        if (m.wParam == 45) gotLength = true;
        return 0;
    });
    std::vector<double> startMs;
    for (int i = 0; i < kRuns; ++i) {
        gotLength = false;
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QB_MPV_VO", "null");
        env.insert("QB_MPV_AO", "null");
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(QB_KINOLUX, {QString::fromStdString(video)});
        while (!gotLength && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        startMs.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        p.terminate();
        p.waitForFinished(5000);
    }

    qb::MpvPlayer player(qb::MpvOptions{"null", "null", 15000});
    player.open(video);
    player.play();
    std::vector<double> seekMs;
    for (int i = 0; i < kRuns; ++i) {
        const std::int64_t target = 5000 + i * 2000;
        const auto t0 = std::chrono::steady_clock::now();
        player.stop();
        player.setPositionMs(target);
        player.play();
        // Playing there: the seek has landed and the position moves on from it.
        for (;;) {
            const std::int64_t pos = player.positionMs();
            if (pos != target && pos >= target && pos < target + 500) break;
            if (std::chrono::steady_clock::now() - t0 > std::chrono::seconds(5)) break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        seekMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::printf("start to first report 45: median %.1f ms (%d runs)\n", median(startMs), kRuns);
    std::printf("command 41 to playing at the new position: median %.1f ms (%d runs)\n", median(seekMs), kRuns);
    return 0;
}
