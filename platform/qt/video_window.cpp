#include "platform/qt/video_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <array>

#include "platform/media/mpv_player.h"
#include "platform/qt/qt_view.h"
#include "platform/qt/video_display.h"

namespace qb {

VideoWindow::VideoWindow(QWidget* parent) : QWidget(parent) {
    // Its own X window, painted by nobody but the player.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setUpdatesEnabled(false);
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(0, 0, parent->width(), parent->height());
    }
}

bool VideoWindow::eventFilter(QObject* o, QEvent* e) {
    if (o == parentWidget() && e->type() == QEvent::Resize)
        setGeometry(0, 0, parentWidget()->width(), parentWidget()->height());
    return QWidget::eventFilter(o, e);
}

namespace {
// Whether OpenGL in this session is drawn by the processor (Mesa's software
// rasterisers), or not available at all.
bool openGlIsSoftware() {
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface)) return true;
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = QString::fromLatin1(name ? name : "");
    context.doneCurrent();
    constexpr std::array software{"llvmpipe", "softpipe", "swrast", "software rasterizer"};
    for (const char* s : software)
        if (renderer.contains(QLatin1String(s), Qt::CaseInsensitive)) return true;
    return renderer.isEmpty();
}
}  // namespace

std::string pictureOutputForSession() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return "libmpv";
    return openGlIsSoftware() ? "x11" : "gpu";
}

VideoWindow* attachVideoWindow(QtView& view, Control& panel, MpvPlayer& player) {
    QWidget* host = panelWidget(view, panel);
    if (!host) return nullptr;
    auto* window = new VideoWindow(host);
    placePicture(view, panel, window, player);
    player.setWindow(static_cast<std::int64_t>(window->winId()));
    // The window's place and size are the panel's before the player looks at them.
    player.beforeOpen = [&view] { view.sync(); };
    return window;
}

}  // namespace qb
