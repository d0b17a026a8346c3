#pragma once
// The picture of a media player drawn by the player itself into a native
// window that fills a panel of a form (X11 sessions only). Nothing of the
// picture passes through Qt: no frame buffer of its own, no composition and
// no drawing on the user-interface thread, so a busy or slow renderer never
// holds up the program's messages and timers. Mouse events on it (the
// player's own window takes none) count as the panel's own, so that a
// double click reaches the panel's onDblClick.
//
// All of it lives on the user-interface thread.

#include <QWidget>

#include <string>

namespace qb {

class Control;
class MpvPlayer;
class QtView;

class VideoWindow : public QWidget {
    Q_OBJECT

public:
    explicit VideoWindow(QWidget* parent);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

// The player's output for a picture in this session: "libmpv" (drawn by a
// VideoDisplay through the render interface: sessions other than X11),
// "gpu" (the player's own OpenGL output into a VideoWindow, where OpenGL is
// accelerated) or "x11" (the player's plain X11 output into a VideoWindow,
// where OpenGL is drawn by the processor: there the OpenGL output costs
// several times as much processor time as the plain one). Needs the
// application object.
std::string pictureOutputForSession();

// Put the player's picture into the panel of a form shown by the view: the
// player draws into a native window in the panel. Call before any file opens.
VideoWindow* attachVideoWindow(QtView& view, Control& panel, MpvPlayer& player);

}  // namespace qb
