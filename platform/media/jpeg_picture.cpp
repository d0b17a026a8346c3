#include "platform/media/jpeg_picture.h"

#include <algorithm>
#include <cassert>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace qb {

namespace {

// What libjpeg may allocate for one picture beyond the rows it hands out
// (a progressive picture keeps all its coefficients): a bigger need ends the
// decoding with an error instead of growing the program.
constexpr long kMaxDecoderMemory = 96L * 1024 * 1024;

struct ErrorJump {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1); }
void onMessage(j_common_ptr) {}  // warnings of damaged pictures stay quiet

// The size a w x h picture is shown at inside a box (0: unbounded), aspect kept.
void fitInto(int w, int h, int maxW, int maxH, int& outW, int& outH) {
    double f = 1.0;
    if (maxW > 0 && w > maxW) f = std::min(f, double(maxW) / w);
    if (maxH > 0 && h > maxH) f = std::min(f, double(maxH) / h);
    outW = std::max(1, static_cast<int>(w * f));
    outH = std::max(1, static_cast<int>(h * f));
}

// Averages decoded rows of width inW into a bitmap of outW x outH (each
// output pixel the mean of the input pixels that fall on it).
class RowAverager {
public:
    RowAverager(int inW, int inH, Bitmap& out) : inW_(inW), inH_(inH), out_(out) {
        sums_.assign(static_cast<std::size_t>(out.width()) * 3, 0);
        counts_.assign(static_cast<std::size_t>(out.width()), 0);
    }
    void add(int y, const unsigned char* rgb) {
        const int oy = static_cast<int>(static_cast<long long>(y) * out_.height() / inH_);
        if (oy != rowY_) flush();
        rowY_ = oy;
        for (int x = 0; x < inW_; ++x) {
            const auto ox = static_cast<std::size_t>(static_cast<long long>(x) * out_.width() / inW_);
            const unsigned char* p = rgb + static_cast<std::size_t>(x) * 3;
            sums_[3 * ox] += p[0];
            sums_[3 * ox + 1] += p[1];
            sums_[3 * ox + 2] += p[2];
            ++counts_[ox];
        }
    }
    void flush() {
        if (rowY_ < 0) return;
        std::uint32_t* row = out_.row(rowY_);
        for (std::size_t x = 0; x < counts_.size(); ++x) {
            const std::uint64_t n = std::max<std::uint64_t>(1, counts_[x]);
            row[x] = static_cast<std::uint32_t>((sums_[3 * x] / n) << 16 | (sums_[3 * x + 1] / n) << 8 |
                                                (sums_[3 * x + 2] / n));
        }
        std::fill(sums_.begin(), sums_.end(), 0);
        std::fill(counts_.begin(), counts_.end(), 0);
        rowY_ = -1;
    }

private:
    int inW_, inH_;
    Bitmap& out_;
    int rowY_ = -1;
    std::vector<std::uint64_t> sums_;
    std::vector<std::uint64_t> counts_;
};

// CMYK pixels (4 bytes each) to RGB (3 bytes each) in place, from the left.
void cmykToRgb(unsigned char* line, int w, bool inverted) {
    for (int x = 0; x < w; ++x) {
        const unsigned char* in = line + static_cast<std::size_t>(x) * 4;
        unsigned c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        unsigned char* out = line + static_cast<std::size_t>(x) * 3;
        out[0] = static_cast<unsigned char>(c * k / 255);
        out[1] = static_cast<unsigned char>(m * k / 255);
        out[2] = static_cast<unsigned char>(y * k / 255);
    }
}

// Everything with a destructor lives in State, made before the jump target
// and freed after it, so that leaving by longjmp skips no destructor.
struct State {
    Bitmap picture;
    std::vector<unsigned char> line;
    std::unique_ptr<RowAverager> averager;
};

}  // namespace

Bitmap decodeJpeg(const unsigned char* data, std::size_t size, int maxWidth, int maxHeight, bool* complete) {
    if (complete) *complete = false;
    if (!data || size < 4) return {};
    jpeg_decompress_struct info{};
    ErrorJump err{};
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onError;
    err.mgr.output_message = onMessage;
    State* state = new State();  // not changed after the jump target: valid after a jump
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        delete state;
        return {};
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width == 0 || info.image_height == 0 ||
        info.image_width > unsigned(kMaxJpegSide) || info.image_height > unsigned(kMaxJpegSide) ||
        static_cast<long long>(info.image_width) * info.image_height > kMaxJpegPixels) {
        jpeg_destroy_decompress(&info);
        delete state;
        return {};
    }
    int shownW = 0, shownH = 0;
    fitInto(static_cast<int>(info.image_width), static_cast<int>(info.image_height), maxWidth, maxHeight, shownW,
            shownH);
    // The largest reduction libjpeg offers that still gives at least the shown size.
    info.scale_num = 1;
    info.scale_denom = 1;
    for (unsigned denom : {8u, 4u, 2u}) {
        if (info.image_width / denom >= unsigned(shownW) && info.image_height / denom >= unsigned(shownH)) {
            info.scale_denom = denom;
            break;
        }
    }
    // libjpeg gives CMYK only as CMYK: it is turned into RGB row by row.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    const bool inverted = info.saw_Adobe_marker;  // Adobe writes CMYK inverted
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    const int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
    assert(w >= shownW && h >= shownH);
    state->picture.setSize(std::min(w, shownW), std::min(h, shownH), clBlack);
    state->line.resize(static_cast<std::size_t>(w) * (cmyk ? 4 : 3));
    state->averager = std::make_unique<RowAverager>(w, h, state->picture);
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW row = state->line.data();
        jpeg_read_scanlines(&info, &row, 1);
        if (cmyk) cmykToRgb(state->line.data(), w, inverted);
        if (w == shownW && h == shownH) {
            // Shown at the decoded size: the row as it is.
            std::uint32_t* out = state->picture.row(y);
            const unsigned char* p = state->line.data();
            for (int x = 0; x < w; ++x, p += 3)
                out[x] = static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
            continue;
        }
        state->averager->add(y, state->line.data());
    }
    state->averager->flush();
    jpeg_finish_decompress(&info);
    // A cut or damaged picture decodes with warnings (the gaps grey).
    const bool whole = err.mgr.num_warnings == 0;
    jpeg_destroy_decompress(&info);
    if (complete) *complete = whole;
    Bitmap picture = std::move(state->picture);
    delete state;
    return picture;
}

}  // namespace qb
