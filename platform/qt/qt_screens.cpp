/*
 * Lists each Qt screen's rectangle and marks the primary one.
 */
#include "platform/qt/qt_screens.h"

#include <QGuiApplication>
#include <QScreen>

namespace qb {

ScreenList qtScreens() {
    ScreenList list;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        // Right and bottom are exclusive, so a 1920-wide screen at x 0 gets right 1920.
        list.push_back(ScreenInfo{Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()}, s == primary});
    }
    return list;
}

}  // namespace qb
