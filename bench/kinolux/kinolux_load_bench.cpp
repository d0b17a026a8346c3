// Kinolux's processor cost and the timing of its reports under load, on a
// generated 1280 × 720 H.264 video of 8 s with a tone, on a real X display
// (run under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24"
// build/bin/qb_kinolux_load_bench). Sound goes to libmpv's null output on
// both sides, so that only decoding, drawing and the program itself count.
//
// 1. Processor time (user + system of the process, from its start to its
//    end) per second of run, in three rounds, each round running one after
//    the other: the player's own command-line program "mpv" with its OpenGL
//    output (--vo=gpu --gpu-sw: on software OpenGL it refuses to start
//    without the switch), the same with its plain X11 output (--vo=x11), and
//    Kinolux, with the window at the video's size. Printed: medians and the
//    medians of the per-round ratios Kinolux / player (goal against the
//    OpenGL output: at most 1.0). Kinolux picks its picture output as it does
//    at start; QB_BENCH_KINOLUX_VO=libmpv forces the OpenGL widget instead.
// 2. With two processes spinning on the processor beside it (the machine
//    has two cores, so these take all of it): Kinolux plays the video while a
//    "Singalo" window of this process hears its reports. Printed: the rate at
//    which the positions of reports 44 advance against this process's clock
//    (slope of a line through them; goal at least 0.97), and the time from
//    command 3, sent 4 s after report 45, to report 43 with end reason 3
//    (goal under 1 s). Three runs, medians.
// Exit code 1 when a run failed (no display, no "mpv", a report missing).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/media/testing/test_videos.h"
#include "platform/messages/socket_message_bus.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/commands.h"
#include "shared/protocol/senders.h"

extern char** environ;

namespace {

constexpr int kRounds = 3;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

pid_t spawn(const std::vector<std::string>& argv) {
    std::vector<char*> a;
    for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, a[0], nullptr, nullptr, a.data(), environ) != 0) return -1;
    return pid;
}

struct Cost {
    double cpuS = 0;
    double wallS = 0;
    bool ok = false;
    double perSecond() const { return wallS > 0 ? cpuS / wallS : 0; }
};

Cost waitFor(pid_t pid, const std::chrono::steady_clock::time_point& started) {
    Cost c;
    int status = 0;
    rusage use{};
    if (pid <= 0 || wait4(pid, &status, 0, &use) != pid) return c;
    c.wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    c.cpuS = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
             static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    c.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return c;
}

Cost run(const std::vector<std::string>& argv) {
    const auto t0 = std::chrono::steady_clock::now();
    return waitFor(spawn(argv), t0);
}

