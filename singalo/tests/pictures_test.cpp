// The picture show by its pixels in virtual time: loading and placing,
// the three transitions, the notice on every third picture, the "ZX"
// intervals, damaged, greyscale and CMYK files, the "Bilder" box.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/media/testing/jpeg_writer.h"
#include "singalo/picture_show.h"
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

TEST(PictureShow, PlacedAtTheTopCentredAndScaledDownToFit) {
    const std::string dir = tempDir();
    VirtualLoop loop;
    {
        TBildForm f(loop, 1920, 1080);
        f.Blendmodus = kHart;
        f.zeichnebild(jpeg(dir + "/a.jpg", 1024, 768), false);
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
        loop.advance(10);
        for (auto [x, y] : {std::pair{0, 0}, {1023, 0}, {0, 767}, {1023, 767}, {512, 384}})
            EXPECT_TRUE(near(at(f, x, y), {30, 160, 90})) << x << "," << y;
        // A wide picture on a 4:3 screen: whole, at the left and the top.
        f.zeichnebild(jpeg(dir + "/breit.JPEG", 2048, 512, {250, 250, 250}), false);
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
    loop.advance(9);
    EXPECT_EQ(at(f, 5, 5), kBlack);
    loop.advance(1);
    EXPECT_EQ(at(f, 5, 5), (Rgb{200, 100, 50}));
    EXPECT_FALSE(f.BlendTimer.enabled());

    // "Blende": five steps of 200 ms, each mix truncated.
    f.Blendmodus = kBlende;
    f.zeichnebild(blue, false);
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
    loop.advance(10);
    ASSERT_TRUE(near(at(f, 10, 10), {200, 100, 50}));

    std::vector<unsigned char> whole = mediatest::encodeJpeg(64, 48, [](int, int) { return Rgb{0, 255, 0}; });
    whole.resize(whole.size() / 2);
    writeBytes(dir + "/halb.jpg", whole);
    writeBytes(dir + "/kaputt.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3});
    writeBytes(dir + "/text.jpg", {'k', 'e', 'i', 'n', ' ', 'B', 'i', 'l', 'd'});
    for (const char* bad : {"/halb.jpg", "/kaputt.jpg", "/text.jpg", "/fehlt.jpg"}) {
        f.zeichnebild(dir + bad, false);
        EXPECT_FALSE(f.BlendTimer.enabled()) << bad;
        loop.advance(500);
        EXPECT_TRUE(near(at(f, 10, 10), {200, 100, 50})) << bad;
    }

    QImage grey(64, 48, QImage::Format_Grayscale8);
    grey.fill(QColor(128, 128, 128));
    ASSERT_TRUE(grey.save(QString::fromStdString(dir + "/grau.jpg"), "JPEG", 95));
    f.zeichnebild(dir + "/grau.jpg", false);
    loop.advance(10);
    EXPECT_TRUE(near(at(f, 10, 10), {128, 128, 128}));

    f.zeichnebild(cmykJpeg(dir + "/cmyk.jpg", 64, 48, {40, 90, 220}), false);
    loop.advance(10);
    EXPECT_TRUE(near(at(f, 10, 10), {40, 90, 220}, 8));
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
    EXPECT_EQ(at(f, 0, 0), (Rgb{1, 2, 3}));  // at once, no blend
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
