/*
 * Decodes JPEG bytes with libjpeg into a Bitmap of 0xRRGGBB pixels. decodeRgb does the library
 * work and turns library errors into a false result by a long jump. decodeJpeg packs its 3-byte
 * pixels into the bitmap rows, and out is replaced only on success.
 */
#include "tagsmith/jpeg_picture.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace qb::tagsmith {

namespace {

// Both sides are checked against this before any buffer is made, which bounds the RGB buffer at
// 8192 × 8192 × 3 bytes.
constexpr unsigned kMaxSide = 8192;

struct ErrorManager {
    // pub must be the first member, because the library keeps a pointer to it and onError casts
    // that pointer back to the whole ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    // The library's own error exit ends the program; this jumps back into decodeRgb instead, where
    // setjmp then returns 1.
    std::longjmp(err->jump, 1);
}

void onMessage(j_common_ptr) {}  // warnings of damaged pictures stay quiet

// Decodes into rgb (3 bytes a pixel); the jump target holds no object with a
// destructor, so leaving it by longjmp skips nothing.
bool decodeRgb(const std::uint8_t* data, std::size_t length, std::vector<std::uint8_t>& rgb, unsigned& width,
               unsigned& height) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.output_message = onMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(length));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || cinfo.image_width == 0 || cinfo.image_height == 0 ||
        cinfo.image_width > kMaxSide || cinfo.image_height > kMaxSide) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // The output is requested as RGB so that each row holds 3 bytes a pixel, the stride the row
    // pointers below use.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    width = cinfo.output_width;
    height = cinfo.output_height;
    rgb.resize(std::size_t(width) * height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rgb.data() + std::size_t(cinfo.output_scanline) * width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

bool decodeJpeg(const std::uint8_t* data, std::size_t length, Bitmap& out) {
    if (length == 0) return false;
    std::vector<std::uint8_t> rgb;
    unsigned w = 0, h = 0;
    if (!decodeRgb(data, length, rgb, w, h)) return false;
    Bitmap b(static_cast<int>(w), static_cast<int>(h));
    for (unsigned y = 0; y < h; ++y) {
        std::uint32_t* dst = b.row(static_cast<int>(y));
        const std::uint8_t* src = rgb.data() + std::size_t(y) * w * 3;
        for (unsigned x = 0; x < w; ++x)
            dst[x] = (std::uint32_t(src[3 * x]) << 16) | (std::uint32_t(src[3 * x + 1]) << 8) | src[3 * x + 2];
    }
    out = std::move(b);
    return true;
}

}  // namespace qb::tagsmith
