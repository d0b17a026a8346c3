// The picture show by its pixels in virtual time: loading and placing,
// the three transitions, the notice on every third picture, the "ZX"
// intervals, damaged, greyscale and CMYK files, the "Bilder" box.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "platform/core/regular_file.h"
#include "platform/media/testing/jpeg_writer.h"
#include "singalo/core/picture_show.h"
#include "singalo/tbild_form.h"
#include "platform/testing/temp_home.h"
#include "singalo/tests/singalo_rig.h"

namespace qb::singalo::testing {
namespace {

namespace fs = std::filesystem;
using Rgb = std::array<unsigned char, 3>;

std::string tempDir() { return qb::testing::makeTempDir("pictures"); }

void writeBytes(const std::string& path, const std::vector<unsigned char>& b) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::string jpeg(const std::string& path, int w, int h, Rgb c = {200, 100, 50}) {
    writeBytes(path, mediatest::encodeJpeg(w, h, [c](int, int) { return c; }));
    return path;
}

// A bitmap file of one colour: exact pixels for the mixing.
std::string bmp(const std::string& path, int w, int h, Rgb c) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(c[0], c[1], c[2]));
    EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
    return path;
}

// A CMYK JPEG as Adobe programs write it (inverted values: no black ink,
// the colour's own bytes as the inverted cyan, magenta and yellow).
std::string cmykJpeg(const std::string& path, int w, int h, Rgb rgb) {
    writeBytes(path, mediatest::encodeCmykJpeg(w, h, {rgb[0], rgb[1], rgb[2], 255}));
    return path;
}

Rgb at(const TBildForm& f, int x, int y) {
    const std::uint32_t p = f.Image.bitmap().row(y)[x];
    return {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p)};
}

bool near(Rgb a, Rgb b, int tolerance = 6) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

constexpr Rgb kBlack{0, 0, 0};

// Blends to the picture and lets the transition run to its end.
void showAndSettle(TBildForm& f, VirtualLoop& loop, const std::string& path) {
    f.zeichnebild(path, false);
    f.loader().waitIdle();
    loop.advance(2000);
}

TEST(PictureShow, PlacedAtTheTopCentredAndScaledDownToFit) {
    const std::string dir = tempDir();
    VirtualLoop loop;
    {
        TBildForm f(loop, 1920, 1080);
        f.Blendmodus = kHart;
        f.zeichnebild(jpeg(dir + "/a.jpg", 1024, 768), false);
        f.loader().waitIdle();  // the worker has made it
        loop.advance(10);
        EXPECT_TRUE(near(at(f, 448, 0), {200, 100, 50}));
        EXPECT_TRUE(near(at(f, 1471, 767), {200, 100, 50}));
        EXPECT_EQ(at(f, 447, 0), kBlack);
        EXPECT_EQ(at(f, 1472, 0), kBlack);
        EXPECT_EQ(at(f, 448, 768), kBlack);  // 312 black rows below
        EXPECT_EQ(at(f, 1000, 1079), kBlack);
        EXPECT_TRUE(f.visible());
    }
    {
        // A current camera's photo fills a 4:3 projector whole.
        TBildForm f(loop, 1024, 768);
        f.Blendmodus = kHart;
        f.zeichnebild(jpeg(dir + "/foto.jpg", 4000, 3000, {30, 160, 90}), false);
        f.loader().waitIdle();  // the worker has made it
        loop.advance(10);
        for (auto [x, y] : {std::pair{0, 0}, {1023, 0}, {0, 767}, {1023, 767}, {512, 384}})
            EXPECT_TRUE(near(at(f, x, y), {30, 160, 90})) << x << "," << y;
        // A wide picture on a 4:3 screen: whole, at the left and the top.
        f.zeichnebild(jpeg(dir + "/breit.JPEG", 2048, 512, {250, 250, 250}), false);
        f.loader().waitIdle();  // the worker has made it
        loop.advance(10);
        EXPECT_TRUE(near(at(f, 0, 0), {250, 250, 250}));
        EXPECT_TRUE(near(at(f, 1023, 255), {250, 250, 250}));
        EXPECT_EQ(at(f, 0, 256), kBlack);
    }
}

