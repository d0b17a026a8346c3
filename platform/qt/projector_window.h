#pragma once
// A top-level window on the projector.
//
// Under X11 a window goes where its position says: the program places a
// projector window at the top left of the projector's screen and sizes it to
// the projector (FormPosition::Projector keeps that). A Wayland compositor
// ignores a window's own position; there a window reaches an output only as
// a full-screen window on it (QWindow::setScreen, then full screen), which
// also makes it cover that output whole. With one screen, or on the
// offscreen platform of the tests, nothing changes.
//
// User-interface thread only.

#include <QPoint>

class QScreen;
class QWidget;

namespace qb {

// True where the window system ignores the positions that windows ask for.
bool windowPositionsIgnored();

// The screen that holds the point (desktop coordinates); nullptr when the
// desktop has fewer than two screens or none holds it.
QScreen* projectorScreenAt(QPoint origin);

// Whether a projector window at origin is shown full screen on its screen
// (positions ignored, two screens or more, one of them holds origin).
bool projectorFullScreen(QPoint origin);

// Shows the top-level window full screen on the screen at origin when
// projectorFullScreen(origin); a window already shown on another screen
// moves there. Returns false, doing nothing, otherwise: the window's own
// position does it.
bool showOnProjector(QWidget& window, QPoint origin);

}  // namespace qb