// Least-squares slope of position (ms) against clock (ms).
double slope(const std::vector<std::pair<double, double>>& pts) {
    if (pts.size() < 2) return 0;
    double mx = 0, my = 0;
    for (const auto& [x, y] : pts) {
        mx += x;
        my += y;
    }
    mx /= static_cast<double>(pts.size());
    my /= static_cast<double>(pts.size());
    double sxy = 0, sxx = 0;
    for (const auto& [x, y] : pts) {
        sxy += (x - mx) * (y - my);
        sxx += (x - mx) * (x - mx);
    }
    return sxx > 0 ? sxy / sxx : 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "needs an X display: run under xvfb-run\n");
        return 1;
    }
    const QString mpvPath = QStandardPaths::findExecutable("mpv");
    if (mpvPath.isEmpty()) {
        std::fprintf(stderr, "the command-line player mpv is not installed\n");
        return 1;
    }
    QTemporaryDir dir;
    const std::string video = qb::testing::makeTestMedia(dir.path().toStdString(), "load.mp4", 8, 1280, 720);
    if (video.empty()) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }
    // Kinolux on the display, its picture output chosen as it chooses at start.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("QB_MPV_AO", "null", 1);
    // QB_BENCH_KINOLUX_VO measures Kinolux with another picture output
    // ("libmpv": the render interface through an OpenGL widget).
    if (const char* vo = std::getenv("QB_BENCH_KINOLUX_VO")) setenv("QB_MPV_VO", vo, 1);
    else unsetenv("QB_MPV_VO");
    const std::string mpv = mpvPath.toStdString();
    const std::vector<std::string> player = {mpv,          "--no-config", "--hwdec=no", "--ao=null",
                                             "--no-terminal", "--osc=no", "--keep-open=no"};
    auto with = [](std::vector<std::string> v, std::initializer_list<std::string> more) {
        v.insert(v.end(), more);
        return v;
    };
    const std::vector<std::string> kinolux = {QB_KINOLUX, video, "/B=1280", "/H=720"};

    bool failed = false;
    std::vector<double> gpu, x11, kino, ratioGpu, ratioX11;
    for (int r = 0; r < kRounds; ++r) {
        const Cost g = run(with(player, {"--vo=gpu", "--gpu-sw", video}));
        const Cost x = run(with(player, {"--vo=x11", video}));
        const Cost k = run(kinolux);
        if (!g.ok || !x.ok || !k.ok) {
            std::fprintf(stderr, "round %d: a program failed (gpu %d, x11 %d, Kinolux %d)\n", r + 1, g.ok, x.ok, k.ok);
            failed = true;
            continue;
        }
        gpu.push_back(g.perSecond());
        x11.push_back(x.perSecond());
        kino.push_back(k.perSecond());
        ratioGpu.push_back(k.perSecond() / g.perSecond());
        ratioX11.push_back(k.perSecond() / x.perSecond());
        std::printf("round %d: processor s per s: mpv --vo=gpu %.3f (%.2f s in %.2f s), mpv --vo=x11 %.3f (%.2f s in "
                    "%.2f s), Kinolux %.3f (%.2f s in %.2f s)\n",
                    r + 1, g.perSecond(), g.cpuS, g.wallS, x.perSecond(), x.cpuS, x.wallS, k.perSecond(), k.cpuS,
                    k.wallS);
    }
    std::printf("processor time per second, medians: mpv --vo=gpu %.3f, mpv --vo=x11 %.3f, Kinolux %.3f\n",
                median(gpu), median(x11), median(kino));
    std::printf("ratio Kinolux / mpv --vo=gpu: median %.2f (goal <= 1.0); Kinolux / mpv --vo=x11: median %.2f\n",
                median(ratioGpu), median(ratioX11));

    // Under load: two processes spinning beside it.
    namespace rep = qb::protocol::report_cmd;
    qb::SocketMessageBus bus;
    using Clock = std::chrono::steady_clock;
    Clock::time_point lengthAt{}, closeSentAt{}, closedAt{};
    bool gotLength = false, closed = false;
    std::int32_t closedReason = -1;
    std::vector<std::pair<double, double>> positions;
    bus.registerWindow(qb::protocol::caption::Singalo, [&](const qb::WindowMessage& m) {
        if (m.kind != qb::MessageKind::PlayerCmd) return 0;
        const auto now = Clock::now();
        if (m.wParam == rep::Length && !gotLength) {
            gotLength = true;
            lengthAt = now;
        } else if (m.wParam == rep::Position && m.lParam > 0 && !closed) {
            positions.emplace_back(std::chrono::duration<double, std::milli>(now - lengthAt).count(), m.lParam);
        } else if (m.wParam == rep::Closed && !closed) {
            closed = true;
            closedAt = now;
            closedReason = m.lParam;
        }
        return 0;
    });
    std::vector<pid_t> busy;
    for (int i = 0; i < 2; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            volatile unsigned long spin = 0;
            for (;;) spin = spin + 1;
        }
        busy.push_back(pid);
    }
    std::vector<double> rates, closeMs;
    for (int r = 0; r < kRounds; ++r) {
        gotLength = closed = false;
        closedReason = -1;
        positions.clear();
        const auto t0 = Clock::now();
        const pid_t pid = spawn(kinolux);
        auto pumpUntil = [&](const bool& done, Clock::time_point until) {
            while (!done && Clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            return done;
        };
        const bool opened = pumpUntil(gotLength, t0 + std::chrono::seconds(30));
        if (opened) {
            const bool never = false;
            pumpUntil(never, lengthAt + std::chrono::seconds(4));
            closeSentAt = Clock::now();
            qb::protocol::postTo(bus, qb::protocol::caption::Kinolux, qb::protocol::kinolux_cmd::Close, 0);
            pumpUntil(closed, closeSentAt + std::chrono::seconds(10));
        }
        waitFor(pid, t0);
        if (!opened || !closed || closedReason != rep::EndClosedByCommand || positions.size() < 10) {
            std::fprintf(stderr, "loaded run %d: report missing (45 %d, 43 %d with %d, %zu reports 44)\n", r + 1,
                         opened, closed, closedReason, positions.size());
            failed = true;
            continue;
        }
        rates.push_back(slope(positions));
        closeMs.push_back(std::chrono::duration<double, std::milli>(closedAt - closeSentAt).count());
        std::printf("loaded run %d: 45 after %.0f ms, %zu reports 44 at %.3f × the clock, command 3 to 43/3 in %.0f "
                    "ms\n",
                    r + 1, std::chrono::duration<double, std::milli>(lengthAt - t0).count(), positions.size(),
                    rates.back(), closeMs.back());
    }
    for (const pid_t pid : busy) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    std::printf("with two busy processes, medians: reports 44 at %.3f × the clock (goal >= 0.97), command 3 to 43/3 "
                "in %.0f ms (goal < 1000)\n",
                median(rates), median(closeMs));
    return failed ? 1 : 0;
}
