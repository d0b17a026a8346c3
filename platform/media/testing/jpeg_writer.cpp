/*
 * Builds small JPEG files in memory with libjpeg for tests. The public functions turn their
 * arguments into JpegOptions and a row-filling callback, and encode runs the compressor: RGB
 * pixels come from a per-pixel function, CMYK pictures are one colour with an Adobe marker, and
 * options add progressive scans, unsubsampled colour and an Exif orientation block in either byte
 * order.
 */
#include "platform/media/testing/jpeg_writer.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace qb::mediatest {

namespace {

// A w x h picture of `components` bytes per pixel in colour space `space`;
// fill writes row y.
// An APP1 Exif block with one entry in its first directory: the orientation.
std::vector<unsigned char> exifBlock(int orientation, bool bigEndian) {
    // Only the low byte of the orientation is written, so it must lie in 0..255; the values 1..8
    // fit.
    const auto o = static_cast<unsigned char>(orientation);
    if (bigEndian)
        return {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 0x2A, 0, 0, 0, 8,  // header, first directory at 8
                0, 1,                                                    // one entry
                0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, o, 0, 0,                // orientation, SHORT, 1 value
                0, 0, 0, 0};                                             // no further directory
    return {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2A, 0, 8, 0, 0, 0,
            1, 0,
            0x12, 0x01, 3, 0, 1, 0, 0, 0, o, 0, 0, 0,
            0, 0, 0, 0};
}

std::vector<unsigned char> encode(int w, int h, int components, J_COLOR_SPACE space, const JpegOptions& options,
                                  bool adobe, const std::function<void(int y, unsigned char* row)>& fill) {
    jpeg_compress_struct c;
    // libjpeg's standard error manager ends the process on a fatal error, so a test with bad
    // parameters stops there.
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer with malloc and grows it as needed; it is copied into
    // the result and freed below.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = components;
    c.in_color_space = space;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, options.quality, TRUE);
    if (adobe) c.write_Adobe_marker = TRUE;
    // Every component gets 1 × 1 sampling, so colour keeps full resolution (4:4:4) instead of the
    // defaults' subsampling.
    if (options.fullColour)
        for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    if (options.progressive) jpeg_simple_progression(&c);
    // No JFIF APP0 is written when an Exif block is; markers must go between jpeg_start_compress
    // and the first scanline, as below.
    if (options.orientation > 0) c.write_JFIF_header = FALSE;
    jpeg_start_compress(&c, TRUE);
    if (options.orientation > 0) {
        const std::vector<unsigned char> exif = exifBlock(options.orientation, options.bigEndianExif);
        jpeg_write_marker(&c, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
    }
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

// Keeps the older signature: quality and progressive set the matching fields, the rest of
// JpegOptions stays at its defaults.
std::vector<unsigned char> encodeJpeg(int w, int h, const JpegPixel& pixel, int quality, bool progressive) {
    JpegOptions options;
    options.quality = quality;
    options.progressive = progressive;
    return encodeJpeg(w, h, pixel, options);
}

std::vector<unsigned char> encodeJpeg(int w, int h, const JpegPixel& pixel, const JpegOptions& options) {
    // Each row takes the three bytes pixel(x, y) returns for every x.
    return encode(w, h, 3, JCS_RGB, options, false, [&](int y, unsigned char* row) {
        for (int x = 0; x < w; ++x) {
            const auto rgb = pixel(x, y);
            for (std::size_t k = 0; k < 3; ++k) row[static_cast<std::size_t>(x) * 3 + k] = rgb[k];
        }
    });
}

// The Adobe marker makes decodeJpeg read these values as inverted CMYK; every pixel of every row
// is the same four bytes.
std::vector<unsigned char> encodeCmykJpeg(int w, int h, std::array<unsigned char, 4> cmyk) {
    JpegOptions options;
    options.quality = 95;
    return encode(w, h, 4, JCS_CMYK, options, true, [&](int, unsigned char* row) {
        for (int x = 0; x < w; ++x)
            for (std::size_t k = 0; k < 4; ++k) row[static_cast<std::size_t>(x) * 4 + k] = cmyk[k];
    });
}

}  // namespace qb::mediatest
