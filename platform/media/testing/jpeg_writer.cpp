#include "platform/media/testing/jpeg_writer.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace qb::mediatest {

namespace {

// A w x h picture of `components` bytes per pixel in colour space `space`;
// fill writes row y.
std::vector<unsigned char> encode(int w, int h, int components, J_COLOR_SPACE space, int quality, bool progressive,
                                  bool adobe, const std::function<void(int y, unsigned char* row)>& fill) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = components;
    c.in_color_space = space;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (adobe) c.write_Adobe_marker = TRUE;
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(w) * static_cast<std::size_t>(components));
    while (c.next_scanline < c.image_height) {
        fill(static_cast<int>(c.next_scanline), row.data());
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<unsigned char> result(out, out + size);
    jpeg_destroy_compress(&c);
    std::free(out);
    return result;
}

}  // namespace

std::vector<unsigned char> encodeJpeg(int w, int h, const JpegPixel& pixel, int quality, bool progressive) {
    return encode(w, h, 3, JCS_RGB, quality, progressive, false, [&](int y, unsigned char* row) {
        for (int x = 0; x < w; ++x) {
            const auto rgb = pixel(x, y);
            for (std::size_t k = 0; k < 3; ++k) row[static_cast<std::size_t>(x) * 3 + k] = rgb[k];
        }
    });
}

std::vector<unsigned char> encodeCmykJpeg(int w, int h, std::array<unsigned char, 4> cmyk) {
    return encode(w, h, 4, JCS_CMYK, 95, false, true, [&](int, unsigned char* row) {
        for (int x = 0; x < w; ++x)
            for (std::size_t k = 0; k < 4; ++k) row[static_cast<std::size_t>(x) * 4 + k] = cmyk[k];
    });
}

}  // namespace qb::mediatest
