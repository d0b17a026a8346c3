/*
 * Drives the projector's visualisation window. startwelle clears the picture, opens and starts the
 * sound input and enables the timers; stopwelle disables them, closes the input and hides. Every
 * 40 ms WaveTimer takes the newest samples, draws a frame into picture_ and converts it with the
 * mode's palette into Image's bitmap. The advert and maker timers count steps that fade their
 * labels through fadeGrey. zeichnetestbild stops all of this and paints a fixed test pattern
 * instead.
 */
#include "singalo/twellen_form.h"

#include <algorithm>
#include <cassert>

#include "platform/controls/dialogs.h"
#include "platform/core/event_loop.h"
#include "singalo/core/media_folders.h"
#include "singalo/core/palettes.h"

namespace qb::singalo {

namespace {
// The font height of the maker's name and address, at most.
constexpr int kMakerPixels = 19;
}  // namespace

// Between 17 and fadeOut - 1 the label keeps its white; with fadeOut 181, step 181 gives 240 and
// step 195 gives 16.
int fadeGrey(int step, int fadeOut) {
    if (step == 1) return 16;
    if (step >= 2 && step <= 15) return 16 * step;
    if (step == 16) return 255;
    if (step >= fadeOut && step <= fadeOut + 14) return 240 - 16 * (step - fadeOut);
    return -1;
}

TWellenForm::TWellenForm(Services& services, int width, int height, int fontSize)
    : ProjectorForm("WellenForm", "Welle", width, height),
      input(makeSdlWaveInput()),
      WaveTimer(*services.loop, "WaveTimer", 40, false),
      QuillbrookTimer(*services.loop, "QuillbrookTimer", 50, false),
      WerbungTimer(*services.loop, "WerbungTimer", 50, false),
      svc_(services) {
    // The maker label starts at kMakerPixels; QuillbrookTimerTimer fits the size again for each
    // caption.
    Font q = Font::fromPixels("Arial", kMakerPixels, true);
    q.color = clWhite;
    QuillbrookLabel.setFont(q);
    QuillbrookLabel.setAlignment(Alignment::Center);
    QuillbrookLabel.setTransparent(true);
    QuillbrookLabel.setVisible(false);
    WerbungLabel.setAlignment(Alignment::Center);
    WerbungLabel.setTransparent(true);
    WerbungLabel.setVisible(false);
    WerbungListBox.setVisible(false);
    setSchriftgr(fontSize);
    WaveTimer.onTimer = [this] { WaveTimerTimer(); };
    QuillbrookTimer.onTimer = [this] { QuillbrookTimerTimer(); };
    WerbungTimer.onTimer = [this] { WerbungTimerTimer(); };
    setgroesse(width, height);
}

TWellenForm::~TWellenForm() { closeInput(); }

void TWellenForm::setSchriftgr(int size) {
    // Only the size follows fontSize; the rest of the advert font comes from Font::fromPixels.
    Font f = Font::fromPixels("Arial", 19, true);
    f.size = size;
    f.color = clWhite;
    WerbungLabel.setFont(f);
}

void TWellenForm::placeLabels() {
    // The label is anchored 11 pixels from the right and 10 from the bottom, so it must be placed
    // again after each resize.
    QuillbrookLabel.setBounds(width() - 11 - 149, height() - 10 - 22, 149, 22);
    WerbungLabel.setBounds(0, 40, width(), 105);
}

void TWellenForm::setgroesse(int w, int h) {
    ProjectorForm::setgroesse(w, h);
    Image.setBounds(0, 0, w, h);
    Image.bitmap().setSize(w, h, clBlack);
    // The picture is made anew at the new size, so WaveTimerTimer's size check resizes the bitmap
    // to match.
    picture_ = std::make_unique<WavePicture>(w, h);
    placeLabels();
}

void TWellenForm::error(const char* text) { svc_.dialogs->messageBox(text, "Singalo", MsgButtons::Ok, MsgIcon::Error); }

void TWellenForm::closeInput() {
    if (input && input->isOpen()) input->close();
}

void TWellenForm::startwelle(int auswx, bool advertActive) {
    assert(auswx >= 1 && auswx <= kWaveModes);
    // The assert catches a bad mode in debug builds; the clamp keeps mode_ within 1..kWaveModes in
    // any build.
    mode_ = std::clamp(auswx, 1, kWaveModes);
    counter_ = kCounterStart;
    work_.fill(0);
    picture_->clear();
    Image.bitmap().setSize(width(), height(), clBlack);
    // Both the wave picture and the bitmap are cleared, so no frame of an earlier run shows.
    std::fill(Image.bitmap().pixels().begin(), Image.bitmap().pixels().end(), 0u);
    Image.changedPicture();
    // An input from an earlier start is closed first, so startwelle can be called again while
    // capturing.
    closeInput();
    // If opening or starting fails, the error box shows and WaveTimer stays off, but the window
    // and both label timers still start.
    if (!input || !input->open()) {
        error("Error waveInOpen");
    } else if (!input->start()) {
        error("Error waveInStart");
        closeInput();
    } else {
        WaveTimer.setEnabled(true);
        capturing_ = true;
    }
    show();
    Image.show();
    // Adverts begin again at the first line; with the step at 0, the first tick is step 1.
    if (WerbungListBox.count() > 0) WerbungListBox.setItemIndex(0);
    werbungStep_ = 0;
    quillbrookStep_ = 0;
    WerbungTimer.setEnabled(advertActive);
    QuillbrookTimer.setEnabled(true);
}

void TWellenForm::stopwelle() {
    WaveTimer.setEnabled(false);
    QuillbrookTimer.setEnabled(false);
    WerbungTimer.setEnabled(false);
    capturing_ = false;
    mode_ = 0;
    closeInput();
    hide();
}

void TWellenForm::WaveTimerTimer() {
    if (!capturing_ || mode_ == 0) return;
    const int fresh = input->available();
    // With at most kFrameMinSamples new samples the tick waits, and they are kept for the next
    // tick.
    if (fresh <= kFrameMinSamples) return;
    // The work buffer is zeroed first, so a take shorter than kWorkSamples leaves silence at its
    // end.
    work_.fill(0);
    const int n = std::min(fresh, kWorkSamples);
    input->take(work_.data(), n);
    // What arrived beyond the work samples is let go: the next frame starts
    // with what comes after this tick.
    if (fresh > n) input->take(nullptr, fresh - n);
    drawWaveFrame(mode_, *picture_, work_, counter_);
    Bitmap& b = Image.bitmap();
    if (b.width() != picture_->width() || b.height() != picture_->height())
        b.setSize(picture_->width(), picture_->height(), clBlack);
    pictureToPixels(*picture_, paletteForMode(mode_), b.pixels().data(), b.width());
    Image.changedPicture();
}

void TWellenForm::showGrey(Label& label, int g) {
    Font f = label.font();
    f.color = rgb(g, g, g);
    label.setFont(f);
}

void TWellenForm::WerbungTimerTimer() {
    // One cycle is 201 ticks of 50 ms, about 10 s: caption and show at 1, fade in to 16, white
    // until 180, fade out 181 to 195, hide and next line at 196, nothing shown until 200.
    werbungStep_ = werbungStep_ >= 200 ? 0 : werbungStep_ + 1;
    const int step = werbungStep_;
    if (step == 1) {
        const int i = WerbungListBox.itemIndex();
        // "&" shows as written (no shortcut letter).
        WerbungLabel.setCaption(
            literalCaption(i >= 0 && i < WerbungListBox.count() ? WerbungListBox.items()[i] : std::string()));
        WerbungLabel.setVisible(true);
    }
    if (const int g = fadeGrey(step, 181); g >= 0) showGrey(WerbungLabel, g);
    if (step == 196) {
        if (WerbungListBox.count() > 0)
            WerbungListBox.setItemIndex((WerbungListBox.itemIndex() + 1) % WerbungListBox.count());
        WerbungLabel.setVisible(false);
    }
}

void TWellenForm::QuillbrookTimerTimer() {
    // One cycle is 601 ticks of 50 ms, about 30 s: the name at step 1 and the address at step 101.
    // Each fades in over its first 16 steps, fades out at 41 to 55 after its start, and hides at
    // 56.
    quillbrookStep_ = quillbrookStep_ >= 600 ? 0 : quillbrookStep_ + 1;
    const int step = quillbrookStep_;
    if (step == 1 || step == 101) {
        QuillbrookLabel.setCaption(step == 1 ? kMakerName : kMakerWeb);
        Font f = QuillbrookLabel.font();
        f.setPixelHeight(kMakerPixels);
        // Two pixels are kept free inside the label's width.
        f.size = fittingSize(f, QuillbrookLabel.caption(), QuillbrookLabel.width() - 2, textWidth_);
        QuillbrookLabel.setFont(f);
        QuillbrookLabel.setVisible(true);
    }
    const int g = step <= 100 ? fadeGrey(step, 41) : fadeGrey(step - 100, 41);
    if (g >= 0) showGrey(QuillbrookLabel, g);
    if (step == 56 || step == 156) QuillbrookLabel.setVisible(false);
}

void TWellenForm::zeichnetestbild() {
    stopwelle();
    QuillbrookTimer.setEnabled(false);
    WerbungTimer.setEnabled(false);
    // The labels are hidden so they cannot cover the pattern.
    QuillbrookLabel.hide();
    WerbungLabel.hide();
    const int w = width(), h = height();
    Image.setBounds(0, 0, w, h);
    Image.bitmap().setSize(w, h, clWhite);
    Canvas& cv = Image.canvas();
    // Frame and corner squares.
    cv.pen.width = 1;
    cv.pen.color = clRed;
    cv.brush = {clWhite, BrushStyle::Solid};
    cv.rectangle(0, 0, w, h);
    cv.rectangle(5, 5, w - 5, h - 5);
    cv.pen.color = clBlack;
    cv.brush = {clYellow, BrushStyle::Solid};
    cv.rectangle(10, 10, 60, 60);
    cv.rectangle(w - 61, 10, w - 11, 60);
    cv.rectangle(10, h - 61, 60, h - 11);
    cv.rectangle(w - 61, h - 61, w - 11, h - 11);
    // Six colour bands, 512 pixels wide, around the centre.
    const int a = w / 2, c = h / 2, x0 = a - 256;
    auto column = [&](int x, int width, int top, int bottom, Color colour) {
        cv.brush = {colour, BrushStyle::Solid};
        cv.fillRect(x, top, x + width, bottom);
    };
    for (int i = 0; i <= 255; ++i) {
        const int x = x0 + 2 * i;
        // Rows from the top: grey ramp, red to green, then the colour squares below, then a gap of
        // c-20..c+20 around the horizontal line, then red, green and blue ramps.
        column(x, 2, c - 170, c - 120, rgb(i, i, i));
        column(x, 2, c - 70, c - 20, rgb(255 - i, i, 0));
        column(x, 2, c + 20, c + 70, rgb(i, 0, 0));
        column(x, 2, c + 70, c + 120, rgb(0, i, 0));
        column(x, 2, c + 120, c + 170, rgb(0, 0, i));
    }
    for (int i = 0; i <= 63; ++i)
        column(x0 + 8 * i, 8, c - 120, c - 70, rgb(64 * (i % 4), 64 * ((i / 4) % 4), 64 * (i / 16)));
    // The centre cross, the circles and the inner frame in black.
    column(a, 2, 0, h, clBlack);
    cv.brush = {clBlack, BrushStyle::Solid};
    cv.fillRect(0, c, w, c + 2);
    cv.pen.color = clBlack;
    cv.brush = {clWhite, BrushStyle::Clear};
    // Five circles of radius 100 to 500 around the centre, drawn without fill over the bands.
    for (int r = 100; r <= 500; r += 100) cv.ellipse(a - r, c - r, a + r, c + r);
    cv.rectangle(10, 10, w - 11, h - 11);
    Image.changedPicture();
    Image.show();
    show();
}

}  // namespace qb::singalo
