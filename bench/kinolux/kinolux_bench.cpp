// Medians of 20 runs:
//  - from starting a Kinolux process (no picture or sound devices) to its
//    first report 45, received by a "Singalo" window of this process;
//  - from command 41 sent to a running Kinolux process to the first report 44
//    that shows it playing at the new position (beyond the target, less than
//    a second past it). Reports come every 100 ms, so this includes the wait
//    for the window's report timer, as Singalo sees it;
//  - the player's share of that: the seek-and-play of command 41 (stop,
//    position, play) on the libmpv player in this process, to the position
//    moving on from the target.
// Runs that time out are counted, not measured; any makes the exit code 1.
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
#include "shared/protocol/captions.h"
#include "shared/protocol/commands.h"
#include "shared/protocol/senders.h"

namespace {

constexpr int kRuns = 20;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void print(const char* what, const std::vector<double>& ms, int timedOut) {
    std::printf("%s: median %.1f ms, best %.1f ms (%zu runs", what, median(ms),
                ms.empty() ? 0.0 : *std::min_element(ms.begin(), ms.end()), ms.size());
    if (timedOut > 0) std::printf(", %d TIMED OUT and left out", timedOut);
    std::printf(")\n");
}

void startHeadless(QProcess& p, const std::string& video) {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QB_MPV_VO", "null");
    env.insert("QB_MPV_AO", "null");
    p.setProcessEnvironment(env);
    p.start(QB_KINOLUX, {QString::fromStdString(video)});
}

bool pumpUntil(const bool& done, const QElapsedTimer& t, qint64 timeoutMs) {
    while (!done && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return done;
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
    namespace rep = qb::protocol::report_cmd;

    qb::SocketMessageBus bus;
    bool gotLength = false;
    std::int64_t seekTarget = -1;  // the position command 41 asked for
    bool playingThere = false;
    bus.registerWindow(qb::protocol::caption::Singalo, [&](const qb::WindowMessage& m) {
        if (m.kind != qb::MessageKind::PlayerCmd) return 0;
        if (m.wParam == rep::Length) gotLength = true;
        if (m.wParam == rep::Position && seekTarget >= 0 && m.lParam > seekTarget && m.lParam < seekTarget + 1000)
            playingThere = true;
        return 0;
    });

    std::vector<double> startMs;
    int startTimedOut = 0;
    for (int i = 0; i < kRuns; ++i) {
        gotLength = false;
        QProcess p;
        QElapsedTimer t;
        t.start();
        startHeadless(p, video);
        if (pumpUntil(gotLength, t, 20000)) startMs.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        else ++startTimedOut;
        p.terminate();
        p.waitForFinished(5000);
    }

    // Command 41 through a running Kinolux, heard back as report 44.
    std::vector<double> commandMs;
    int commandTimedOut = 0;
    {
        gotLength = false;
        QProcess p;
        QElapsedTimer t;
        t.start();
        startHeadless(p, video);
        if (!pumpUntil(gotLength, t, 20000)) {
            commandTimedOut = kRuns;
        } else {
            for (int i = 0; i < kRuns; ++i) {
                playingThere = false;
                seekTarget = 5000 + i * 2000;
                QElapsedTimer c;
                c.start();
                qb::protocol::postTo(bus, qb::protocol::caption::Kinolux, qb::protocol::kinolux_cmd::SeekAndPlay,
                                     static_cast<std::int32_t>(seekTarget));
                if (pumpUntil(playingThere, c, 5000)) commandMs.push_back(static_cast<double>(c.nsecsElapsed()) / 1e6);
                else ++commandTimedOut;
                seekTarget = -1;
            }
        }
        p.terminate();
        p.waitForFinished(5000);
    }

    // The player alone, as command 41 drives it.
    qb::MpvPlayer player(qb::MpvOptions{"null", "null", 15000, {}});
    std::vector<double> seekMs;
    int seekTimedOut = 0;
    if (!player.open(video)) {
        seekTimedOut = kRuns;
    } else {
        player.play();
        for (int i = 0; i < kRuns; ++i) {
            const std::int64_t target = 5000 + i * 2000;
            const auto t0 = std::chrono::steady_clock::now();
            player.stop();
            player.setPositionMs(target);
            player.play();
            // Playing there: the seek has landed and the position moves on from it.
            bool landed = false;
            while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(5)) {
                const std::int64_t pos = player.positionMs();
                if (pos > target && pos < target + 500) {
                    landed = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            if (landed)
                seekMs.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            else ++seekTimedOut;
        }
    }

    print("start to first report 45", startMs, startTimedOut);
    print("command 41 to report 44 at the new position (running Kinolux)", commandMs, commandTimedOut);
    print("seek-and-play on the player alone to playing at the new position", seekMs, seekTimedOut);
    const int timedOut = startTimedOut + commandTimedOut + seekTimedOut;
    if (timedOut > 0) {
        std::printf("%d runs timed out\n", timedOut);
        return 1;
    }
    return 0;
}
