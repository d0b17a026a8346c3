// The picture show's costs (run by hand: picture_bench). Prints the best of
// several runs of:
//   - one blend step at 1920 x 1080 into the image control's bitmap
//     (goal below 5 ms, so that 10-step blends keep their 50 ms);
//   - loading a 1920 x 1080 JPEG for a 1920 x 1080 projector (goal 30 ms);
//   - the show's worker making 24 MP photos (6000 x 4000: baseline 4:2:0,
//     progressive 4:2:0 and progressive 4:4:4) into 1920 x 1080 frames
//     (goal 100 ms for baseline, measured from the request to the finished
//     frame, so it includes the hand-over between the threads; with the CPU
//     time it took, which a busy machine does not stretch);
//   - the user-interface thread's cost of one picture: zeichnebild with the
//     frame made ahead, until the blend is under way (goal 5 ms);
//   - the process's peak memory after each kind (it only grows: the runs go
//     from the smallest need to the largest).
// Not a test.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/virtual_loop.h"
#include "platform/media/testing/jpeg_writer.h"
#include "singalo/core/picture_show.h"
#include "singalo/tbild_form.h"

namespace {

double bestMs(const std::function<void()>& run, int times = 10) {
    double best = 1e9;
    for (int i = 0; i < times; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// CPU time of the whole process (the worker's, while the caller waits).
double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

long peakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// A photo of colour gradients and a fine pattern.
std::vector<unsigned char> photo(int w, int h, bool progressive = false, bool fullColour = false) {
    qb::mediatest::JpegOptions o;
    o.quality = 92;
    o.progressive = progressive;
    o.fullColour = fullColour;
    return qb::mediatest::encodeJpeg(
        w, h,
        [&](int x, int y) {
            return std::array<unsigned char, 3>{static_cast<unsigned char>(x * 255 / w),
                                                static_cast<unsigned char>(y * 255 / h),
                                                static_cast<unsigned char>((x * 7 + y * 3) % 256)};
        },
        o);
}

std::string write(const std::string& path, const std::vector<unsigned char>& b) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return path;
}

}  // namespace

int main() {
    using namespace qb::singalo;
    constexpr int W = 1920, H = 1080;
    qb::Bitmap previous(W, H, qb::rgb(200, 100, 50)), next(W, H, qb::rgb(10, 20, 30)), mix(W, H, qb::clBlack);
    int progress = 0;
    const double step = bestMs([&] {
        progress = progress % 80 + 10;
        bildmischen(previous, next, mix, kBlende, progress);
    });
    std::printf("blend step 1920x1080:                        %7.2f ms (goal < 5)\n", step);

    const std::vector<unsigned char> hdBytes = photo(1920, 1080);
    const std::string hd(hdBytes.begin(), hdBytes.end());
    const double hdMs = bestMs([&] {
        const qb::Bitmap b = loadPictureBytes(hd, W, H);
        placePicture(b, next);
    });
    std::printf("decode+place 1920x1080 JPEG:                 %7.2f ms (goal < 30)\n", hdMs);
    std::printf("peak memory so far:                          %7ld MB\n", peakMb());

    std::string dir = (std::filesystem::temp_directory_path() / "picture_bench.XXXXXX").string();
    if (!mkdtemp(dir.data())) return 1;
    struct Kind {
        const char* name;
        bool progressive, fullColour;
        const char* goal;
    };
    const Kind kinds[] = {{"baseline 4:2:0", false, false, " (goal < 100)"},
                          {"progressive 4:2:0", true, false, ""},
                          {"progressive 4:4:4", true, true, ""}};
    qb::VirtualLoop loop;
    TBildForm form(loop, W, H);
    form.Blendmodus = kBlende;
    for (const Kind& k : kinds) {
        // Two files, so that each run makes a picture anew.
        const std::vector<unsigned char> bytes = photo(6000, 4000, k.progressive, k.fullColour);
        const std::string a = write(dir + "/a.jpg", bytes), b = write(dir + "/b.jpg", bytes);
        int n = 0;
        double cpu = 1e9;
        const double worker = bestMs(
            [&] {
                PictureLoader& l = form.loader();
                l.clear();
                const double c0 = cpuMs();
                l.request(++n % 2 ? a : b, W, H, false);
                l.waitIdle();
                cpu = std::min(cpu, cpuMs() - c0);
            },
            5);
        // The user-interface thread: the frame was made ahead.
        double ui = 1e9;
        for (int i = 0; i < 5; ++i) {
            const std::string& path = i % 2 ? a : b;
            form.vorladen(path);
            form.loader().waitIdle();
            const auto t0 = std::chrono::steady_clock::now();
            form.zeichnebild(path, false);
            ui = std::min(ui, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            loop.advance(2000);
        }
        std::printf("worker: 6000x4000 %-18s to 1080p: %7.2f ms, CPU %7.2f ms%s\n", k.name, worker, cpu, k.goal);
        std::printf("  user-interface thread per picture:         %7.3f ms (goal < 5)\n", ui);
        std::printf("  peak memory so far:                        %7ld MB\n", peakMb());
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