TEST(PictureShow, AMarkInTheTopLeftCornerStaysThere) {
    const std::string dir = tempDir();
    writeBytes(dir + "/mark.jpg", mediatest::encodeJpeg(64, 48, [](int x, int y) {
                   return x < 16 && y < 16 ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
               }));
    VirtualLoop loop;
    TBildForm f(loop, 64, 48);
    f.Blendmodus = kHart;
    f.zeichnebild(dir + "/mark.jpg", false);
    f.loader().waitIdle();  // the worker has made it
    loop.advance(10);
    EXPECT_TRUE(near(at(f, 2, 2), {255, 255, 255}, 20));
    EXPECT_TRUE(near(at(f, 2, 45), kBlack, 20));
    EXPECT_TRUE(near(at(f, 61, 2), kBlack, 20));
}

TEST(PictureShow, TransitionsStepByStepWithExactMixes) {
    const std::string dir = tempDir();
    const std::string red = bmp(dir + "/rot.bmp", 40, 30, {200, 100, 50});
    const std::string blue = bmp(dir + "/blau.bmp", 40, 30, {10, 20, 30});
    VirtualLoop loop;
    TBildForm f(loop, 40, 30);

    // "Hart": the new picture after 10 ms in one step.
    f.Blendmodus = kHart;
    f.zeichnebild(red, false);
    f.loader().waitIdle();  // the worker has made it
    loop.advance(9);
    EXPECT_EQ(at(f, 5, 5), kBlack);
    loop.advance(1);
    EXPECT_EQ(at(f, 5, 5), (Rgb{200, 100, 50}));
    EXPECT_FALSE(f.BlendTimer.enabled());

    // "Blende": five steps of 200 ms, each mix truncated.
    f.Blendmodus = kBlende;
    f.zeichnebild(blue, false);
    f.loader().waitIdle();  // the worker has made it
    const std::pair<int, Rgb> blende[] = {
        {10, {162, 84, 46}}, {200, {124, 68, 42}}, {200, {86, 52, 38}}, {200, {48, 36, 34}}, {200, {10, 20, 30}}};
    for (const auto& [ms, rgb] : blende) {
        loop.advance(ms);
        EXPECT_EQ(at(f, 20, 20), rgb) << f.Progress;
    }
    EXPECT_FALSE(f.BlendTimer.enabled());

    // "Aus/Ein" in ten steps: down to black at 50, then up to the new one.
    f.Blendmodus = kAusEin;
    f.Schrittweite = 10;
    f.zeichnebild(red, false);
    f.loader().waitIdle();  // the worker has made it
    const Rgb ausEin[] = {{8, 16, 24},  {6, 12, 18},  {4, 8, 12},    {2, 4, 6},     {0, 0, 0},
                          {40, 20, 10}, {80, 40, 20}, {120, 60, 30}, {160, 80, 40}, {200, 100, 50}};
    loop.advance(10);
    for (const Rgb& rgb : ausEin) {
        EXPECT_EQ(at(f, 1, 1), rgb) << f.Progress;
        loop.advance(200);
    }
    EXPECT_FALSE(f.BlendTimer.enabled());
}

