/*
 * Tests decodeJpeg on pictures made by ffmpeg or by encodeJpeg. It covers failure on broken or cut
 * data, scaling into a box, refusal of huge declared sizes, and Exif orientation. ffmpegJpeg
 * writes one frame into a temporary folder and reads it back. withDeclaredSize rewrites the frame
 * header so that it declares another size.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/media/jpeg_picture.h"
#include "platform/media/testing/jpeg_writer.h"

namespace qb {
namespace {

// If the file cannot be opened, the stream iterator equals the end at once, so the result is an
// empty vector.
std::vector<unsigned char> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "-frames:v 1" keeps one picture and "-q:v 2" asks for high quality. Empty when ffmpeg exits with
// an error or has not finished after 30 s.
std::vector<unsigned char> ffmpegJpeg(const QString& folder, const QStringList& source) {
    const QString path = folder + "/p.jpg";
    QProcess ff;
    ff.start("ffmpeg", QStringList{"-nostdin", "-loglevel", "error", "-y"} + source +
                           QStringList{"-frames:v", "1", "-q:v", "2", path});
    if (!ff.waitForFinished(30000) || ff.exitCode() != 0) return {};
    return readAll(path.toStdString());
}

// A 64 × 32 picture, red on the left half and blue on the right.
std::vector<unsigned char> redBlueJpeg(const QString& folder) {
    // hstack puts the two 32 x 32 inputs side by side, which gives 64 x 32.
    return ffmpegJpeg(folder, {"-f", "lavfi", "-i", "color=red:size=32x32", "-f", "lavfi", "-i",
                               "color=blue:size=32x32", "-filter_complex", "hstack"});
}

TEST(JpegPicture, BrokenDataGivesNoPictureAndCutDataWhatThereIs) {
    QTemporaryDir dir;
    const auto data = ffmpegJpeg(dir.path(), {"-f", "lavfi", "-i", "testsrc2=size=320x240"});
    // The size check makes sure that a cut at three quarters falls in the scan data, well past the
    // header.
    ASSERT_GT(data.size(), 4000u);
    const std::vector<unsigned char> garbage(500, 0x5A);
    EXPECT_TRUE(decodeJpeg(garbage.data(), garbage.size()).empty());
    EXPECT_TRUE(decodeJpeg(data.data(), 20).empty());  // cut inside the header
    EXPECT_TRUE(decodeJpeg(nullptr, 0).empty());
    // The header survives this cut, so a picture of the declared size still comes back.
    const Bitmap cut = decodeJpeg(data.data(), data.size() * 3 / 4);
    EXPECT_EQ(cut.width(), 320);
    EXPECT_EQ(cut.height(), 240);
}

// The same picture with the size in its frame header replaced.
std::vector<unsigned char> withDeclaredSize(std::vector<unsigned char> jpeg, int w, int h) {
    // Looks for a baseline (FFC0) or progressive (FFC2) frame header. After the marker come a
    // two-byte length and a precision byte, then the height at i+5..6 and the width at i+7..8,
    // both big-endian. The bound i + 9 keeps i+8 in range, and the result is empty when no frame
    // header is found.
    for (std::size_t i = 0; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            // Example: 8192 is 0x2000, so the bytes written are 0x20 and 0x00.
            jpeg[i + 5] = static_cast<unsigned char>(h >> 8);
            jpeg[i + 6] = static_cast<unsigned char>(h);
            jpeg[i + 7] = static_cast<unsigned char>(w >> 8);
            jpeg[i + 8] = static_cast<unsigned char>(w);
            return jpeg;
        }
    return {};
}

// Whole without a box (0 x 0), else no larger than the box, aspect kept.
TEST(JpegPicture, DecodesSizeAndColoursWithinItsBox) {
    QTemporaryDir dir;
    const auto data = redBlueJpeg(dir.path());
    ASSERT_FALSE(data.empty());
    // The scale is the smaller ratio of the bounded sides, and pictures are never enlarged. Box 16
    // x 16 on 64 x 32 takes 1/4 and gives 16 x 8. Box 0 x 8 bounds only the height (8/32) and also
    // gives 16 x 8. Box 20 x 0 gives 20 x 10.
    const struct {
        int boxW, boxH, w, h;
    } cases[] = {{0, 0, 64, 32}, {16, 16, 16, 8},      {64, 100, 64, 32},
                 {0, 8, 16, 8},  {1000, 1000, 64, 32}, {20, 0, 20, 10}};
    for (const auto& c : cases) {
        // The trace packs the box into one number, for example a 16 x 16 box shows 160016.
        SCOPED_TRACE(c.boxW * 10000 + c.boxH);
        const Bitmap b = decodeJpeg(data.data(), data.size(), c.boxW, c.boxH);
        ASSERT_EQ(b.width(), c.w);
        ASSERT_EQ(b.height(), c.h);
        // Samples at 1/8 and 7/8 of the width stay clear of the seam between red and blue, where
        // compression mixes the two colours.
        const Color left = b.pixel(c.w / 8, c.h / 2), right = b.pixel(c.w * 7 / 8, c.h / 2);
        EXPECT_GT(redOf(left), 200);
        EXPECT_LT(blueOf(left), 60);
        EXPECT_GT(blueOf(right), 200);
        EXPECT_LT(redOf(right), 60);
    }
}

// A cover of a few hundred bytes that declares 8192 x 8192 pixels: decoded at
// the size of its box, not whole; declared sizes past the limits are refused.
TEST(JpegPicture, AHugeDeclaredSizeCostsOnlyItsBoxOrIsRefused) {
    QTemporaryDir dir;
    const auto small = ffmpegJpeg(dir.path(), {"-f", "lavfi", "-i", "color=green:size=16x16"});
    ASSERT_FALSE(small.empty());
    auto huge = withDeclaredSize(small, 8192, 8192);
    ASSERT_FALSE(huge.empty());
    // At most 225 bytes are kept, so the scan data is nearly gone. A box of 164 x 164 still yields
    // a picture of exactly that size.
    huge.resize(std::min<std::size_t>(huge.size(), 225));
    const Bitmap cover = decodeJpeg(huge.data(), huge.size(), 164, 164);
    EXPECT_EQ(cover.width(), 164);
    EXPECT_EQ(cover.height(), 164);

    const struct { int w, h; } refused[] = {{20000, 100}, {100, 20000}, {16000, 6400}, {65500, 65500}};
    for (const auto& r : refused) {
        SCOPED_TRACE(std::to_string(r.w) + "x" + std::to_string(r.h));
        // Each refused size must fail both with a box and whole.
        const auto declared = withDeclaredSize(small, r.w, r.h);
        EXPECT_TRUE(decodeJpeg(declared.data(), declared.size(), 164, 164).empty());
        EXPECT_TRUE(decodeJpeg(declared.data(), declared.size()).empty());
    }
}

// A photo with a red, green, blue and white quarter (top left, top right,
// bottom left, bottom right as stored) comes out upright for each Exif
// orientation, also in a box and with the Exif numbers in either order.
TEST(JpegPicture, PhotosComeOutUprightByTheirExifOrientation) {
    constexpr Color R = rgb(255, 0, 0), G = rgb(0, 255, 0), B = rgb(0, 0, 255), W = rgb(255, 255, 255);
    // The stored picture is 128 x 64, and it splits into quarters at y 32 and x 64.
    const auto quarters = [](int x, int y) -> std::array<unsigned char, 3> {
        if (y < 32) return x < 64 ? std::array<unsigned char, 3>{255, 0, 0} : std::array<unsigned char, 3>{0, 255, 0};
        return x < 64 ? std::array<unsigned char, 3>{0, 0, 255} : std::array<unsigned char, 3>{255, 255, 255};
    };
    const struct {
        int orientation;
        Color topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {{0, R, G, B, W}, {1, R, G, B, W}, {2, G, R, W, B}, {3, W, B, G, R}, {4, B, W, R, G},
                 {5, R, B, G, W}, {6, B, R, W, G}, {7, W, G, B, R}, {8, G, W, R, B}, {9, R, G, B, W}};
    // A tolerance of 40 per channel absorbs the loss from JPEG compression.
    const auto near = [](Color a, Color b) {
        return std::abs(redOf(a) - redOf(b)) < 40 && std::abs(greenOf(a) - greenOf(b)) < 40 &&
               std::abs(blueOf(a) - blueOf(b)) < 40;
    };
    for (const auto& c : cases)
        for (const bool motorola : {false, true})
            for (const bool boxed : {false, true}) {
                // II and MM are the Exif byte-order marks: Intel (little-endian) and Motorola
                // (big-endian).
                SCOPED_TRACE(std::to_string(c.orientation) + (motorola ? " MM" : " II") + (boxed ? " box" : ""));
                mediatest::JpegOptions options;
                options.orientation = c.orientation;
                options.bigEndianExif = motorola;
                options.quality = 95;
                const auto data = mediatest::encodeJpeg(128, 64, quarters, options);
                const Bitmap b = decodeJpeg(data.data(), data.size(), boxed ? 40 : 0, boxed ? 40 : 0);
                const bool upright = c.orientation >= 5 && c.orientation <= 8;
                // Example: in a 40 x 40 box, orientation 6 turns the picture to 64 x 128, which
                // scales to 20 x 40. Orientation 1 keeps 128 x 64, which scales to 40 x 20.
                const int w = boxed ? (upright ? 20 : 40) : (upright ? 64 : 128);
                const int h = boxed ? (upright ? 40 : 20) : (upright ? 128 : 64);
                ASSERT_EQ(b.width(), w);
                ASSERT_EQ(b.height(), h);
                // The samples sit 1/8 in from each edge; for w = 40 that gives x0 = 5 and x1 = 34.
                const int x0 = w / 8, x1 = w - 1 - w / 8, y0 = h / 8, y1 = h - 1 - h / 8;
                EXPECT_PRED2(near, b.pixel(x0, y0), c.topLeft);
                EXPECT_PRED2(near, b.pixel(x1, y0), c.topRight);
                EXPECT_PRED2(near, b.pixel(x0, y1), c.bottomLeft);
                EXPECT_PRED2(near, b.pixel(x1, y1), c.bottomRight);
            }
}

}  // namespace
}  // namespace qb
