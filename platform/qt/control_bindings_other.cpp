// Bindings of labels, boxes, panels, range controls, images, tool bars and status bars.
#include <algorithm>

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>

#include "platform/controls/bars.h"
#include "platform/controls/containers.h"
#include "platform/controls/image.h"
#include "platform/controls/ranges.h"
#include "platform/qt/control_bindings.h"
#include "platform/qt/qt_convert.h"

namespace qb {

namespace {

// Translates the model's alignment into Qt's horizontal flag. Left, and any value the switch does
// not list, falls through to Qt::AlignLeft. Callers add the vertical flag themselves.
Qt::Alignment qtAlign(Alignment a) {
    switch (a) {
        case Alignment::Right: return Qt::AlignRight;
        case Alignment::Center: return Qt::AlignHCenter;
        case Alignment::Left: break;
    }
    return Qt::AlignLeft;
}

class LabelBinding : public Binding {
public:
    LabelBinding(Label& l, QWidget* parent, FormView& v) : Binding(l, v), label_(l) {
        auto* w = new QLabel(parent);
        // Plain text format makes Qt show a caption containing tags literally instead of rendering
        // it as rich text.
        w->setTextFormat(Qt::PlainText);
        widget = w;
    }

protected:
    // A transparent label leaves the parent's background visible. The Options branch below
    // reapplies colour so that a change of transparency takes effect at once.
    bool fillsBackground() const override { return !label_.transparent(); }
    void updateKind(unsigned changes) override {
        auto* w = static_cast<QLabel*>(widget.data());
        // The caption is shown after stripAccelerator has processed it, exactly as PanelBinding
        // shows its caption.
        if (changes & change::Text) w->setText(qs(stripAccelerator(label_.caption())));
        if (changes & change::Options) {
            // AlignTop keeps short or wrapped text at the top of the label's box instead of Qt's
            // vertical centring.
            w->setAlignment(qtAlign(label_.alignment()) | Qt::AlignTop);
            w->setWordWrap(label_.wordWrap());
            // The background follows the transparency too.
            Binding::update(change::Color);
        }
    }

private:
    Label& label_;
};

class GroupBoxBinding : public Binding {
public:
    GroupBoxBinding(GroupBox& g, QWidget* parent, FormView& v) : Binding(g, v) { widget = new QGroupBox(parent); }

protected:
    void updateKind(unsigned changes) override {
        if (changes & change::Text) static_cast<QGroupBox*>(widget.data())->setTitle(qs(model.caption()));
    }
};

// A frame with its caption drawn in the middle.
class PanelWidget : public QFrame {
public:
    explicit PanelWidget(QWidget* parent) : QFrame(parent) {}
    // PanelBinding sets this field. Changing it does not repaint by itself, so the setter must
    // call update() afterwards.
    QString caption;

protected:
    // The frame is painted first so the caption lies on top of it. Centring within contentsRect
    // keeps the text off the frame, and the WindowText pen makes the colour follow the palette.
    void paintEvent(QPaintEvent* e) override {
        QFrame::paintEvent(e);
        if (caption.isEmpty()) return;
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(contentsRect(), Qt::AlignCenter, caption);
    }
};

class PanelBinding : public Binding {
public:
    PanelBinding(Panel& p, QWidget* parent, FormView& v) : Binding(p, v), panel_(p) {
        widget = new PanelWidget(parent);
    }

protected:
    void updateKind(unsigned changes) override {
        auto* w = static_cast<PanelWidget*>(widget.data());
        if (changes & change::Text) {
            w->caption = qs(stripAccelerator(panel_.caption()));
            w->update();
        }
        if (changes & change::Options) {
            // Only the outer bevel chooses the frame style. For example, Raised gives
            // Panel|Raised, Sunken gives Panel|Sunken and None removes the frame. The line width
            // is still set when there is no frame.
            const Bevel b = panel_.bevelOuter();
            w->setFrameStyle(b == Bevel::None
                                 ? QFrame::NoFrame
                                 : (QFrame::Panel | (b == Bevel::Raised ? QFrame::Raised : QFrame::Sunken)));
            // Any inner bevel other than None thickens the line from 1 to 2 pixels. A Raised outer
            // bevel with an inner bevel therefore draws a raised panel 2 pixels wide.
            w->setLineWidth(1 + (panel_.bevelInner() != Bevel::None ? 1 : 0));
        }
    }

private:
    Panel& panel_;
};

// Track bars, scroll bars and progress bars share the range.
template <typename W>
void applyRange(W* w, RangeControl& r) {
    // The range is set before the value because Qt clamps the value to the range. Setting the
    // position first would clamp it to the old bounds.
    w->setRange(r.min(), r.max());
    w->setValue(r.position());
}

// A slider that also shows the track bar's selection as a band beside the
// groove (on the tick side).
class SelectionSlider : public QSlider {
public:
    SelectionSlider(TrackBar& t, QWidget* parent) : QSlider(parent), track_(t) {}

protected:
    // The selection maps onto the slider's length minus a 6-pixel inset at each end. For example,
    // width 112, min 0, max 10, selStart 2 and selEnd 5 give len 100, a = 6 + 20 = 26 and b = 6 +
    // 50 = 56, so the band is 30 pixels long.
    void paintEvent(QPaintEvent* e) override {
        QSlider::paintEvent(e);
        const int span = track_.max() - track_.min();
        // An empty or inverted selection draws nothing. So does a range with no span, which also
        // keeps the division below from dividing by zero.
        if (span <= 0 || track_.selEnd() <= track_.selStart()) return;
        QPainter p(this);
        const bool vertical = orientation() == Qt::Vertical;
        const int len = (vertical ? height() : width()) - 12;
        // The multiplication happens before the division so that integer arithmetic keeps the
        // precision. Positions outside min..max would land outside the groove.
        const int a = 6 + (track_.selStart() - track_.min()) * len / span;
        const int b = 6 + (track_.selEnd() - track_.min()) * len / span;
        const QColor band(0, 120, 215);
        // The band is 4 pixels thick, 1 pixel in from the right or bottom edge, and at least 1
        // pixel long, so a selection that rounds to zero width still shows.
        if (vertical) p.fillRect(QRect(width() - 5, a, 4, std::max(1, b - a)), band);
        else p.fillRect(QRect(a, height() - 5, std::max(1, b - a), 4), band);
    }

private:
    TrackBar& track_;
};

class TrackBarBinding : public Binding {
public:
    TrackBarBinding(TrackBar& t, QWidget* parent, FormView& v) : Binding(t, v), track_(t) {
        auto* w = new SelectionSlider(t, parent);
        widget = w;
        // Each value change, including a drag of the handle, is written back to the model's
        // position through userAction.
        QObject::connect(w, &QSlider::valueChanged, w, userAction(v, t, [this, w] { track_.setPosition(w->value()); }));
    }
    // Returning true makes handleMouse skip released() on a left release here, because the slider
    // reports its value through valueChanged.
    bool ownClick() const override { return true; }

protected:
    // The change bits are ignored: every property is reapplied on each update, followed by the
    // range and a repaint.
    void updateKind(unsigned) override {
        auto* w = static_cast<QSlider*>(widget.data());
        const bool vertical = track_.orientation() == Orientation::Vertical;
        w->setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
        w->setInvertedAppearance(vertical);  // min at the top
        // Inverted controls make the wheel and arrow keys move in the same direction as the
        // inverted appearance, so a key that raises the value still moves the handle down the
        // screen.
        w->setInvertedControls(vertical);
        w->setPageStep(track_.pageSize);
        w->setSingleStep(track_.lineSize);
        w->setTickInterval(track_.frequency);
        // A value this switch does not list leaves the tick position as it was.
        switch (track_.tickMarks) {
            case TickMarks::BottomRight: w->setTickPosition(QSlider::TicksBelow); break;  // right when vertical
            case TickMarks::TopLeft: w->setTickPosition(QSlider::TicksAbove); break;      // left when vertical
            case TickMarks::Both: w->setTickPosition(QSlider::TicksBothSides); break;
        }
        applyRange(w, track_);
        w->update();  // the selection band
    }

private:
    TrackBar& track_;
};

class ScrollBarBinding : public Binding {
public:
    ScrollBarBinding(ScrollBar& s, QWidget* parent, FormView& v) : Binding(s, v), bar_(s) {
        auto* w = new QScrollBar(parent);
        widget = w;
        // As with the track bar, each value change from the scroll bar becomes the model's
        // position.
        QObject::connect(w, &QScrollBar::valueChanged, w,
                         userAction(v, s, [this, w] { bar_.setPosition(w->value()); }));
    }
    bool ownClick() const override { return true; }

protected:
    // The change bits are ignored: orientation, steps and range are all reapplied on every update.
    void updateKind(unsigned) override {
        auto* w = static_cast<QScrollBar*>(widget.data());
        w->setOrientation(bar_.orientation() == Orientation::Vertical ? Qt::Vertical : Qt::Horizontal);
        w->setSingleStep(bar_.smallChange);
        w->setPageStep(bar_.largeChange);
        applyRange(w, bar_);
    }

private:
    ScrollBar& bar_;
};

class ProgressBarBinding : public Binding {
public:
    ProgressBarBinding(ProgressBar& p, QWidget* parent, FormView& v) : Binding(p, v), bar_(p) {
        auto* w = new QProgressBar(parent);
        // Only the bar is drawn; Qt's percentage text is turned off.
        w->setTextVisible(false);
        widget = w;
    }

protected:
    void updateKind(unsigned) override {
        auto* w = static_cast<QProgressBar*>(widget.data());
        w->setOrientation(bar_.orientation() == Orientation::Vertical ? Qt::Vertical : Qt::Horizontal);
        applyRange(w, bar_);
    }

private:
    ProgressBar& bar_;
};

// Paints the image's bitmap: as it is, centred, or stretched (keeping its
// proportions when asked).
class ImageWidget : public QWidget {
public:
    ImageWidget(Image& img, QWidget* parent) : QWidget(parent), image_(img) {}
    // The picture is null until the first Pixels change, and paintEvent draws nothing while it
    // stays null.
    QImage picture;

protected:
    // The target starts at the picture's own size at the top left. For example, a 100x50 picture
    // in a 300x300 widget with stretch and proportional scales to 300x150. With center also set,
    // its top moves to y 75.
    void paintEvent(QPaintEvent*) override {
        if (picture.isNull()) return;
        QPainter p(this);
        QRect target(QPoint(0, 0), picture.size());
        if (image_.stretch()) {
            QSize s = picture.size();
            // KeepAspectRatio fits the whole picture inside the widget, whereas IgnoreAspectRatio
            // fills the widget exactly and may distort it.
            s.scale(size(), image_.proportional() ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio);
            target.setSize(s);
        }
        if (image_.center()) target.moveCenter(rect().center());
        p.drawImage(target, picture);
    }

private:
    Image& image_;
};

class ImageBinding : public Binding {
public:
    ImageBinding(Image& img, QWidget* parent, FormView& v) : Binding(img, v), image_(img) {
        widget = new ImageWidget(img, parent);
    }

protected:
    bool fillsBackground() const override { return false; }
    void updateKind(unsigned changes) override {
        auto* w = static_cast<ImageWidget*>(widget.data());
        if (changes & change::Pixels) {
            const Bitmap& b = image_.bitmap();
            // The bitmap is rebuilt only when its pixels change. Each source row is copied word by
            // word into a 32-bit RGB image of the same size.
            QImage img(b.width(), b.height(), QImage::Format_RGB32);
            for (int y = 0; y < b.height(); ++y) {
                auto* dst = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
                const std::uint32_t* src = b.row(y);
                // Format_RGB32 expects the top byte to be 0xFF, so the alpha byte is forced to
                // 0xFF whatever the source held.
                for (int x = 0; x < b.width(); ++x) dst[x] = src[x] | 0xFF000000u;
            }
            w->picture = std::move(img);
        }
        // This repaint happens on every change, so switching stretch, center or proportional
        // redraws without a new bitmap.
        w->update();
    }

private:
    Image& image_;
};

// The tool bar lays its buttons out in a row itself.
class ToolBarBinding : public Binding {
public:
    ToolBarBinding(ToolBar& t, QWidget* parent, FormView& v) : Binding(t, v) {
        auto* w = new QFrame(parent);
        row_ = new QHBoxLayout(w);
        row_->setContentsMargins(2, 2, 2, 2);
        row_->setSpacing(1);
        // The trailing stretch takes the row's spare width, which packs the buttons to the left.
        row_->addStretch(1);
        widget = w;
    }
    void place(Binding& child) override {
        if (!child.widget) return;
        // Buttons are inserted just before the stretch, at count() - 1, so the stretch stays last.
        // The indexOf test skips a child already in the row, because flush calls place again on
        // every bounds or visibility change.
        if (row_->indexOf(child.widget) < 0) row_->insertWidget(row_->count() - 1, child.widget);
    }

protected:
    // Nothing belongs to the bar itself; its children reach the row only through place.
    void updateKind(unsigned) override {}

private:
    QHBoxLayout* row_;
};

class StatusBarBinding : public Binding {
public:
    StatusBarBinding(StatusBar& s, QWidget* parent, FormView& v) : Binding(s, v), bar_(s) {
        auto* w = new QFrame(parent);
        row_ = new QHBoxLayout(w);
        row_->setContentsMargins(1, 1, 1, 1);
        row_->setSpacing(2);
        widget = w;
    }

protected:
    void updateKind(unsigned changes) override {
        const int wanted = bar_.simplePanel() ? 1 : bar_.panelCount();
        // Labels are rebuilt when the items change or when the wanted count differs. Simple mode
        // always wants one label.
        if ((changes & change::Items) || static_cast<int>(labels_.size()) != wanted) {
            // Deleting a label removes it from the layout. Its destroyed signal also drops it from
            // the view's widget map.
            for (QLabel* l : labels_) delete l;
            labels_.clear();
            for (int i = 0; i < wanted; ++i) {
                auto* l = new QLabel(widget);
                l->setTextFormat(Qt::PlainText);
                l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                const bool last = i == wanted - 1;
                // Every panel except the last gets its model width as a fixed width, and the last
                // one stretches with factor 1. For example, three panels of widths 80, 120 and 50
                // give 80 and 120 pixels and the remainder.
                if (!bar_.simplePanel() && !last) l->setFixedWidth(bar_.panel(i).width);
                else l->setMinimumWidth(0);
                row_->addWidget(l, last ? 1 : 0);
                // Registering each new label maps clicks and hints on it to the status bar
                // control.
                view.registerWidget(l, &bar_);
                labels_.push_back(l);
            }
        }
        // Texts are rewritten on every update, rebuilt or not. Per-panel alignment applies only
        // outside simple mode.
        for (int i = 0; i < wanted; ++i) {
            const std::string& t = bar_.simplePanel() ? bar_.simpleText() : bar_.panel(i).text;
            labels_[static_cast<std::size_t>(i)]->setText(qs(t));
            if (!bar_.simplePanel())
                labels_[static_cast<std::size_t>(i)]->setAlignment(qtAlign(bar_.panel(i).alignment) | Qt::AlignVCenter);
        }
    }

private:
    StatusBar& bar_;
    QHBoxLayout* row_;
    std::vector<QLabel*> labels_;
};

}  // namespace

std::unique_ptr<Binding> makeOtherBinding(Control& c, QWidget* parent, FormView& v) {
    switch (c.kind()) {
        case ControlKind::Label: return std::make_unique<LabelBinding>(static_cast<Label&>(c), parent, v);
        case ControlKind::GroupBox: return std::make_unique<GroupBoxBinding>(static_cast<GroupBox&>(c), parent, v);
        case ControlKind::Panel: return std::make_unique<PanelBinding>(static_cast<Panel&>(c), parent, v);
        case ControlKind::TrackBar: return std::make_unique<TrackBarBinding>(static_cast<TrackBar&>(c), parent, v);
        case ControlKind::ScrollBar: return std::make_unique<ScrollBarBinding>(static_cast<ScrollBar&>(c), parent, v);
        case ControlKind::ProgressBar:
            return std::make_unique<ProgressBarBinding>(static_cast<ProgressBar&>(c), parent, v);
        case ControlKind::Image: return std::make_unique<ImageBinding>(static_cast<Image&>(c), parent, v);
        case ControlKind::ToolBar: return std::make_unique<ToolBarBinding>(static_cast<ToolBar&>(c), parent, v);
        case ControlKind::StatusBar: return std::make_unique<StatusBarBinding>(static_cast<StatusBar&>(c), parent, v);
        default: return nullptr;
    }
}

}  // namespace qb
