#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/media/jpeg_picture.h"

namespace qb {
namespace {

std::vector<unsigned char> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
    return ffmpegJpeg(folder, {"-f", "lavfi", "-i", "color=red:size=32x32", "-f", "lavfi", "-i",
                               "color=blue:size=32x32", "-filter_complex", "hstack"});
}

TEST(JpegPicture, DecodesSizeAndColours) {
    QTemporaryDir dir;
    const auto data = redBlueJpeg(dir.path());
    ASSERT_FALSE(data.empty());
    const Bitmap b = decodeJpeg(data.data(), data.size());
    ASSERT_EQ(b.width(), 64);
    ASSERT_EQ(b.height(), 32);
    const Color left = b.pixel(8, 16), right = b.pixel(56, 16);
    EXPECT_GT(redOf(left), 200);
    EXPECT_LT(blueOf(left), 60);
    EXPECT_GT(blueOf(right), 200);
    EXPECT_LT(redOf(right), 60);
}

TEST(JpegPicture, BrokenDataGivesNoPictureAndCutDataWhatThereIs) {
    QTemporaryDir dir;
    const auto data = ffmpegJpeg(dir.path(), {"-f", "lavfi", "-i", "testsrc2=size=320x240"});
    ASSERT_GT(data.size(), 4000u);
    const std::vector<unsigned char> garbage(500, 0x5A);
    EXPECT_TRUE(decodeJpeg(garbage.data(), garbage.size()).empty());
    EXPECT_TRUE(decodeJpeg(data.data(), 20).empty());  // cut inside the header
    EXPECT_TRUE(decodeJpeg(nullptr, 0).empty());
    const Bitmap cut = decodeJpeg(data.data(), data.size() * 3 / 4);
    EXPECT_EQ(cut.width(), 320);
    EXPECT_EQ(cut.height(), 240);
}

}  // namespace
}  // namespace qb
