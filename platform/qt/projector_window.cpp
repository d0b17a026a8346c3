#include "platform/qt/projector_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace qb {

bool windowPositionsIgnored() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

QScreen* projectorScreenAt(QPoint origin) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2) return nullptr;
    for (QScreen* s : screens)
        if (s->geometry().contains(origin)) return s;
    return nullptr;
}

bool projectorFullScreen(QPoint origin) { return windowPositionsIgnored() && projectorScreenAt(origin); }

bool showOnProjector(QWidget& window, QPoint origin) {
    if (!windowPositionsIgnored()) return false;
    QScreen* screen = projectorScreenAt(origin);
    if (!screen) return false;
    window.winId();  // the native window exists, so that its screen can be chosen
    QWindow* handle = window.windowHandle();
    if (!handle) return false;
    if (handle->screen() == screen && window.isVisible() && window.isFullScreen()) return true;
    // A shown window asks for full screen on its new output only when shown again.
    if (window.isVisible() && handle->screen() != screen) window.hide();
    handle->setScreen(screen);
    window.showFullScreen();
    return true;
}

}  // namespace qb
