// The visualisation window in Singalo: frames from a scripted sound input in
// virtual time, the input's errors, the stop, the advert and maker-name
// fades, the test picture and "Pegel".
#include <gtest/gtest.h>

#include "platform/qt/qt_convert.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <thread>

#include "platform/controls/keys.h"
#include "singalo/core/palettes.h"
#include "singalo/tests/singalo_rig.h"

namespace qb::singalo::testing {
namespace {

// A sound input whose samples the test hands in.
struct ScriptedInput final : WaveInput {
    // Counts every call in opens, which the tests compare with the number of mode changes; the
    // input counts as open only when openWorks is set, and the result is returned as is.
    bool open() override {
        ++opens;
        isOpen_ = openWorks;
        return openWorks;
    }
    bool start() override { return startWorks; }
    int available() override { return static_cast<int>(queue.size()); }
    // Hands out queued samples oldest first and returns how many it took, which is fewer than n
    // once the queue runs dry. A null out still removes the samples, so the caller can drop a
    // backlog without a buffer.
    int take(std::int16_t* out, int n) override {
        int k = 0;
        for (; k < n && !queue.empty(); ++k) {
            if (out) out[k] = queue.front();
            queue.pop_front();
        }
        return k;
    }
    void close() override {
        ++closes;
        isOpen_ = false;
    }
    bool isOpen() const override { return isOpen_; }

    // n samples: a steep rising crossing, then `level`.
    void feed(int n, int level) {
        // For example, feed(6, 8800) queues -1000, -1000, 1000, 1000, 8800, 8800. With n below 4
        // only part of the crossing is queued.
        for (int i = 0; i < n; ++i)
            queue.push_back(static_cast<std::int16_t>(i < 2 ? -1000 : i < 4 ? 1000 : level));
    }

