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
#include <chrono>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "platform/media/jpeg_picture.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A w x h JPEG of soft colour gradients, baseline or progressive.
Bytes encode(int w, int h, bool progressive = false) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
    while (c.next_scanline < c.image_height) {
        const int y = static_cast<int>(c.next_scanline);
        for (int x = 0; x < w; ++x) {
            row[static_cast<std::size_t>(x) * 3] = static_cast<unsigned char>(x * 255 / w);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<unsigned char>(y * 255 / h);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<unsigned char>((x + y) % 256);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    Bytes b(out, out + size);
    jpeg_destroy_compress(&c);
    free(out);
    return b;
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
    // A progressive picture keeps every coefficient whatever the box: past
    // the decoder's memory cap it is refused.
    run("progressive, declaring 8192 x 8192, box 164", declared(encode(16, 16, true), 8192, 8192), 164, 164);
    run("3000 x 3000, box 164", real, 164, 164);
    run("3000 x 3000, no box", real, 0, 0);
    run("cut, declaring 8192 x 8192, no box", huge, 0, 0);
    return 0;
}
