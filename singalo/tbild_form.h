#pragma once
// The picture window on the projector: borderless and black, the picture in
// Image at the top left, the sale notice at the bottom. A new picture is
// blended into the previous one in steps of BlendTimer ("Hart": at once,
// "Blende": mixed, "Aus/Ein": down to black and up again); a song's still
// picture is shown at once.
//
// Frames (previous, next and the mix shown in Image) are screen-sized
// bitmaps, rows top-down. Pictures are decoded and placed by the loader's
// worker thread (picture_loader.h): the show asks for its next picture a
// whole pause ahead (vorladen), so that the blend begins at once with the
// finished frame; a picture not yet finished is waited for by BlendTimer
// (every 10 ms, without blocking). Every field of this class belongs to the
// user-interface thread; the worker only sees the loader's own state.

#include <functional>
#include <string>

#include "platform/controls/controls.h"
#include "platform/core/event_loop.h"
#include "singalo/core/picture_loader.h"
#include "singalo/second_screen_forms.h"

namespace qb::singalo {

class TBildForm : public ProjectorForm {
public:
    TBildForm(EventLoop& loop, int width, int height);

    // Number of monitors now (the window stays as the black background of a
    // second screen); the main window's Stop, for a double-click.
    std::function<int()> monitorCount;
    std::function<void()> onStop;
    // Mouse fixing: while mouseFixed() says so, a mouse that moves on this
    // window is put back at x = mainScreenRight() − 10 (same y) by
    // moveMouse (desktop coordinates; the desktop may refuse, as Wayland).
    std::function<bool()> mouseFixed;
    std::function<int()> mainScreenRight;
    std::function<void(int x, int y)> moveMouse;
    // The mouse at x, y of this window.
    void FormMouseMove(int x, int y);

    // Blend to the picture file dname; verkaufen shows the sale notice.
    void zeichnebild(const std::string& dname, bool verkaufen);
    // A still picture: shown at once, without notice.
    void zeichnebild(const std::string& dname);
    // Ask for the picture file that comes next, ahead of its time.
    void vorladen(const std::string& dname);
    // The awaited picture into the frames (Previous = the old Next) when the
    // loader has it: Ready; Failed (frames unchanged) when the file is
    // missing, damaged or no picture; Pending while it is being made.
    PictureLoader::Outcome bildladen();
    void BlendTimerTimer();
    void stopbild();
    void setgroesse(int width, int height) override;

    int Blendmodus = 1;     // 0 "Hart", 1 "Blende", 2 "Aus/Ein"
    int Blendpause = 200;   // ms per step
    int Schrittweite = 20;  // percent per step
    int Progress = 100;

    ::qb::Image Image{this, "Image"};
    Label KaufenLabel{this, "KaufenLabel", "Die Bilder können im Eingangsbereich erworben werden"};
    qb::Timer BlendTimer;

    Bitmap Previous, Next;  // the frames; Image.bitmap() holds the mix

    PictureLoader& loader() { return loader_; }

private:
    void resizeFrames();
    void zeigen();  // the awaited still picture at once
    EventLoop& loop_;
    PictureLoader loader_;
    std::string awaited_;  // the picture file the window waits for ("": none)
    bool awaitedStill_ = false;
};

}  // namespace qb::singalo