TEST(PictureShow, DamagedAndMissingFilesKeepThePictureOtherColourSpacesShow) {
    const std::string dir = tempDir();
    VirtualLoop loop;
    TBildForm f(loop, 64, 48);
    f.Blendmodus = kHart;
    f.zeichnebild(jpeg(dir + "/gut.jpg", 64, 48, {200, 100, 50}), false);
    f.loader().waitIdle();  // the worker has made it
    loop.advance(10);
    ASSERT_TRUE(near(at(f, 10, 10), {200, 100, 50}));

    std::vector<unsigned char> whole = mediatest::encodeJpeg(64, 48, [](int, int) { return Rgb{0, 255, 0}; });
    whole.resize(whole.size() / 2);
    writeBytes(dir + "/halb.jpg", whole);
    writeBytes(dir + "/kaputt.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3});
    writeBytes(dir + "/text.jpg", {'k', 'e', 'i', 'n', ' ', 'B', 'i', 'l', 'd'});
    for (const char* bad : {"/halb.jpg", "/kaputt.jpg", "/text.jpg", "/fehlt.jpg"}) {
        f.zeichnebild(dir + bad, false);
        f.loader().waitIdle();  // the worker has tried
        loop.advance(10);
        EXPECT_FALSE(f.BlendTimer.enabled()) << bad;
        loop.advance(500);
        EXPECT_TRUE(near(at(f, 10, 10), {200, 100, 50})) << bad;
    }

    QImage grey(64, 48, QImage::Format_Grayscale8);
    grey.fill(QColor(128, 128, 128));
    ASSERT_TRUE(grey.save(QString::fromStdString(dir + "/grau.jpg"), "JPEG", 95));
    f.zeichnebild(dir + "/grau.jpg", false);
    f.loader().waitIdle();  // the worker has made it
    loop.advance(10);
    EXPECT_TRUE(near(at(f, 10, 10), {128, 128, 128}));

    f.zeichnebild(cmykJpeg(dir + "/cmyk.jpg", 64, 48, {40, 90, 220}), false);
    f.loader().waitIdle();  // the worker has made it
    loop.advance(10);
    EXPECT_TRUE(near(at(f, 10, 10), {40, 90, 220}, 8));
}

// A photo as a current camera makes it (24 MP, progressive, colours at full
// resolution), and a phone's portrait photo that is stored lying on its side
// (Exif orientation 6): both shown whole and upright on a 1920 x 1080 screen.
TEST(PictureShow, PhotosAsCamerasAndPhonesTakeThem) {
    const std::string dir = tempDir();
    mediatest::JpegOptions camera;
    camera.progressive = true;
    camera.fullColour = true;
    writeBytes(dir + "/kamera.jpg", mediatest::encodeJpeg(
                                        6000, 4000,
                                        [](int x, int y) {
                                            if (y >= 3000) return Rgb{0, 0, 255};
                                            return x < 3000 ? Rgb{255, 0, 0} : Rgb{0, 255, 0};
                                        },
                                        camera));
    mediatest::JpegOptions phone;
    phone.orientation = 6;
    // Stored 1600 x 1200; its left columns are the top of the upright photo.
    writeBytes(dir + "/telefon.jpg",
               mediatest::encodeJpeg(
                   1600, 1200, [](int x, int) { return x < 100 ? Rgb{255, 255, 255} : Rgb{60, 60, 60}; }, phone));

    VirtualLoop loop;
    TBildForm f(loop, 1920, 1080);
    f.Blendmodus = kHart;
    // 6000 x 4000 to 1620 x 1080, centred at x = 150.
    showAndSettle(f, loop, dir + "/kamera.jpg");
    const std::tuple<int, int, Rgb> camPoints[] = {
        {160, 10, {255, 0, 0}}, {1760, 10, {0, 255, 0}}, {160, 1075, {0, 0, 255}}, {1760, 1075, {0, 0, 255}},
        {149, 10, kBlack},      {1770, 10, kBlack}};
    for (const auto& [x, y, rgb] : camPoints) EXPECT_TRUE(near(at(f, x, y), rgb, 12)) << x << "," << y;

    // Upright 1200 x 1600 to 810 x 1080, centred at x = 555, its top band white.
    showAndSettle(f, loop, dir + "/telefon.jpg");
    const std::tuple<int, int, Rgb> phonePoints[] = {
        {960, 20, {255, 255, 255}}, {560, 20, {255, 255, 255}}, {1360, 20, {255, 255, 255}},
        {960, 100, {60, 60, 60}},   {960, 1075, {60, 60, 60}},  {554, 500, kBlack},
        {1365, 500, kBlack}};
    for (const auto& [x, y, rgb] : phonePoints) EXPECT_TRUE(near(at(f, x, y), rgb, 12)) << x << "," << y;
}

// --------------------------------------------------------------- bitmaps

void le(std::vector<unsigned char>& b, std::size_t at, long v, int n) {
    for (int i = 0; i < n; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

// A 24-bit bitmap file: red in the upper half, blue in the lower; rows
// bottom-up, or top-down (negative height).
std::vector<unsigned char> bitmap24(int w, int h, bool topDown) {
    const int stride = (w * 3 + 3) / 4 * 4;
    std::vector<unsigned char> b(54 + static_cast<std::size_t>(stride * h), 0);
    b[0] = 'B', b[1] = 'M';
    le(b, 2, static_cast<long>(b.size()), 4), le(b, 10, 54, 4), le(b, 14, 40, 4), le(b, 18, w, 4);
    le(b, 22, topDown ? -h : h, 4), le(b, 26, 1, 2), le(b, 28, 24, 2), le(b, 34, stride * h, 4);
    for (int r = 0; r < h; ++r) {
        const int y = topDown ? r : h - 1 - r;  // the picture's row stored r-th
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &b[54 + static_cast<std::size_t>(r * stride + x * 3)];
            if (y < h / 2) p[2] = 255;  // blue, green, red
            else p[0] = 255;
        }
    }
    return b;
}

// A 16 x 2 bitmap of 4 bits run-length coded: the upper row red, the lower
// blue (palette 0 blue, 1 red).
std::vector<unsigned char> bitmapRle4() {
    const unsigned char runs[] = {16, 0x00, 0, 0, 16, 0x11, 0, 1};  // lower row, end of row, upper row, end
    std::vector<unsigned char> b(62 + sizeof runs);
    b[0] = 'B', b[1] = 'M';
    le(b, 10, 62, 4), le(b, 14, 40, 4), le(b, 18, 16, 4), le(b, 22, 2, 4), le(b, 26, 1, 2), le(b, 28, 4, 2);
    le(b, 30, 2, 4), le(b, 34, sizeof runs, 4), le(b, 46, 2, 4);
    b[54] = 255;                                           // palette 0: blue
    b[60] = 255;                                           // palette 1: red (blue, green, red, 0)
    for (std::size_t i = 0; i < sizeof runs; ++i) b[62 + i] = runs[i];
    le(b, 2, static_cast<long>(b.size()), 4);
    return b;
}

std::string bytesOf(const std::vector<unsigned char>& b) { return {b.begin(), b.end()}; }

Rgb rgbAt(const Bitmap& b, int x, int y) {
    const std::uint32_t p = b.row(y)[x];
    return {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p)};
}

TEST(PictureShow, BitmapsOfEveryCommonLayoutReadUprightDamagedOnesAreRefused) {
    const std::string dir = tempDir();
    const bool magick = std::system("convert -version >/dev/null 2>&1") == 0;
    // ImageMagick's own bitmaps: 8 bits run-length coded, the oldest header
    // (12 bytes), and 32 bits with a version 5 header.
    std::vector<std::pair<std::string, std::string>> files = {
        {"top-down 24 bits", bytesOf(bitmap24(40, 20, true))},
        {"bottom-up 24 bits", bytesOf(bitmap24(40, 20, false))},
        {"run-length 4 bits", bytesOf(bitmapRle4())}};
    if (magick) {
        const std::string draw = "convert -size 40x20 xc:red -fill blue -draw 'rectangle 0,10 39,19' ";
        ASSERT_EQ(std::system((draw + "-type palette -compress RLE BMP3:" + dir + "/rle8.bmp").c_str()), 0);
        ASSERT_EQ(std::system((draw + "-type truecolor BMP2:" + dir + "/os2.bmp").c_str()), 0);
        ASSERT_EQ(std::system((draw + "-type truecolormatte BMP:" + dir + "/v5.bmp").c_str()), 0);
        for (const char* f : {"rle8", "os2", "v5"}) {
            std::string bytes;
            ASSERT_TRUE(readRegularFile(dir + "/" + f + ".bmp", bytes));
            files.emplace_back(f, bytes);
        }
        ASSERT_EQ(static_cast<unsigned char>(files[3].second[30]), 1);  // run-length coded indeed
    }
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        const Bitmap b = loadPictureBytes(bytes, 100, 100);
        if (b.empty()) {
            ADD_FAILURE() << "not read";
            continue;
        }
        EXPECT_EQ(rgbAt(b, 1, 0), (Rgb{255, 0, 0}));
        EXPECT_EQ(rgbAt(b, b.width() - 1, b.height() - 1), (Rgb{0, 0, 255}));
    }

    // Damaged: 30 bytes declaring 4135 x 4135 (the oldest header), rows cut
    // off, coded data shorter than it says, a header that ends early.
    std::vector<unsigned char> tiny = {'B', 'M', 30, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0, 12, 0, 0, 0,
                                       0x27, 0x10, 0x27, 0x10, 1, 0, 24, 0, 0, 0, 0, 0};
    le(tiny, 18, 4135, 2), le(tiny, 20, 4135, 2);
    std::vector<unsigned char> cut = bitmap24(40, 20, false);
    cut.resize(cut.size() - 200);
    std::vector<unsigned char> cutTopDown = bitmap24(40, 20, true);
    cutTopDown.resize(cutTopDown.size() - 1);
    std::vector<unsigned char> shortRuns = bitmapRle4();
    shortRuns.resize(shortRuns.size() - 3);
    std::vector<unsigned char> header = bitmap24(40, 20, false);
    header.resize(40);
    for (const auto& bad : {tiny, cut, cutTopDown, shortRuns, header})
        EXPECT_TRUE(loadPictureBytes(bytesOf(bad), 100, 100).empty()) << bad.size();

    // In the show the damaged bitmap changes nothing: the picture stays.
    VirtualLoop loop;
    TBildForm f(loop, 40, 20);
    f.Blendmodus = kHart;
    writeBytes(dir + "/oben.bmp", bitmap24(40, 20, true));
    writeBytes(dir + "/kaputt.bmp", tiny);
    showAndSettle(f, loop, dir + "/oben.bmp");
    EXPECT_EQ(at(f, 1, 1), (Rgb{255, 0, 0}));
    EXPECT_EQ(at(f, 1, 18), (Rgb{0, 0, 255}));
    showAndSettle(f, loop, dir + "/kaputt.bmp");
    EXPECT_EQ(at(f, 1, 1), (Rgb{255, 0, 0}));
}