    std::deque<std::int16_t> queue;
    bool openWorks = true, startWorks = true, isOpen_ = false;
    int opens = 0, closes = 0;
};

// Starts the program first and then puts the scripted input in place of the window's own input.
// The form owns it, and the rig keeps a plain pointer so it can feed samples and read the
// counters.
struct WaveRig : SingaloRig {
    WaveRig() {
        start();
        auto in = std::make_unique<ScriptedInput>();
        // The pointer is taken before the move, because in is empty afterwards.
        input = in.get();
        wellen().input = std::move(in);
    }
    TWellenForm& wellen() { return *program->WellenForm; }
    // Any nonzero palette index counts as drawn. An empty picture counts as blank.
    bool pictureBlank() {
        for (std::uint8_t v : wellen().picture().pixels())
            if (v != 0) return false;
        return true;
    }
    ScriptedInput* input = nullptr;
};

TEST(SingaloWave, FramesNeedMoreThan1001NewSamples) {
    WaveRig rig;
    rig.form().Oszi3Item.click();
    EXPECT_EQ(rig.form().VisualMode, 6);
    EXPECT_TRUE(rig.wellen().visible());
    EXPECT_TRUE(rig.form().StopBitBtn.enabled());
    ASSERT_TRUE(rig.wellen().WaveTimer.running());

    // One timer period later none of the 1001 samples has been taken, so the window waits for a
    // full frame rather than drawing a partial one.
    rig.input->feed(1001, 8800);
    rig.advance(40);
    EXPECT_TRUE(rig.pictureBlank()) << "1001 samples draw nothing";
    EXPECT_EQ(rig.input->available(), 1001) << "and stay waiting";

    rig.input->feed(1, 8800);  // 1002 in all: a frame (colour 0, the counter's start)
    rig.advance(40);
    EXPECT_EQ(rig.input->available(), 0);
    rig.input->feed(20000, 8800);  // more than a frame takes: the rest is let go
    rig.advance(40);
    EXPECT_EQ(rig.input->available(), 0);
    // Second frame: colour 1 (red) from the centre up 100 rows; the
    // picture's row r is the view's line H - 1 - r.
    const Bitmap& b = rig.wellen().Image.bitmap();
    ASSERT_EQ(b.width(), 1024);
    ASSERT_EQ(b.height(), 768);
    // picture() holds palette indices by row and column. Row 434 is 50 rows above the centre row
    // 384 (half of 768), inside the 100 rows that level 8800 fills.
    EXPECT_EQ(rig.wellen().picture().at(384 + 50, 0), 1);
    // The bitmap is upside down against the picture, so picture row 434 is bitmap row 767 - 434 =
    // 333.
    EXPECT_EQ(b.row(767 - (384 + 50))[0], paletteColour(255, 0, 0));
    // Row 485 lies just past the top of the stretch, and row 383 (next line) just below the
    // centre; both stay unpainted.
    EXPECT_EQ(b.row(767 - (384 + 101))[0], 0u);
    EXPECT_EQ(b.row(767 - 383)[0], 0u);
}

TEST(SingaloWave, EachMenuItemStartsItsModeAndStopEndsCapture) {
    WaveRig rig;
    MenuItem* items[] = {&rig.form().Fallen1Item, &rig.form().Fallen2Item, &rig.form().Wellen1Item,
                         &rig.form().Oszi1Item,   &rig.form().Oszi2Item,   &rig.form().Oszi3Item,
                         &rig.form().Oszi4Item,   &rig.form().Oszi5Item,   &rig.form().Wolke1Item,
                         &rig.form().Wolke2Item};
    // items[mode - 1] is the item for VisualMode mode, so the array order must follow the mode
    // numbers 1 to 10.
    for (int mode = 1; mode <= 10; ++mode) {
        // Both flags are set before each click, so every mode change is seen to clear them again.
        rig.form().CameraActive = 1;
        rig.form().PictureList = 1;
        items[mode - 1]->click();
        EXPECT_EQ(rig.form().VisualMode, mode);
        EXPECT_EQ(rig.wellen().mode(), mode);
        EXPECT_EQ(rig.form().CameraActive, 0);
        EXPECT_EQ(rig.form().PictureList, 0);
        // Each click closes and reopens the input, so after the click for mode m the open count is
        // m.
        EXPECT_EQ(rig.input->opens, mode) << "capture reopened on every mode change";
    }
    // Stop must undo every part of a mode: it hides the window, stops both timers and closes the
    // input.
    rig.form().StopBitBtn.click();
    EXPECT_FALSE(rig.wellen().visible());
    EXPECT_FALSE(rig.wellen().WaveTimer.running());
    EXPECT_FALSE(rig.input->isOpen());
    EXPECT_FALSE(rig.wellen().QuillbrookTimer.running());
}

// The maker's name and address in their 149 × 22 corner label, measured
// in the screen's own fonts: each is shown whole, in the largest size up to
// 19 pixels that fits.
TEST(SingaloWave, TheMakersNameAndAddressFitTheirCornerLabelWhole) {
    WaveRig rig;
    // The label then picks its font size from real glyph widths, and the checks below measure with
    // the same function.
    rig.wellen().setTextWidth([](const Font& f, const std::string& t) { return textWidth(f, t); });
    rig.form().Wolke2Item.click();
    const Label& label = rig.wellen().QuillbrookLabel;
    ASSERT_EQ(label.width(), 149);
    // The name is checked at 60 ms into the mode and the web address at 5060 ms.
    for (const auto& [at, caption] : {std::pair<int, const char*>{60, kMakerName}, {5060, kMakerWeb}}) {
        // The advance is cumulative: 60 ms for the first pair, then 5000 ms more to reach 5060.
        rig.advance(at - (at == 60 ? 0 : 60));
        ASSERT_EQ(label.caption(), caption);
        const Font f = label.font();
        EXPECT_LE(f.pixelHeight(), 19) << caption;
        // The caption must fit within the label width less 2 pixels, which is 147 of the 149.
        EXPECT_LE(textWidth(f, caption), label.width() - 2) << caption;
        // The chosen size counts as the largest only if one size more either exceeds 19 pixels in
        // height or no longer fits.
        Font bigger = f;
        ++bigger.size;
        if (bigger.pixelHeight() <= 19) {
            EXPECT_GT(textWidth(bigger, caption), label.width() - 2) << caption;
        }
    }
}

TEST(SingaloWave, AFailingInputShowsItsErrorAndTheBlackWindow) {
    struct Case {
        bool openWorks, startWorks;
        const char* text;
    } cases[] = {{false, true, "Error waveInOpen"}, {true, false, "Error waveInStart"}};
    // Each case gets a fresh rig, so the message count and the timers start from zero.
    for (const Case& c : cases) {
        WaveRig rig;
        rig.input->openWorks = c.openWorks;
        rig.input->startWorks = c.startWorks;
        rig.form().Wolke2Item.click();
        const DialogCall* m = rig.dialogs.last(DialogKind::Message);
        ASSERT_NE(m, nullptr) << c.text;
        EXPECT_EQ(m->text, c.text);
        // One failure gives exactly one message, whichever call failed.
        EXPECT_EQ(rig.dialogs.count(DialogKind::Message), 1);
        EXPECT_TRUE(rig.wellen().visible());
        EXPECT_EQ(rig.wellen().color(), clBlack);
        EXPECT_FALSE(rig.wellen().WaveTimer.running());
        EXPECT_FALSE(rig.input->isOpen());
        EXPECT_TRUE(rig.wellen().QuillbrookTimer.running()) << "the name still fades in";
        // The wave timer is stopped, so samples fed after the failure are never drawn.
        rig.input->feed(5000, 8800);
        rig.advance(400);
        EXPECT_TRUE(rig.pictureBlank());
        // At 450 ms into the mode the name label has come up, even though capture failed.
        rig.advance(50);
        EXPECT_TRUE(rig.wellen().QuillbrookLabel.visible());
    }
}

// Writes in binary mode, so CR LF and Windows-1252 bytes reach the file unchanged. The temporary
// stream is closed when the statement ends, so the file is complete before the path is returned.
std::string writeFile(const std::string& folder, const std::string& name, const std::string& bytes) {
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Compares only the red channel of the font colour, which is enough for the grey steps these fades
// use.
int greyOf(const Label& l) { return redOf(l.font().color); }

// A label's state at fade steps of 50 ms, counted from the mode's start.
struct FadeStep {
    int step;
    bool visible;
    int grey;             // -1: not checked
    const char* caption;  // nullptr: not checked
};

// Steps must be given in rising order, because the clock advances 50 ms times the gap from the
// previous step. The first step, 1, advances 50 ms from the mode's start.
void checkSteps(WaveRig& rig, const Label& l, const std::vector<FadeStep>& steps) {
    int at = 0;
    for (const FadeStep& s : steps) {
        rig.advance(50LL * (s.step - at));
        at = s.step;
        EXPECT_EQ(l.visible(), s.visible) << "step " << s.step;
        if (s.grey >= 0) {
            EXPECT_EQ(greyOf(l), s.grey) << "step " << s.step;
        }
        if (s.caption) {
            // The caption is compared after stripAccelerator, so expectations are written as they
            // appear on screen, with "&" included.
            EXPECT_EQ(stripAccelerator(l.caption()), s.caption) << "step " << s.step;
        }
    }
}

TEST(SingaloWave, AdvertLinesFadeInAndOutEvery201Steps) {
    WaveRig rig;
    // Windows-1252: "für" and the euro sign; "&" shows as written.
    const std::string list =
        writeFile(rig.media, "Werbung.txt", "Bier & Brezn f\xfcr 3 \x80\r\nKaraoke ab 22 Uhr\r\n");
    // The open dialog is answered in advance with the written file, so the click loads it without
    // waiting.
    rig.dialogs.answerOpen(list);
    rig.form().FileWerbungItem.click();
    EXPECT_EQ(rig.dialogs.last(DialogKind::OpenFile)->file.filter, "Werbung (W*.txt)|W*.txt|Text (*.txt)|*.txt");
    EXPECT_TRUE(rig.form().AdvertActive);
    ASSERT_EQ(rig.wellen().WerbungListBox.count(), 2);
    // The dialog starts in the media folder, given with a trailing slash.
    EXPECT_EQ(rig.form().WerbungOpenDialog.initialDir, rig.media + "/");

    rig.form().Oszi1Item.click();
    Label& l = rig.wellen().WerbungLabel;
    EXPECT_TRUE(rig.wellen().WerbungTimer.running());
    // Grey rises 16 per step (16 at step 1, 240 at 15), reaches 255 at 16 and holds through 180.
    // It falls back to 16 at 195 and is hidden from 196 to 201. The next line comes at 202 and the
    // first line again at 403, which is 201 steps per line.
    const std::vector<FadeStep> steps = {
        {1, true, 16, "Bier & Brezn für 3 €"}, {2, true, 32, nullptr},  {15, true, 240, nullptr},
        {16, true, 255, nullptr},              {180, true, 255, nullptr}, {181, true, 240, nullptr},
        {195, true, 16, nullptr},              {196, false, -1, nullptr}, {200, false, -1, nullptr},
        {202, true, 16, "Karaoke ab 22 Uhr"},  {403, true, 16, "Bier & Brezn für 3 €"},
    };
    checkSteps(rig, l, steps);

    // Cancelled: no adverts with the next mode.
    rig.form().FileWerbungItem.click();
    // A second click on the same item turns adverts off again.
    EXPECT_FALSE(rig.form().AdvertActive);
    rig.form().Oszi2Item.click();
    EXPECT_FALSE(rig.wellen().WerbungTimer.running());
}

TEST(SingaloWave, MakerNameAndWebAddressFadeEvery30Seconds) {
    WaveRig rig;
    rig.form().Fallen1Item.click();
    Label& l = rig.wellen().QuillbrookLabel;
    // At 1024 × 768 the label's right edge is 11 pixels from the window edge and its bottom is 10
    // pixels from the bottom.
    EXPECT_EQ(l.left() + l.width(), 1024 - 11);
    EXPECT_EQ(l.top() + l.height(), 768 - 10);
    // The name fades in by step 16, holds to 40 and is gone at 56. The web address follows at 101,
    // 100 steps after the name, and is gone at 156. The name returns at 602, 601 steps or about 30
    // s after step 1.
    const std::vector<FadeStep> steps = {
        {1, true, 16, kMakerName},  {16, true, 255, nullptr}, {40, true, 255, nullptr}, {41, true, 240, nullptr},
        {55, true, 16, nullptr},    {56, false, -1, nullptr}, {101, true, 16, kMakerWeb}, {116, true, 255, nullptr},
        {155, true, 16, nullptr},   {156, false, -1, nullptr}, {600, false, -1, nullptr}, {602, true, 16, kMakerName},
    };
    checkSteps(rig, l, steps);
}

TEST(SingaloWave, TestPictureCornersBandsAndCircles) {
    WaveRig rig;
    // The size is set before the picture is drawn, so the test picture is built at 1280 × 720.
    rig.wellen().setgroesse(1280, 720);
    rig.form().Oszi3Item.click();
    // The test picture replaces the running capture: the mode falls to 0, the input is closed and
    // the name label is stopped.
    rig.form().TestbildItem.click();
    EXPECT_EQ(rig.form().VisualMode, 0);
    EXPECT_TRUE(rig.form().StopBitBtn.enabled());
    EXPECT_TRUE(rig.wellen().visible());
    EXPECT_FALSE(rig.input->isOpen());
    EXPECT_FALSE(rig.wellen().QuillbrookLabel.visible());
    EXPECT_FALSE(rig.wellen().QuillbrookTimer.running());
    const Bitmap& b = rig.wellen().Image.bitmap();
    ASSERT_EQ(b.width(), 1280);
    ASSERT_EQ(b.height(), 720);
    // (a, c) is the centre (640, 360), and x0 is the left edge of the 512-pixel-wide bands. The
    // ramps step one level per 2 pixels: red ramp x0 + 401 gives 200, and red-to-green x0 + 20
    // gives (245, 10, 0).
    const int a = 640, c = 360, x0 = a - 256;
    struct Px {
        int x, y;
        Color colour;
        const char* what;
    } px[] = {
        {0, 0, clRed, "outer frame"},
        {1279, 719, clRed, "outer frame"},
        {5, 100, clRed, "second frame"},
        {2, 100, clWhite, "between the frames"},
        {10, 10, clBlack, "corner square's edge"},
        {30, 30, clYellow, "corner square"},
        {1280 - 30, 30, clYellow, "corner square"},
        {30, 720 - 30, clYellow, "corner square"},
        {1280 - 30, 720 - 30, clYellow, "corner square"},
        {1280 - 11, 100, clWhite, "right of the inner frame"},
        {1280 - 12, 100, clBlack, "inner frame"},
        {x0 + 200, c - 150, rgb(100, 100, 100), "grey ramp"},
        {x0 + 8 * 37 + 3, c - 100, rgb(64, 64, 128), "bar 37"},
        {x0 + 2 * 10, c - 40, rgb(245, 10, 0), "red to green"},
        {x0 + 2 * 200 + 1, c + 50, rgb(200, 0, 0), "red ramp"},
        {x0 + 2 * 77, c + 100, rgb(0, 77, 0), "green ramp"},
        {x0 + 2 * 255 + 1, c + 150, rgb(0, 0, 255), "blue ramp"},
        {x0 + 512, c + 150, clWhite, "right of the bands"},
        {a, 5 + 20, clBlack, "cross"},
        {a + 1, 700, clBlack, "cross"},
        {100, c + 1, clBlack, "cross"},
        {a + 299, c + 5, clBlack, "circle 300"},
        {a + 298, c + 5, clWhite, "inside circle 300"},
        {a + 499, c + 5, clBlack, "circle 500"},
        {a + 250, c + 5, clWhite, "between circles"},
    };
    // Each mismatch reports the sample's description and coordinates.
    for (const Px& p : px) EXPECT_EQ(b.pixel(p.x, p.y), p.colour) << p.what << " at " << p.x << "," << p.y;

    rig.form().StopBitBtn.click();
    EXPECT_FALSE(rig.wellen().visible());
}

TEST(SingaloWave, PegelOpensTheInputLevels) {
    WaveRig rig;
    rig.form().PegelItem.click();
    // The click must record a program start, and the last one is checked.
    ASSERT_FALSE(rig.starter.recording.starts.empty());
    EXPECT_EQ(rig.starter.recording.starts.back().program, "pavucontrol");
    EXPECT_EQ(rig.starter.recording.starts.back().args, std::vector<std::string>{"--tab=4"});
}

TEST(SingaloWave, BeamerSizesThePicture) {
    WaveRig rig;
    // 1920 × 1080 is set before the mode starts, so both the picture and the bitmap take that
    // width.
    rig.wellen().setgroesse(1920, 1080);
    rig.form().Wolke2Item.click();
    rig.input->feed(2000, 0);
    rig.advance(40);
    EXPECT_EQ(rig.wellen().picture().width(), 1920);
    // Row 539 and column 959 lie one short of half of 1080 and 1920.
    EXPECT_EQ(rig.wellen().picture().at(539, 959), 32);
    EXPECT_EQ(rig.wellen().Image.bitmap().width(), 1920);
}

TEST(SingaloWaveInput, SdlInputQueuesSamplesAndAMissingDriverShowsTheOpenError) {
    // SDL's dummy driver records silence in real time.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        std::unique_ptr<WaveInput> in = makeSdlWaveInput();
        ASSERT_TRUE(in->open());
        ASSERT_TRUE(in->start());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const int n = in->available();
        // At the capture rate, 300 ms yields roughly 6,600 samples, which is more than one frame
        // needs.
        EXPECT_GT(n, kFrameMinSamples) << "about 6,600 samples in 300 ms";
        // The buffer is prefilled with 1, so a sample that take() did not write would not count as
        // silence.
        std::vector<std::int16_t> got(static_cast<std::size_t>(n), 1);
        EXPECT_EQ(in->take(got.data(), n), n);
        EXPECT_EQ(std::count(got.begin(), got.end(), std::int16_t{0}), n);
        in->close();
        EXPECT_FALSE(in->isOpen());
    }
    // No sound driver at all: the window shows black with the open error.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        SingaloRig rig;
        rig.start();
        rig.form().Oszi3Item.click();
        const DialogCall* m = rig.dialogs.last(DialogKind::Message);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->text, "Error waveInOpen");
        EXPECT_TRUE(rig.program->WellenForm->visible());
        EXPECT_FALSE(rig.program->WellenForm->capturing());
    }
    // Restores the dummy driver, so later tests in the same process still find a working input.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST(SingaloCamera, PanelIsSixteenByNineAtTheTopAndMusikstopEndsIt) {
    SingaloRig rig(twoScreens());
    VirtualMediaPlayer camera{rig.loop};
    camera.addFile("av://lavfi:testsrc", 3600000);
    rig.start();
    TKameraForm& k = *rig.program->KameraForm;
    k.camera = &camera;
    k.source = "av://lavfi:testsrc";
    // Set before the click so the test can see that the camera resets it to 0.
    rig.form().VisualMode = 3;
    rig.form().KameraItem.click();
    EXPECT_EQ(rig.form().CameraActive, 1);
    EXPECT_EQ(rig.form().VisualMode, 0);
    EXPECT_TRUE(k.visible());
    EXPECT_EQ(k.caption(), "Video");
    EXPECT_EQ(k.width(), 1024);
    EXPECT_EQ(k.height(), 768);
    EXPECT_EQ(k.KameraPanel.left(), 0);
    EXPECT_EQ(k.KameraPanel.top(), 0);
    EXPECT_EQ(k.KameraPanel.width(), 1024);
    // 576 = 1024 × 9 / 16.
    EXPECT_EQ(k.KameraPanel.height(), 576);
    EXPECT_EQ(camera.openedPath(), "av://lavfi:testsrc");
    EXPECT_EQ(camera.mode(), MediaMode::Playing);
    EXPECT_TRUE(rig.form().StopBitBtn.enabled());

    k.KameraPanel.onDblClick();  // a double click on the picture: Stop
    EXPECT_FALSE(k.visible());
    EXPECT_EQ(camera.mode(), MediaMode::NotReady);
    EXPECT_FALSE(k.connected());

    // The tool button starts it again; a missing device leaves it black.
    k.source = "av://v4l2:/dev/nothing-here";
    rig.form().KameraToolButton.click();
    EXPECT_TRUE(k.visible());
    // A device that cannot be opened leaves the player NotReady and shows no message.
    EXPECT_EQ(camera.mode(), MediaMode::NotReady);
    EXPECT_EQ(rig.dialogs.count(DialogKind::Message), 0);
    rig.form().StopBitBtn.click();
    EXPECT_FALSE(k.visible());
}

}  // namespace
}  // namespace qb::singalo::testing
