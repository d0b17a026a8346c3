// The picture show's costs (run by hand: picture_bench). Prints the best of
// ten runs of:
//   - one blend step at 1920 x 1080 into the image control's bitmap
//     (goal below 5 ms, so that 10-step blends keep their 50 ms);
//   - loading a 1920 x 1080 JPEG for a 1920 x 1080 projector (goal 30 ms);
//   - loading a 6000 x 4000 photo for a 1920 x 1080 projector (goal 100 ms).
// Not a test.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/media/testing/jpeg_writer.h"
#include "singalo/picture_show.h"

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

std::string photo(int w, int h) {
    const std::vector<unsigned char> b = qb::mediatest::encodeJpeg(w, h, [&](int x, int y) {
        return std::array<unsigned char, 3>{static_cast<unsigned char>(x * 255 / w),
                                            static_cast<unsigned char>(y * 255 / h),
                                            static_cast<unsigned char>((x * 7 + y * 3) % 256)};
    });
    return std::string(b.begin(), b.end());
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
    std::printf("blend step 1920x1080:            %7.2f ms (goal < 5)\n", step);

    const std::string hd = photo(1920, 1080), big = photo(6000, 4000);
    const double hdMs = bestMs([&] {
        const qb::Bitmap b = loadPictureBytes(hd, W, H);
        placePicture(b, next);
    });
    std::printf("decode+place 1920x1080 JPEG:     %7.2f ms (goal < 30)\n", hdMs);
    const double bigMs = bestMs([&] {
        const qb::Bitmap b = loadPictureBytes(big, W, H);
        placePicture(b, next);
    });
    std::printf("decode+place 6000x4000 to 1080p: %7.2f ms (goal < 100)\n", bigMs);
    return 0;
}