TEST(PictureShow, StillPictureAtOnceStopHidesWithOneScreen) {
    const std::string dir = tempDir();
    VirtualLoop loop;
    TBildForm f(loop, 40, 30);
    int screens = 1, stops = 0;
    f.monitorCount = [&] { return screens; };
    f.onStop = [&] { ++stops; };
    f.KaufenLabel.show();
    f.zeichnebild(bmp(dir + "/still.bmp", 40, 30, {1, 2, 3}));
    f.loader().waitIdle();  // the worker has made it
    loop.advance(10);
    EXPECT_EQ(at(f, 0, 0), (Rgb{1, 2, 3}));  // whole as soon as it is there, no blend
    EXPECT_FALSE(f.BlendTimer.enabled());
    EXPECT_FALSE(f.KaufenLabel.visible());
    EXPECT_TRUE(f.visible());
    f.Image.dblClick();
    EXPECT_EQ(stops, 1);
    f.stopbild();
    EXPECT_FALSE(f.visible());
    EXPECT_FALSE(f.Image.visible());
    screens = 2;
    f.show();
    f.stopbild();
    EXPECT_TRUE(f.visible());  // the black background of the second screen
}

TEST(PictureShow, AFixedMouseIsPutBackOnTheMainScreen) {
    VirtualLoop loop;
    TBildForm f(loop, 1024, 768);
    f.setBounds(1920, 0, 1024, 768);  // the projector right of a 1920 wide screen
    bool fixed = false;
    std::vector<std::pair<int, int>> moved;
    f.mouseFixed = [&] { return fixed; };
    f.mainScreenRight = [] { return 1920; };
    f.moveMouse = [&](int x, int y) { moved.emplace_back(x, y); };
    f.mouseMove({}, 5, 300);
    EXPECT_TRUE(moved.empty());
    fixed = true;
    f.mouseMove({}, 5, 300);
    f.Image.mouseMove({}, 500, 40);
    EXPECT_EQ(moved, (std::vector<std::pair<int, int>>{{1910, 300}, {1910, 40}}));
}

