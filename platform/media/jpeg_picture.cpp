#include "platform/media/jpeg_picture.h"

#include <algorithm>
#include <cassert>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "platform/media/exif_orientation.h"

namespace qb {

namespace {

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

std::uint32_t pixelOf(const unsigned char* rgb) {
    return static_cast<std::uint32_t>(rgb[0]) << 16 | static_cast<std::uint32_t>(rgb[1]) << 8 | rgb[2];
}

// Rows of the picture as stored (w x h) put upright into the result.
class UprightSink {
public:
    UprightSink(ExifOrientation o, int w, int h, Bitmap& out) : o_(o), w_(w), h_(h), out_(out) {
        assert(out.width() == (swapsSides(o) ? h : w) && out.height() == (swapsSides(o) ? w : h));
    }
    void put(int y, const std::uint32_t* row) {
        if (o_ == 1) {
            std::copy_n(row, w_, out_.row(y));
            return;
        }
        int ux = 0, uy = 0;
        for (int x = 0; x < w_; ++x) {
            uprightPosition(o_, w_, h_, x, y, ux, uy);
            out_.row(uy)[ux] = row[x];
        }
    }

private:
    ExifOrientation o_;
    int w_, h_;
    Bitmap& out_;
};

// Averages decoded rows of width inW into rows of outW x outH (each output
// pixel the mean of the input pixels that fall on it).
class RowAverager {
public:
    RowAverager(int inW, int inH, int outW, int outH, UprightSink& sink) : inH_(inH), outH_(outH), sink_(sink) {
        column_.resize(static_cast<std::size_t>(inW));
        for (int x = 0; x < inW; ++x)
            column_[static_cast<std::size_t>(x)] = static_cast<std::uint32_t>(static_cast<long long>(x) * outW / inW);
        sums_.assign(static_cast<std::size_t>(outW) * 3, 0);
        counts_.assign(static_cast<std::size_t>(outW), 0);
        row_.assign(static_cast<std::size_t>(outW), 0);
    }
    void add(int y, const unsigned char* rgb) {
        const int oy = static_cast<int>(static_cast<long long>(y) * outH_ / inH_);
        if (oy != rowY_) flush();
        rowY_ = oy;
        for (std::size_t x = 0; x < column_.size(); ++x, rgb += 3) {
            const std::size_t ox = column_[x];
            sums_[3 * ox] += rgb[0];
            sums_[3 * ox + 1] += rgb[1];
            sums_[3 * ox + 2] += rgb[2];
            ++counts_[ox];
        }
    }
    void flush() {
        if (rowY_ < 0) return;
        for (std::size_t x = 0; x < counts_.size(); ++x) {
            const std::uint32_t n = std::max<std::uint32_t>(1, counts_[x]);
            row_[x] = static_cast<std::uint32_t>((sums_[3 * x] / n) << 16 | (sums_[3 * x + 1] / n) << 8 |
                                                 (sums_[3 * x + 2] / n));
        }
        sink_.put(rowY_, row_.data());
        std::fill(sums_.begin(), sums_.end(), 0);
        std::fill(counts_.begin(), counts_.end(), 0);
        rowY_ = -1;
    }

private:
    int inH_, outH_;
    UprightSink& sink_;
    int rowY_ = -1;
    std::vector<std::uint32_t> column_;  // the output column of each input column
    // One output pixel may gather up to kMaxJpegSide² values of 255: past 2^32.
    std::vector<std::uint64_t> sums_;
    std::vector<std::uint32_t> counts_;
    std::vector<std::uint32_t> row_;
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

// The orientation the first Exif block among the saved APP1 segments names.
ExifOrientation orientationOf(const jpeg_decompress_struct& info) {
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0)
            return exifOrientation(m->data, m->data_length);
    return 1;
}

// The smallest of libjpeg's scales M/8 (M = 1..8) that still decodes a
// w x h picture at least as large as shownW x shownH.
unsigned scaleEighths(unsigned w, unsigned h, int shownW, int shownH) {
    for (unsigned m = 1; m < 8; ++m)
        if ((w * m + 7) / 8 >= unsigned(shownW) && (h * m + 7) / 8 >= unsigned(shownH)) return m;
    return 8;
}

// Everything with a destructor lives in State, made before the jump target
// and freed after it, so that leaving by longjmp skips no destructor.
struct State {
    Bitmap picture;
    std::vector<unsigned char> line;
    std::vector<std::uint32_t> pixels;
    std::unique_ptr<UprightSink> sink;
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
    // Counts everything libjpeg allocates: a picture that needs more (a
    // progressive one keeps all its coefficients) ends with an error.
    info.mem->max_memory_to_use = kMaxJpegDecoderMemory;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width == 0 || info.image_height == 0 ||
        info.image_width > unsigned(kMaxJpegSide) || info.image_height > unsigned(kMaxJpegSide) ||
        static_cast<long long>(info.image_width) * info.image_height > kMaxJpegPixels) {
        jpeg_destroy_decompress(&info);
        delete state;
        return {};
    }
    const ExifOrientation orientation = orientationOf(info);
    const bool swap = swapsSides(orientation);
    // The box holds the picture upright; shownW x shownH is its size as stored.
    int shownW = 0, shownH = 0;
    {
        const int uw = static_cast<int>(swap ? info.image_height : info.image_width);
        const int uh = static_cast<int>(swap ? info.image_width : info.image_height);
        int fitW = 0, fitH = 0;
        fitInto(uw, uh, maxWidth, maxHeight, fitW, fitH);
        shownW = swap ? fitH : fitW;
        shownH = swap ? fitW : fitH;
    }
    info.scale_num = scaleEighths(info.image_width, info.image_height, shownW, shownH);
    info.scale_denom = 8;
    // libjpeg gives CMYK only as CMYK: it is turned into RGB row by row.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    const bool inverted = info.saw_Adobe_marker;  // Adobe writes CMYK inverted
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    const int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
    assert(w >= shownW && h >= shownH);
    shownW = std::min(w, shownW), shownH = std::min(h, shownH);
    state->picture.setSize(swap ? shownH : shownW, swap ? shownW : shownH, clBlack);
    state->line.resize(static_cast<std::size_t>(w) * (cmyk ? 4 : 3));
    state->pixels.resize(static_cast<std::size_t>(w));
    state->sink = std::make_unique<UprightSink>(orientation, shownW, shownH, state->picture);
    state->averager = std::make_unique<RowAverager>(w, h, shownW, shownH, *state->sink);
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW row = state->line.data();
        jpeg_read_scanlines(&info, &row, 1);
        if (cmyk) cmykToRgb(state->line.data(), w, inverted);
        if (w == shownW && h == shownH) {
            // Shown at the decoded size: the row as it is.
            const unsigned char* p = state->line.data();
            for (int x = 0; x < w; ++x, p += 3) state->pixels[static_cast<std::size_t>(x)] = pixelOf(p);
            state->sink->put(y, state->pixels.data());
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
