// The shared JPEG decoder on covers: a real 3000 x 3000 picture and one cut
// right after its header that declares 8192 x 8192 pixels (libjpeg pads the
// missing data), each decoded into Tagsmith's
// 164 x 164 cover box and (the real one) whole. Prints the time of one decode
// (best of five) and how much the process's peak memory grew with it.
//
//   jpeg_bench
//
// The runs go from the smallest expected need to the largest, as the peak only
// grows.
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/media/jpeg_picture.h"
#include "platform/media/testing/jpeg_writer.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A w x h JPEG of soft colour gradients, baseline or progressive.
Bytes encode(int w, int h, bool progressive = false) {
    return qb::mediatest::encodeJpeg(
        w, h,
        [&](int x, int y) {
            return std::array<unsigned char, 3>{static_cast<unsigned char>(x * 255 / w),
                                                static_cast<unsigned char>(y * 255 / h),
                                                static_cast<unsigned char>((x + y) % 256)};
        },
        85, progressive);
}

// The same picture declaring another size, cut 20 bytes after its header.
Bytes declared(Bytes b, int w, int h) {
    for (std::size_t i = 0; i + 9 < b.size(); ++i)
        if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) {
            b[i + 5] = static_cast<unsigned char>(h >> 8), b[i + 6] = static_cast<unsigned char>(h);
            b[i + 7] = static_cast<unsigned char>(w >> 8), b[i + 8] = static_cast<unsigned char>(w);
        } else if (b[i] == 0xFF && b[i + 1] == 0xDA) {
            b.resize(std::min(b.size(), i + 20));
            break;
        }
    return b;
}

long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void run(const char* what, const Bytes& jpeg, int boxW, int boxH) {
    const long before = peakKb();
    double best = 1e9;
    qb::Bitmap b;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        b = qb::decodeJpeg(jpeg.data(), jpeg.size(), boxW, boxH);
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::printf("%-44s %5d x %-5d %8.2f ms  peak +%6.1f MB\n", what, b.width(), b.height(), best,
                double(peakKb() - before) / 1024.0);
}

}  // namespace

int main() {
    const Bytes real = encode(3000, 3000);
    const Bytes huge = declared(encode(16, 16), 8192, 8192);
    run("cut, declaring 8192 x 8192, box 164", huge, 164, 164);
    // A progressive picture keeps every coefficient whatever the box (here
    // about 190 MB, within the decoder's bound of 320 MiB; beyond it, it would
    // be refused).
    run("progressive, declaring 8192 x 8192, box 164", declared(encode(16, 16, true), 8192, 8192), 164, 164);
    run("3000 x 3000, box 164", real, 164, 164);
    run("3000 x 3000, no box", real, 0, 0);
    run("cut, declaring 8192 x 8192, no box", huge, 0, 0);
    return 0;
}