// ---------------------------------------------------- the show in Singalo

struct ShowRig : SingaloRig {
    ShowRig() {
        fs::create_directories(media + "/Party BILDER 00");
        for (int i = 0; i < 8; ++i) jpeg(media + "/Party BILDER 00/bild" + std::to_string(i) + ".jpg", 32, 24);
        jpeg(media + "/Party BILDER 00/bild8_zx3.jpg", 32, 24);
        jpeg(media + "/Party BILDER 00/bild9_ZX0.jpg", 32, 24);
        useFolder(1);
        start();
    }
    int index() { return form().Bilder1ListBox.itemIndex(); }
};

TEST(PictureShowInSingalo, EveryThirdPictureCarriesTheNoticeAndZxStretches) {
    ShowRig rig;
    TWplForm& f = rig.form();
    TBildForm& b = *rig.program->BildForm;
    f.KaufenItemClick();
    EXPECT_TRUE(b.KaufenLabel.visible());
    ASSERT_TRUE(rig.select("000 Bilder"));
    f.PlayBitBtn.click();
    EXPECT_TRUE(f.BilderTimer.enabled());
    std::vector<int> withNotice;
    for (int step = 0; step < 8; ++step) {
        if (b.KaufenLabel.visible()) withNotice.push_back(rig.index());
        rig.advance(5000);
    }
    EXPECT_EQ(withNotice, (std::vector<int>{0, 3, 6}));
    // bild8_zx3 stays three times as long; bild9_ZX0 keeps that interval.
    ASSERT_EQ(rig.index(), 8);
    EXPECT_EQ(f.BilderTimer.interval(), 15000);
    rig.advance(15000);
    EXPECT_EQ(rig.index(), 9);
    EXPECT_EQ(f.BilderTimer.interval(), 15000);
    rig.advance(15000);
    EXPECT_EQ(rig.index(), 0);  // round again
    EXPECT_EQ(f.BilderTimer.interval(), 5000);
    // Next shows the next picture at once.
    f.NextBitBtn.click();
    EXPECT_EQ(rig.index(), 1);
    // Stop ends the show.
    f.StopBitBtn.click();
    EXPECT_FALSE(f.BilderTimer.enabled());
    EXPECT_FALSE(b.Image.visible());

    const std::tuple<const char*, int, int> intervals[] = {
        {"/a/x_zx3.jpg", 7000, 15000}, {"/a/ZX9.JPG", 7000, 45000}, {"/a/live_ZX0.jpg", 7000, 7000},
        {"/a/zxa.jpg", 7000, 7000},    {"/a/ohne.jpg", 7000, 5000}, {"/zx5/ohne.jpg", 7000, 5000}};
    for (const auto& [path, current, want] : intervals) EXPECT_EQ(f.pictureInterval(path, current), want) << path;
}

