#include "platform/media/jpeg_picture.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace qb {

namespace {
struct ErrorJump {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1); }
void onMessage(j_common_ptr) {}  // warnings are not shown
}  // namespace

Bitmap decodeJpeg(const unsigned char* data, std::size_t size) {
    if (!data || size < 4) return {};
    jpeg_decompress_struct info{};
    ErrorJump err{};
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onError;
    err.mgr.output_message = onMessage;
    // Nothing with a destructor lives between here and the jump target.
    Bitmap* result = new Bitmap();
    std::vector<unsigned char>* line = new std::vector<unsigned char>();
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        delete line;
        delete result;
        return {};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
    result->setSize(w, h, clBlack);
    line->resize(static_cast<std::size_t>(w) * 3);
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW row = line->data();
        jpeg_read_scanlines(&info, &row, 1);
        std::uint32_t* out = result->row(y);
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = line->data() + static_cast<std::size_t>(x) * 3;
            out[x] = (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    Bitmap picture = std::move(*result);
    delete result;
    delete line;
    return picture;
}

}  // namespace qb
