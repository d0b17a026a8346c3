/*
 * Makes the picture window's blends. zeichnebild names the awaited file, and bildladen takes it
 * from the loader; while it is pending, BlendTimer asks again every 10 ms. Once the frame is
 * ready, each tick raises Progress by Schrittweite and mixes Previous and Next into Image's bitmap
 * with bildmischen, until 100. The still form shows the frame at once instead. Frames rotate: the
 * ready frame becomes Next, the old Next becomes Previous, and the oldest goes back to the loader.
 */
#include "singalo/tbild_form.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "platform/core/regular_file.h"
#include "singalo/core/picture_show.h"

namespace qb::singalo {

namespace {
constexpr int kNoticeHeight = 75;
// Both the interval for polling a pending picture and the shortest pause between blend steps.
constexpr int kFirstStepMs = 10;
}  // namespace

TBildForm::TBildForm(EventLoop& loop, int width, int height)
    : ProjectorForm("BildForm", "Bilder", width, height),
      BlendTimer(loop, "BlendTimer", kFirstStepMs, false),
      loop_(loop) {
    Image.setBounds(0, 0, width, height);
    Image.setVisible(false);
    KaufenLabel.setAlign(Align::Bottom);
    KaufenLabel.setHeight(kNoticeHeight);
    KaufenLabel.setAlignment(Alignment::Center);
    KaufenLabel.setTransparent(true);
    KaufenLabel.setWordWrap(true);
    Font f = font();
    f.bold = true;
    f.size = 28;
    f.color = clWhite;
    KaufenLabel.setFont(f);
    KaufenLabel.setVisible(false);
    BlendTimer.onTimer = [this] { BlendTimerTimer(); };
    Image.onDblClick = [this] {
        if (onStop) onStop();
    };
    // The form shares the handler, so a double click beside the picture stops too.
    onDblClick = Image.onDblClick;
    onMouseMove = [this](ShiftState, int x, int y) { FormMouseMove(x, y); };
    // Image coordinates become window coordinates by adding the image's offset.
    Image.onMouseMove = [this](ShiftState, int x, int y) { FormMouseMove(Image.left() + x, Image.top() + y); };
    resizeFrames();
}

void TBildForm::resizeFrames() {
    // All black, so the first picture blends in from black.
    Previous = Bitmap(width(), height(), clBlack);
    Next = Bitmap(width(), height(), clBlack);
    Image.setBitmap(Bitmap(width(), height(), clBlack));
    Image.setBounds(0, 0, width(), height());
}

void TBildForm::setgroesse(int w, int h) {
    ProjectorForm::setgroesse(w, h);
    // The blend stops before the frames are remade, so that no step mixes frames of the old size.
    BlendTimer.setEnabled(false);
    resizeFrames();
}

void TBildForm::vorladen(const std::string& dname) { loader_.request(dname, width(), height(), false); }

PictureLoader::Outcome TBildForm::bildladen() {
    Bitmap frame;
    const PictureLoader::Outcome r = loader_.take(awaited_, width(), height(), frame);
    if (r == PictureLoader::Outcome::Pending) return r;
    // Ready or Failed ends the wait; only Pending keeps awaited_.
    awaited_.clear();
    if (r == PictureLoader::Outcome::Ready) {
        assert(frame.width() == width() && frame.height() == height());
        // The oldest frame goes back to the worker, to be made into a later one.
        std::swap(Previous, Next);
        std::swap(Next, frame);
        loader_.recycle(std::move(frame));
    }
    return r;
}

void TBildForm::zeichnebild(const std::string& dname, bool verkaufen) {
    BlendTimer.setEnabled(false);
    KaufenLabel.setVisible(verkaufen);
    Image.setLeft(0);
    Image.setTop(0);
    Image.show();
    awaited_ = dname;
    awaitedStill_ = false;
    // The first step starts from Previous alone.
    Progress = 0;
    // Finished ahead: the blend begins; else BlendTimer waits for it.
    if (bildladen() != PictureLoader::Outcome::Failed) {
        BlendTimer.setInterval(kFirstStepMs);
        BlendTimer.setEnabled(true);
    }
    if (!visible()) show();
}

void TBildForm::zeichnebild(const std::string& dname) {
    BlendTimer.setEnabled(false);
    KaufenLabel.setVisible(false);
    Image.show();
    awaited_ = dname;
    // Tells BlendTimerTimer to show a late frame at once instead of blending it.
    awaitedStill_ = true;
    switch (bildladen()) {
        case PictureLoader::Outcome::Ready: zeigen(); break;
        case PictureLoader::Outcome::Pending:
            BlendTimer.setInterval(kFirstStepMs);
            BlendTimer.setEnabled(true);
            break;
        case PictureLoader::Outcome::Failed: break;
    }
    if (!visible()) show();
}

void TBildForm::zeigen() {
    // At 100 the mix is Next alone.
    Progress = 100;
    bildmischen(Previous, Next, Image.bitmap(), Blendmodus, Progress);
    Image.changedPicture();
}

void TBildForm::BlendTimerTimer() {
    if (!awaited_.empty()) {
        const bool still = awaitedStill_;
        const PictureLoader::Outcome r = bildladen();
        if (r == PictureLoader::Outcome::Pending) return;  // asked again in 10 ms
        // A ready blend picture falls through to its first step in this same tick.
        if (r == PictureLoader::Outcome::Failed || still) {
            BlendTimer.setEnabled(false);
            if (r == PictureLoader::Outcome::Ready) zeigen();
            return;
        }
    }
    const std::int64_t started = loop_.monotonicMs();
    // kHart jumps straight to 100, in one step.
    Progress = Blendmodus != kHart ? Progress + Schrittweite : 100;
    bildmischen(Previous, Next, Image.bitmap(), Blendmodus, Progress);
    Image.changedPicture();
    Image.show();
    if (Progress >= 100) {
        BlendTimer.setEnabled(false);
        return;
    }
    const int took = static_cast<int>(loop_.monotonicMs() - started);
    // The pause between steps leaves out the time the mixing took: with Blendpause 200 and a 35 ms
    // mix, the next step comes in 165 ms, never sooner than 10 ms.
    BlendTimer.setInterval(std::max(kFirstStepMs, Blendpause - took));
}

void TBildForm::FormMouseMove(int x, int y) {
    if (!mouseFixed || !mouseFixed() || !mainScreenRight || !moveMouse) return;
    // With the main screen's right edge at 1920 the limit is 1910; on a window at left 1920, x = 5
    // gives 1925, so the mouse goes to (1910, top + y).
    const int limit = mainScreenRight() - 10;
    if (left() + x > limit) moveMouse(limit, top() + y);
}

void TBildForm::stopbild() {
    BlendTimer.setEnabled(false);
    awaited_.clear();
    KaufenLabel.setVisible(false);
    Image.hide();
    // With two or more monitors the window stays, as the second screen's black background.
    if (!monitorCount || monitorCount() < 2) hide();
}

}  // namespace qb::singalo