// The show asks for its next picture as soon as one is shown: when the
// pause ends, the finished frame is taken at once and the blend begins.
TEST(PictureShowInSingalo, TheNextPictureIsMadeAWholePauseAhead) {
    SingaloRig rig;
    fs::create_directories(rig.media + "/Fest BILDER 00");
    const Rgb colours[] = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}};
    for (int i = 0; i < 3; ++i)
        jpeg(rig.media + "/Fest BILDER 00/b" + std::to_string(i) + ".jpg", 32, 24, colours[i]);
    rig.useFolder(1);
    rig.start();
    TWplForm& f = rig.form();
    TBildForm& b = *rig.program->BildForm;
    b.Blendmodus = kHart;
    ASSERT_TRUE(rig.select("000 Bilder"));
    f.PlayBitBtn.click();
    b.loader().waitIdle();
    rig.advance(10);
    ASSERT_TRUE(near(at(b, 5, 5), colours[0]));
    for (int i = 1; i < 4; ++i) {
        b.loader().waitIdle();  // the worker had the whole pause
        rig.advance(5000 - 10);
        // The pause is over: the next frame is there without any waiting.
        const std::uint32_t p = b.Next.row(5)[5];
        const Rgb next{static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                       static_cast<unsigned char>(p)};
        EXPECT_TRUE(near(next, colours[i % 3])) << i;
        EXPECT_TRUE(near(at(b, 5, 5), colours[(i - 1) % 3])) << i;
        rig.advance(10);
        EXPECT_TRUE(near(at(b, 5, 5), colours[i % 3])) << i;
    }
}

TEST(PictureShowInSingalo, BilderBoxSetsTheTransitionAndRefusesBadSteps) {
    ShowRig rig;
    TWplForm& f = rig.form();
    TBildForm& b = *rig.program->BildForm;
    f.BilderItem.click();
    EXPECT_TRUE(f.BilderGroupBox.visible());
    EXPECT_EQ(f.ModusRadioGroup.itemIndex(), 1);
    EXPECT_EQ(f.SchritteComboBox.text(), "5");
    EXPECT_EQ(f.ZeitComboBox.text(), "1.0 s");
    struct Case {
        int mode;
        const char* steps;
        const char* zeit;
        int schrittweite, blendpause;
    };
    const Case cases[] = {{2, "10", "2.0 s", 10, 200}, {0, "5", "0.5 s", 20, 100},  {1, "0", "1.5 s", 20, 100},
                          {1, "x", "1.5 s", 20, 100},  {1, "-4", "1.0 s", 20, 100}, {1, "10", "abc", 10, 100}};
    for (const Case& c : cases) {
        f.BilderItem.click();
        f.ModusRadioGroup.setItemIndex(c.mode);
        f.SchritteComboBox.setText(c.steps);
        f.ZeitComboBox.setText(c.zeit);
        f.BilderOKButton.click();
        EXPECT_FALSE(f.BilderGroupBox.visible());
        EXPECT_EQ(b.Blendmodus, c.mode) << c.steps;
        EXPECT_EQ(b.Schrittweite, c.schrittweite) << c.steps;
        EXPECT_EQ(b.Blendpause, c.blendpause) << c.steps;
    }
    // Kept at close.
    f.close();
    EXPECT_NE(rig.settingsText().find("\"Schrittweite\"=dword:0000000a"), std::string::npos) << rig.settingsText();
}

}  // namespace
}  // namespace qb::singalo::testing
