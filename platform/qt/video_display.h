#pragma once
// The picture of a media player inside a panel of a form: an OpenGL widget
// that fills the panel's widget, follows its size and draws the player's
// frames through libmpv's render interface (works in X11 and Wayland
// sessions alike). It repaints only when libmpv has a new frame. Where the
// player may draw into a window itself (X11), platform/qt/video_window.h
// costs less: no frame buffer of the widget's own, no composition. Mouse events on it count as the panel's own, so that a
// double click reaches the panel's onDblClick.

#include <QOpenGLWidget>

struct mpv_render_context;

namespace qb {

class Control;
class MpvPlayer;
class QtView;

class VideoDisplay : public QOpenGLWidget {
    Q_OBJECT

public:
    VideoDisplay(MpvPlayer& player, QWidget* parent);
    ~VideoDisplay() override;
    bool ready() const { return render_ != nullptr; }

signals:
    void frameReady();

protected:
    void initializeGL() override;
    void paintGL() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    static void onUpdate(void* self);
    MpvPlayer& player_;
    mpv_render_context* render_ = nullptr;
};

// The widget that shows a panel of a form shown by the view (the form laid
// out first), or null.
QWidget* panelWidget(QtView& view, Control& panel);
// Put a picture widget (a child of panelWidget) into the panel: lowest of the
// panel's children, its mouse events counted as the panel's, and shown only
// while the player's file has a picture (a sound file leaves the panel to
// its own controls, Kinolux's still picture).
void placePicture(QtView& view, Control& panel, QWidget* picture, MpvPlayer& player);

// Put the player's picture into the panel of a form shown by the view. Before
// each file opens, the player waits (up to 3 s) for the display to be ready.
VideoDisplay* attachVideoDisplay(QtView& view, Control& panel, MpvPlayer& player);

}  // namespace qb
