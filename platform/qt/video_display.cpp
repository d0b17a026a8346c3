#include "platform/qt/video_display.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QOpenGLContext>
#include <QThread>

#include <mpv/render_gl.h>

#include "platform/controls/form.h"
#include "platform/media/mpv_player.h"
#include "platform/qt/form_view.h"
#include "platform/qt/qt_view.h"

namespace qb {

namespace {
void* procAddress(void*, const char* name) {
    QOpenGLContext* gl = QOpenGLContext::currentContext();
    return gl ? reinterpret_cast<void*>(gl->getProcAddress(name)) : nullptr;
}
}  // namespace

VideoDisplay::VideoDisplay(MpvPlayer& player, QWidget* parent) : QOpenGLWidget(parent), player_(player) {
    // Frames are announced on libmpv's thread; drawing happens on ours.
    connect(
        this, &VideoDisplay::frameReady, this,
        [this] {
            // libmpv asks to be told that its news was seen. Only a new frame
            // is worth a repaint: each one copies the widget's frame buffer
            // onto the window as well.
            if (render_ && (mpv_render_context_update(render_) & MPV_RENDER_UPDATE_FRAME)) update();
        },
        Qt::QueuedConnection);
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(0, 0, parent->width(), parent->height());
    }
}

VideoDisplay::~VideoDisplay() {
    if (render_) {
        makeCurrent();
        mpv_render_context_free(render_);
        doneCurrent();
    }
}

void VideoDisplay::initializeGL() {
    if (render_ || !player_.handle()) return;
    mpv_opengl_init_params gl{procAddress, nullptr};
    int advanced = 0;  // libmpv never waits for this thread
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
                                 {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                 {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv_render_context_create(&render_, player_.handle(), params) < 0) {
        render_ = nullptr;
        return;
    }
    mpv_render_context_set_update_callback(render_, &VideoDisplay::onUpdate, this);
}

void VideoDisplay::onUpdate(void* self) { emit static_cast<VideoDisplay*>(self)->frameReady(); }

void VideoDisplay::paintGL() {
    if (!render_) return;
    const qreal ratio = devicePixelRatioF();
    mpv_opengl_fbo fbo{static_cast<int>(defaultFramebufferObject()), static_cast<int>(width() * ratio),
                       static_cast<int>(height() * ratio), 0};
    int flipY = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo}, {MPV_RENDER_PARAM_FLIP_Y, &flipY}, {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(render_, params);
}

bool VideoDisplay::eventFilter(QObject* o, QEvent* e) {
    if (o == parentWidget() && e->type() == QEvent::Resize)
        setGeometry(0, 0, parentWidget()->width(), parentWidget()->height());
    return QOpenGLWidget::eventFilter(o, e);
}

QWidget* panelWidget(QtView& view, Control& panel) {
    Form* form = panel.form();
    if (!form) return nullptr;
    FormView& fv = view.viewOf(*form);
    fv.flush();
    return fv.widgetOf(panel);
}

void placePicture(QtView& view, Control& panel, QWidget* picture, MpvPlayer& player) {
    Q_ASSERT(panel.form() && picture->parentWidget() == view.viewOf(*panel.form()).widgetOf(panel));
    view.viewOf(*panel.form()).registerWidget(picture, &panel);
    picture->show();
    picture->lower();
    QPointer<QWidget> guard(picture);
    player.afterOpen = [guard, &player] {
        if (guard) guard->setVisible(player.hasVideo());
    };
}

VideoDisplay* attachVideoDisplay(QtView& view, Control& panel, MpvPlayer& player) {
    QWidget* host = panelWidget(view, panel);
    if (!host) return nullptr;
    auto* display = new VideoDisplay(player, host);
    placePicture(view, panel, display, player);
    QPointer<VideoDisplay> guard(display);
    player.beforeOpen = [guard, &view] {
        view.sync();
        // The window appears once the current handler returns; let it come
        // up far enough for the picture's render context, but run no
        // messages of other programs and no input meanwhile. Bounded: 3 s at
        // the most, in steps of 5 ms; usually one or two steps.
        QElapsedTimer waited;
        waited.start();
        while (guard && !guard->ready() && waited.elapsed() < 3000) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers,
                                            20);
            if (guard && !guard->ready()) QThread::msleep(5);
        }
    };
    return display;
}

}  // namespace qb
