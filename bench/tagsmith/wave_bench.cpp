// The wave window on 15 minutes of 16-bit stereo at 44,100 Hz (158,760,000
// bytes, the whole wave buffer), measured in one run:
//   - normalising (peaks, start and stop, gains, trim) against one plain
//     read-and-write pass over the same bytes (the limit); goal < 150 ms;
//   - the whole job from file to file (read, normalise, write) against
//     `sox --norm` on the same file; goal: at least 10x faster;
//   - drawing the view (peaks, start and stop, both pictures); goal < 50 ms.
//
//   tagsmith_wave_bench [rounds=5]
//
// The files live in a temporary folder that is removed at the end; both
// sides read them from the page cache after a first run.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

#include "tagsmith/wave_buffer.h"
#include "tagsmith/wave_levels.h"
#include "tagsmith/wave_picture.h"

namespace {

using Clock = std::chrono::steady_clock;
using qb::tagsmith::WaveBuffer;

// Best and mean of the wall clock and of the CPU time.
struct Times {
    double best = 1e18, sum = 0, cpuBest = 1e18;
    int n = 0;
    void add(double ms, double cpu) {
        best = std::min(best, ms);
        cpuBest = std::min(cpuBest, cpu);
        sum += ms;
        ++n;
    }
    double mean() const { return n ? sum / n : 0; }
};

double since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// CPU time of this thread in ms: on a busy machine the wall clock also counts
// the time other processes had the core.
double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// User and system time of the finished child processes in ms.
double childrenMs() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// Five seconds of quiet hiss, a tone swelling up to a peak of 12000, four
// seconds of hiss: a quiet recording with silence at both ends.
void fill(WaveBuffer& w) {
    const std::int64_t frames = static_cast<std::int64_t>(WaveBuffer::kCapacity / 4);
    w.setLayout(2, 44100, 16, frames);
    auto* s = reinterpret_cast<std::int16_t*>(w.data());
    std::int16_t period[441];
    for (int k = 0; k < 441; ++k)
        period[k] = static_cast<std::int16_t>(std::lrint(12000 * std::sin(2 * M_PI * k / 441.0)));
    for (std::int64_t i = 0; i < frames; ++i) {
        const bool sound = i >= 5 * 44100 && i < frames - 4 * 44100;
        const int v =
            sound ? period[i % 441] * (64 + static_cast<int>((i / 44100) % 64)) / 128 : static_cast<int>(i % 9) - 4;
        s[2 * i] = static_cast<std::int16_t>(v);
        s[2 * i + 1] = static_cast<std::int16_t>(-v / 2);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tagsmith_wave_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string in = (dir / "in.wav").string(), ours = (dir / "ours.wav").string(),
                      theirs = (dir / "sox.wav").string();

    auto pristine = std::make_unique<WaveBuffer>();
    fill(*pristine);
    auto work = std::make_unique<WaveBuffer>();
    const std::size_t bytes = WaveBuffer::kCapacity;
    if (!pristine->save(in)) {
        std::fprintf(stderr, "cannot write %s\n", in.c_str());
        return 1;
    }
    auto restore = [&] {
        work->setLayout(2, 44100, 16, pristine->frameCount());
        std::memcpy(work->data(), pristine->data(), bytes);
    };

    // The limit: one pass that reads and writes every byte.
    Times plain, peaks, normal, draw, ownFile, soxFile;
    restore();
    for (int r = 0; r < rounds; ++r) {
        auto* p = reinterpret_cast<std::uint64_t*>(work->data());
        const auto t0 = Clock::now();
        const double c0 = cpuMs();
        for (std::size_t i = 0; i < bytes / 8; ++i) p[i] ^= 0x0001000100010001ULL;
        plain.add(since(t0), cpuMs() - c0);
    }

    std::int64_t trimmed = 0;
    for (int r = 0; r < rounds; ++r) {
        restore();
        const auto t0 = Clock::now();
        const double c0 = cpuMs();
        const qb::tagsmith::WaveLevels lv = qb::tagsmith::measure(*work);
        qb::tagsmith::normalise(*work, lv);
        normal.add(since(t0), cpuMs() - c0);
        trimmed = work->frameCount();
    }

    restore();
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = Clock::now();
        const double c0 = cpuMs();
        const qb::tagsmith::WaveLevels lv = qb::tagsmith::measure(*work);
        peaks.add(since(t0), cpuMs() - c0);
        if (lv.startFrame < 5 * 44100 || lv.startFrame > 5 * 44100 + 10) return 1;
    }
    qb::Bitmap left, right;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = Clock::now();
        const double c0 = cpuMs();
        const qb::tagsmith::WaveLevels lv = qb::tagsmith::measure(*work);
        qb::tagsmith::drawWaveChannel(left, *work, 0, lv);
        qb::tagsmith::drawWaveChannel(right, *work, 1, lv);
        draw.add(since(t0), cpuMs() - c0);
    }

    // File to file, the first round of each warming the page cache.
    const std::string soxCommand = "sox -V1 --norm '" + in + "' '" + theirs + "'";
    if (std::system("sox --version >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "sox is missing\n");
        return 1;
    }
    for (int r = 0; r <= rounds; ++r) {
        auto t0 = Clock::now();
        const double c0 = cpuMs();
        if (work->load(in) != WaveBuffer::LoadResult::Loaded) return 1;
        qb::tagsmith::normalise(*work, qb::tagsmith::measure(*work));
        if (!work->save(ours)) return 1;
        const double own = since(t0), ownCpu = cpuMs() - c0;
        t0 = Clock::now();
        const double k0 = childrenMs();
        if (std::system(soxCommand.c_str()) != 0) {
            std::fprintf(stderr, "sox failed\n");
            return 1;
        }
        const double sox = since(t0), soxCpu = childrenMs() - k0;
        if (r > 0) ownFile.add(own, ownCpu), soxFile.add(sox, soxCpu);
    }

    std::printf("15 min of 16-bit stereo, %zu bytes, %d rounds; milliseconds: wall best / wall mean / CPU best\n",
                bytes, rounds);
    auto row = [](const char* what, const Times& t) {
        std::printf("  %-36s %8.1f / %8.1f / %8.1f\n", what, t.best, t.mean(), t.cpuBest);
    };
    row("one plain pass (read and write)", plain);
    row("peaks, start and stop", peaks);
    row("normalising (peaks, gains, trim)", normal);
    row("drawing the view (peaks, 2 pictures)", draw);
    row("file to file: ours", ownFile);
    row("file to file: sox --norm", soxFile);
    std::printf("normalising: %.2fx the plain pass (goal < 150 ms); %lld frames kept\n", normal.best / plain.best,
                static_cast<long long>(trimmed));
    std::printf("drawing: goal < 50 ms\n");
    std::printf("file to file: ours is %.1fx faster than sox by the wall clock, %.1fx by CPU time (goal >= 10x)\n",
                soxFile.best / ownFile.best, soxFile.cpuBest / ownFile.cpuBest);
    fs::remove_all(dir);
    return 0;
}
