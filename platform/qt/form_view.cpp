/*
 * Keeps a Qt top-level window in step with a form model and its child controls, and feeds the
 * window's input back to that model. Model notifications (controlChanged, menuChanged, request) OR
 * change bits into dirty_ and queue one flush. The flush creates any missing bindings, applies the
 * bits to their widgets, rebuilds the menu bar if needed, updates the window, and then moves
 * focus. In the other direction, one event filter installed on the window and on every registered
 * widget uses widgets_ to find the control and forwards mouse, key, hint, focus and drag events to
 * it. While a flush runs, updating_ is set so handlers ignore signals caused by the view's own
 * writes. runModal nests a QEventLoop, which controlChanged ends once the form has a result or is
 * hidden.
 */
#include "platform/qt/form_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

#include "platform/controls/form.h"
#include "platform/controls/menus.h"
#include "platform/qt/control_bindings.h"
#include "platform/qt/projector_window.h"
#include "platform/qt/qt_convert.h"
#include "platform/qt/termination_signal.h"

namespace qb {

namespace {

// The top-level window: the close button asks the form instead of closing.
class FormWindow : public QWidget {
public:
    explicit FormWindow(FormView& v) : view_(v) {}

protected:
    // The event is ignored so Qt does not hide the window. userClose lets the form decide, and the
    // next flush hides the window if the form became invisible.
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        view_.userClose();
    }
    void moveEvent(QMoveEvent* e) override {
        QWidget::moveEvent(e);
        // The new position is written back to the form through windowMoved, which ignores moves
        // caused by flushes.
        view_.windowMoved();
    }

private:
    FormView& view_;
};

// Any button other than right or middle, extra buttons included, is reported as Left.
MouseButton buttonOf(Qt::MouseButton b) {
    if (b == Qt::RightButton) return MouseButton::Right;
    if (b == Qt::MiddleButton) return MouseButton::Middle;
    return MouseButton::Left;
}

// Checks the control and each ancestor, so a popup on any container covers its children too.
bool hasPopup(const Control* c) {
    for (; c; c = c->parent())
        if (c->popupMenu()) return true;
    return false;
}

}  // namespace

FormView::FormView(Form& form) : form_(&form) {
    window_ = new FormWindow(*this);
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menuBar_ = new QMenuBar(window_);
    // A non-native menu bar stays inside the window, so its height counts in the window size that
    // updateWindow computes.
    menuBar_->setNativeMenuBar(false);
    layout->setMenuBar(menuBar_);
    client_ = new QWidget(window_);
    layout->addWidget(client_, 1);
    // The window is filtered for activation events and for key events that arrive while nothing
    // has focus.
    window_->installEventFilter(this);
    registerWidget(client_, form_);
    form.setViewListener(this);
    // Marking the form dirty with All and flushing at once builds the window and its widgets
    // before the constructor returns.
    dirty_[form_] = change::All;
    flush();
}

FormView::~FormView() {
    // The listener is detached only if it still points here, so a newer view on the same form
    // keeps its own.
    if (form_ && form_->viewListener() == this) form_->setViewListener(nullptr);
    // A running modal loop is ended so that runModal returns instead of waiting on a window about
    // to be deleted.
    if (modalLoop_) modalLoop_->exit(0);
    // The popup has no parent widget, so it is destroyed here instead of with the window.
    popupMenu_.reset();
    delete window_;  // every widget with it
    bindings_.clear();
}

QWidget* FormView::widgetOf(const Control& c) const {
    // The form itself maps to the client area. A control without a binding gives nullptr.
    if (&c == form_) return client_;
    auto it = bindings_.find(&c);
    return it == bindings_.end() ? nullptr : it->second->widget.data();
}

QWidget* FormView::clientOf(const Control& c) const {
    if (&c == form_) return client_;
    auto it = bindings_.find(&c);
    // The widget returned is the one whose coordinates the control's mouse positions use. It may
    // differ from the binding's outer widget.
    return it == bindings_.end() ? nullptr : it->second->clientWidget();
}

// Walks up from the object to the first registered widget and returns that widget's control.
// Reaching window_ first, as the menu bar does, yields nullptr.
Control* FormView::controlOf(const QObject* o) const {
    for (; o; o = o->parent()) {
        auto it = widgets_.find(o);
        if (it != widgets_.end()) return it->second;
        if (o == window_) return nullptr;
    }
    return nullptr;
}

// Registers the widget and every descendant it has now; widgets created later need another call.
// An already mapped widget keeps its first control. Accepting drops lets drag events reach the
// event filter.
void FormView::registerWidget(QWidget* w, Control* c) {
    if (!w) return;
    auto add = [this, c](QWidget* x) {
        if (widgets_.count(x)) return;
        widgets_[x] = c;
        x->installEventFilter(this);
        x->setAcceptDrops(true);
        // A destroyed widget removes its own entry, so the map never holds a dead pointer.
        connect(x, &QObject::destroyed, this, [this, x] { widgets_.erase(x); });
    };
    add(w);
    for (QWidget* k : w->findChildren<QWidget*>()) add(k);
}

void FormView::schedule() {
    // Many notifications in one event produce one queued flush. flush clears the flag as it
    // begins.
    if (scheduled_) return;
    scheduled_ = true;
    QMetaObject::invokeMethod(
        this, [this] { flush(); }, Qt::QueuedConnection);
}

void FormView::controlChanged(Control& c, unsigned changes) {
    dirty_[&c] |= changes;
    // The nested modal loop ends as soon as the form gets a result or is hidden. runModal then
    // reads the result.
    if (&c == form_ && modalLoop_ && (form_->modalResult() != mrNone || !form_->visible())) modalLoop_->exit(0);
    schedule();
}

void FormView::controlRemoved(Control& c) {
    // Every stored pointer to the control is cleared first, so later events and drags cannot reach
    // it.
    dirty_.erase(&c);
    if (focusWanted_ == &c) focusWanted_ = nullptr;
    if (pressed_ == &c) pressed_ = nullptr;
    if (rightPressed_ == &c) rightPressed_ = nullptr;
    if (dragSource_ == &c) dragSource_ = nullptr;
    if (dropTarget_ == &c) dropTarget_ = nullptr;
    // Removing the form stops the view: with form_ null, flushes and events do nothing.
    if (&c == form_) {
        form_ = nullptr;
        if (modalLoop_) modalLoop_->exit(0);
        window_->hide();
        return;
    }
    for (auto it = widgets_.begin(); it != widgets_.end();) it = it->second == &c ? widgets_.erase(it) : std::next(it);
    // While set, removing_ makes the event filter ignore events sent while the binding's widgets
    // are being destroyed.
    removing_ = true;
    bindings_.erase(&c);
    removing_ = false;
}

void FormView::menuChanged(MenuItem&) {
    // Menus are rebuilt lazily, once per flush, however many items change.
    menuDirty_ = true;
    schedule();
}

void FormView::menuRemoved(MenuItem&) {
    // No action may point at the item any more.
    menuBar_->clear();
    popupMenu_.reset();
    menuDirty_ = true;
    schedule();
}

void FormView::request(Control& c, ViewRequest r) {
    switch (r) {
        case ViewRequest::SetFocus:
            // Focus is deferred to the end of a flush so the widget exists and the updating flag
            // is already off.
            focusWanted_ = &c;
            schedule();
            break;
        case ViewRequest::Repaint:
            // A repaint flushes first so the widget shows the current state, then paints
            // synchronously. The form repaints the whole window.
            flush();
            if (QWidget* w = &c == form_ ? window_ : widgetOf(c)) w->repaint();
            break;
        case ViewRequest::BringToFront:
            flush();
            // A minimised window comes back in the size it had, then to the front.
            if (window_->windowState() & Qt::WindowMinimized)
                window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
            window_->raise();
            window_->activateWindow();
            break;
    }
}

void FormView::popup(PopupMenu& menu, Control* at, int x, int y) {
    flush();
    // Each popup replaces the previous menu object.
    popupMenu_ = std::make_unique<QMenu>();
    fillMenu(popupMenu_.get(), menu);
    // When the menu closes, the hint is cleared and the right mouseUp is delivered, because the
    // menu swallows the button's release.
    connect(popupMenu_.get(), &QMenu::aboutToHide, this, [this] {
        if (form_) form_->hintShown({});
        if (Control* c = std::exchange(rightPressed_, nullptr))
            c->mouseUp(MouseButton::Right, {}, rightPressPos_.x(), rightPressPos_.y());
    });
    QPoint pos(x, y);
    // The coordinates are in the control's client area and are mapped to global. Without a
    // control, or a client widget for it, they are used as global as given.
    if (QWidget* w = at ? clientOf(*at) : nullptr) pos = w->mapToGlobal(pos);
    popupMenu_->popup(pos);
}

// Walks the tree depth first and creates bindings only for children without one. Parents are
// handled before children, so a child's container already exists. A control for which makeBinding
// returns null gets no binding.
void FormView::ensureBindings(Control& parent) {
    for (Control* child : parent.children()) {
        if (!bindings_.count(child)) {
            QWidget* pw = &parent == form_ ? client_ : bindings_.at(&parent)->container();
            std::unique_ptr<Binding> b = makeBinding(*child, pw, *this);
            if (!b) continue;
            registerWidget(b->widget, child);
            // The widget is configured before it is placed, so layouts see its final properties.
            b->update(change::All);
            Binding& ref = *b;
            bindings_[child] = std::move(b);
            // Children of the form are positioned absolutely by their bounds. Deeper children are
            // handed to their parent binding's place.
            if (&parent == form_) {
                const Rect r = child->bounds();
                ref.widget->setGeometry(r.left, r.top, r.width(), r.height());
            } else {
                bindings_.at(&parent)->place(ref);
            }
            // All has already been applied, so pending bits for a new child are dropped.
            dirty_.erase(child);
        }
        ensureBindings(*child);
    }
}

void FormView::flush() {
    scheduled_ = false;
    if (!form_) return;
    updating_ = true;
    ensureBindings(*form_);
    std::map<Control*, unsigned> dirty;
    // Swapping the map sends changes raised during these updates to a fresh map, which a later
    // flush handles.
    dirty.swap(dirty_);
    for (auto& [c, bits] : dirty) {
        // The form's own bits go to updateWindow after the loop instead.
        if (c == form_) continue;
        auto it = bindings_.find(c);
        if (it == bindings_.end()) continue;
        Binding& b = *it->second;
        b.update(bits);
        // Bounds and visibility also need repositioning, either absolutely under the form or
        // through the parent binding.
        if (bits & (change::Bounds | change::Visible)) {
            Control* p = c->parent();
            if (p == form_) {
                const Rect r = c->bounds();
                b.widget->setGeometry(r.left, r.top, r.width(), r.height());
            } else if (auto pb = bindings_.find(p); pb != bindings_.end()) {
                pb->second->place(b);
            }
        }
    }
    if (menuDirty_) rebuildMenuBar();
    auto f = dirty.find(form_);
    updateWindow(f == dirty.end() ? 0u : f->second);
    updating_ = false;
    // Focus is set after updating_ is cleared, so the resulting FocusIn makes the control the
    // form's active control.
    if (focusWanted_) {
        QWidget* w = widgetOf(*focusWanted_);
        focusWanted_ = nullptr;
        if (w && w->isVisible()) w->setFocus(Qt::OtherFocusReason);
    }
}

void FormView::updateWindow(unsigned changes) {
    Form& f = *form_;
    const bool projector = f.position() == FormPosition::Projector;
    const QPoint origin(f.left(), f.top());
    if (changes & change::Text) window_->setWindowTitle(qs(f.caption()));
    if (changes & (change::Font | change::Color)) {
        window_->setFont(toQFont(f.font()));
        QPalette pal = client_->palette();
        pal.setColor(QPalette::Window, toQColor(f.color()));
        pal.setColor(QPalette::WindowText, toQColor(f.font().color));
        client_->setPalette(pal);
        client_->setAutoFillBackground(true);
    }
    if (changes & change::Options) {
        // The flags are rebuilt from scratch each time.
        Qt::WindowFlags flags = Qt::Window;
        const BorderIcons icons = f.borderIcons();
        const bool dialog = f.borderStyle() == BorderStyle::Dialog;
        // A dialog frame keeps the close and system menu but drops minimise and maximise. For
        // example, a Dialog style with systemMenu and maximize gets title, system menu and close
        // only.
        if (dialog || icons != BorderIcons{}) {
            // Only the buttons the form wants; a dialog frame has neither
            // minimise nor maximise.
            flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
            if (icons.systemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (icons.minimize && !dialog) flags |= Qt::WindowMinimizeButtonHint;
            if (icons.maximize && !dialog) flags |= Qt::WindowMaximizeButtonHint;
        }
        if (f.borderStyle() == BorderStyle::None) flags |= Qt::FramelessWindowHint;
        // Tool window styles replace all flags before this point with Qt::Tool. Only stay-on-top
        // can be added afterwards.
        if (f.borderStyle() == BorderStyle::ToolWindow || f.borderStyle() == BorderStyle::SizeToolWin) flags = Qt::Tool;
        if (f.formStyle() == FormStyle::StayOnTop) flags |= Qt::WindowStaysOnTopHint;
        // The flags are set only when they differ, because setWindowFlags hides a visible window.
        if (flags != window_->windowFlags()) window_->setWindowFlags(flags);
    }
    if (changes & (change::Bounds | change::Menu | change::Options)) {
        menuBar_->setVisible(f.menu() != nullptr);
        const int menuH = f.menu() ? menuBar_->sizeHint().height() : 0;
        // The window is the client size plus the menu bar height. For example, a 400x300 client
        // with a 24-pixel menu gives 400x324.
        const QSize size(f.clientWidth(), f.clientHeight() + menuH);
        const bool sizeable = f.borderStyle() == BorderStyle::Sizeable || f.borderStyle() == BorderStyle::SizeToolWin;
        // Full screen on the projector takes the output's size.
        const bool fullScreen = projector && projectorFullScreen(origin);
        // The projector gone (one screen left): a window of its own size again.
        if (projector && !fullScreen && window_->isFullScreen())
            window_->setWindowState(window_->windowState() & ~Qt::WindowFullScreen);
        if (sizeable || fullScreen) {
            window_->setMinimumSize(0, 0);
            window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            // Full screen the compositor sets the size; the form's size counts inside.
            if (!window_->isFullScreen()) window_->resize(size);
        } else {
            // Any other border style fixes the size so the user cannot resize the window.
            window_->setFixedSize(size);
        }
        // Only Designed forms and windowed projector forms are moved to the form's own
        // coordinates.
        if (f.position() == FormPosition::Designed || (projector && !fullScreen)) window_->move(f.left(), f.top());
        // A projector window that is shown follows the projector to another screen.
        if (fullScreen && f.visible() && window_->isVisible()) showOnProjector(*window_, origin);
    }
    if (f.visible() && !window_->isVisible()) {
        // Modality is set before showing, because Qt reads it when the window appears.
        window_->setWindowModality(f.modal() ? Qt::ApplicationModal : Qt::NonModal);
        // Centring on the primary screen happens only on the first show; later shows keep the
        // current position.
        if (f.position() == FormPosition::ScreenCenter && !shownOnce_) {
            if (QScreen* s = QGuiApplication::primaryScreen()) {
                const QRect a = s->availableGeometry();
                window_->move(a.center() - QPoint(window_->width() / 2, window_->height() / 2));
            }
        }
        shownOnce_ = true;
        // If showOnProjector returns false, the window is shown normally.
        if (!projector || !showOnProjector(*window_, origin)) window_->show();
    } else if (!f.visible() && window_->isVisible()) {
        window_->hide();
    }
    // Minimising applies only to a visible form.
    if ((changes & change::State) && f.visible()) {
        if (f.minimized()) window_->showMinimized();
        else if (window_->isMinimized()) window_->showNormal();
    }
}

void FormView::rebuildMenuBar() {
    // The flag is cleared first, so a change raised during the rebuild schedules another one.
    menuDirty_ = false;
    menuBar_->clear();
    if (!form_->menu()) return;
    // A null menu means top level, so items go straight onto the menu bar.
    fillMenu(nullptr, *form_->menu());
}

void FormView::fillMenu(QMenu* menu, MenuItem& parent) {
    for (MenuItem* item : parent.items()) {
        if (item->isSeparator()) {
            // Separators on the menu bar itself are always shown, whatever the item's visibility.
            if (menu) menu->addSeparator()->setVisible(item->visible());
            else menuBar_->addSeparator();
            continue;
        }
        // An item with sub-items becomes a submenu. Its own click handler and shortcut are not
        // wired.
        if (item->count() > 0) {
            QMenu* sub = menu ? menu->addMenu(qs(item->caption())) : menuBar_->addMenu(qs(item->caption()));
            sub->menuAction()->setVisible(item->visible());
            sub->menuAction()->setEnabled(item->enabled());
            connect(sub, &QMenu::aboutToHide, this, [this] {
                if (form_) form_->hintShown({});
            });
            fillMenu(sub, *item);
            continue;
        }
        QString text = qs(item->caption());
        // Qt shows the text after the tab as the shortcut label.
        if (!item->shortCut().empty()) text += "\t" + qs(shortCutText(item->shortCut()));
        QAction* a = menu ? menu->addAction(text) : menuBar_->addAction(text);
        a->setEnabled(item->enabled());
        a->setVisible(item->visible());
        // The action is made checkable when the item is checked, auto-checks or is a radio item,
        // so Qt draws the mark.
        a->setCheckable(item->checked() || item->autoCheck || item->radioItem());
        a->setChecked(item->checked());
        connect(a, &QAction::triggered, this, [this, item] {
            if (!form_) return;
            // After the click, the menu bar is rebuilt so the check marks reflect the model.
            item->click();
            menuDirty_ = true;  // a checked mark may have moved
            schedule();
        });
        connect(a, &QAction::hovered, this, [this, item] {
            if (form_) form_->hintShown(item->hint());
        });
    }
}

int FormView::runModal() {
    // A program that is being ended shows no further form: its cancel answer.
    if (!form_ || terminationRequested()) return mrCancel;
    form_->beginModal();
    flush();
    // The loop runs only if beginModal and the flush left the form visible without a result;
    // otherwise the result is read at once.
    if (form_ && form_->modalResult() == mrNone && form_->visible()) {
        QEventLoop loop;
        modalLoop_ = &loop;
        {
            // A termination request ends the form as its close button does.
            ModalLoopGuard guard([this, &loop] {
                if (form_ && form_->modalResult() == mrNone) form_->setModalResult(mrCancel);
                loop.exit(0);
            });
            loop.exec(QEventLoop::DialogExec);
        }
        // The pointer is cleared before the loop object goes out of scope, so no exit is sent to a
        // destroyed loop.
        modalLoop_ = nullptr;
    }
    // The form may have been removed while the loop ran, and that also counts as cancel.
    if (!form_) return mrCancel;
    int r = form_->modalResult();
    // A form closed without a result returns cancel.
    if (r == mrNone) r = mrCancel;
    form_->endModal();
    flush();
    return r;
}

void FormView::userClose() {
    // Close requests raised by the view's own updates are ignored.
    if (!form_ || updating_) return;
    form_->close();
    flush();
}

void FormView::clientResized() {
    if (!form_ || updating_) return;
    // Full screen on the projector the form keeps its own size (the projector
    // size the program drew for) at the output's top left.
    if (form_->position() == FormPosition::Projector && window_->isFullScreen()) return;
    // The client size, which excludes the menu bar, becomes the form's client size.
    form_->setClientSize(client_->width(), client_->height());
}

void FormView::windowMoved() {
    if (!form_ || updating_ || !window_->isVisible()) return;
    // Full screen on the projector the window's place is the output's, which
    // the window system need not tell: the form keeps the projector's origin.
    if (form_->position() == FormPosition::Projector && window_->isFullScreen()) return;
    // Only the position is written back; the form keeps its width and height.
    form_->setBounds(window_->x(), window_->y(), form_->width(), form_->height());
}

// Returns the nearest non-empty hint on the chain from the control up, or an empty string.
std::string FormView::hintFor(const Control* c) const {
    for (; c; c = c->parent())
        if (!c->hint().empty()) return c->hint();
    return {};
}

// Marks the control as if its state, text and items all changed, so the next flush refreshes all
// three.
void FormView::touch(Control& c) { controlChanged(c, change::State | change::Text | change::Items); }

bool FormView::eventFilter(QObject* o, QEvent* e) {
    if (!form_ || removing_) return false;
    const QEvent::Type t = e->type();
    if (o == window_) {
        if (t == QEvent::WindowActivate && form_->onActivate) form_->onActivate();
        if (t == QEvent::WindowDeactivate && form_->onDeactivate) form_->onDeactivate();
    }
    if (t == QEvent::KeyPress || t == QEvent::KeyRelease) {
        QWidget* focus = QApplication::focusWidget();
        // A key is handled only on the focus widget, or on the window when nothing has focus. So a
        // key that propagates to filtered parents is handled once.
        if (focus ? o == focus : o == window_) return handleKey(e);
        return false;
    }
    // A resize of the client area writes the new size to the form.
    if (o == client_ && t == QEvent::Resize) clientResized();
    if (!o->isWidgetType()) return false;
    Control* c = controlOf(o);
    if (!c) return false;
    auto* w = static_cast<QWidget*>(o);
    switch (t) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: return handleMouse(*c, w, e);
        // Returning true suppresses Qt's own context menu when the control or an ancestor has a
        // popup.
        case QEvent::ContextMenu: return hasPopup(c);  // the right press has opened ours
        case QEvent::Enter: form_->hintShown(hintFor(c)); return false;
        // Leaving a control shows its parent's hint, which is the area the pointer enters.
        case QEvent::Leave: form_->hintShown(hintFor(c->parent())); return false;
        case QEvent::FocusIn:
            // User focus makes the control the form's active control. Focus moves made during a
            // flush are ignored.
            if (!updating_ && c->canTakeFocus() && form_->activeControl() != c) form_->setActiveControl(c);
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: return handleDrag(*c, w, e);
        default: return false;
    }
}

bool FormView::handleMouse(Control& c, QWidget* w, QEvent* e) {
    auto* me = static_cast<QMouseEvent*>(e);
    QWidget* cw = clientOf(c);
    // The point is mapped from the receiving widget into the control's client widget. For example,
    // a press at (5,5) on an inner child placed at (10,20) in that client gives (15,25).
    const QPoint p = cw ? cw->mapFromGlobal(w->mapToGlobal(me->position().toPoint())) : me->position().toPoint();
    const ShiftState s = shiftOf(me->modifiers(), me->buttons());
    Binding* b = nullptr;
    if (auto it = bindings_.find(&c); it != bindings_.end()) b = it->second.get();
    switch (e->type()) {
        case QEvent::MouseButtonPress: {
            const MouseButton btn = buttonOf(me->button());
            if (btn == MouseButton::Left) leftDown_ = true;
            // Only an automatic-drag control records the press. A later move that goes far enough
            // starts the drag.
            if (btn == MouseButton::Left && c.dragMode() == DragMode::Automatic) {
                pressed_ = &c;
                pressPos_ = me->globalPosition().toPoint();
                pressClientPos_ = p;
            }
            if (btn == MouseButton::Right) {
                rightPressed_ = &c;
                // The position is kept for the mouseUp that the popup's aboutToHide sends.
                rightPressPos_ = p;
            }
            c.mouseDown(btn, s, p.x(), p.y());
            // Only a right press is swallowed, and only when the binding asks, which keeps the
            // widget from acting on it.
            return btn == MouseButton::Right && b && b->swallowRightPress();
        }
        case QEvent::MouseButtonRelease: {
            pressed_ = nullptr;
            const MouseButton btn = buttonOf(me->button());
            if (btn == MouseButton::Left) leftDown_ = false;
            if (btn == MouseButton::Right) rightPressed_ = nullptr;
            c.mouseUp(btn, s, p.x(), p.y());
            // A left release inside the widget becomes a click through the binding, unless the
            // binding reports its own clicks. The form itself clicks directly.
            if (btn == MouseButton::Left && b && !b->ownClick() && w->rect().contains(me->position().toPoint()))
                b->released(p.x(), p.y());
            else if (btn == MouseButton::Left && &c == form_ && w->rect().contains(me->position().toPoint())) c.click();
            return false;
        }
        case QEvent::MouseButtonDblClick: c.dblClick(); return false;
        case QEvent::MouseMove:
            c.mouseMove(s, p.x(), p.y());
            // The drag starts once the Manhattan distance from the press reaches Qt's drag
            // distance. For example, a move of 3 by 2 is 5.
            if (pressed_ == &c && (me->buttons() & Qt::LeftButton) &&
                (me->globalPosition().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
                pressed_ = nullptr;
                startDrag(c, cw ? cw : w, b);
                // The move that started the drag is consumed, so the widget does not also act on
                // it.
                return true;
            }
            return false;
        default: return false;
    }
}

void FormView::startDrag(Control& c, QWidget* w, Binding* b) {
    if (b) b->dragStarting(pressClientPos_.x(), pressClientPos_.y());
    dragSource_ = &c;
    dropTarget_ = nullptr;
    c.startDrag();
    auto* drag = new QDrag(w);
    auto* mime = new QMimeData;
    mime->setData(kDragMime, QByteArray::fromStdString(c.name()));
    drag->setMimeData(mime);
    // exec blocks until the drag ends. During it, handleDrag may set the drop target and position.
    drag->exec(Qt::MoveAction);
    // The button's release ended the drag; the widget never saw it.
    leftDown_ = false;
    // dropTarget_ stays null when no control accepted the drop. In that case the drop position is
    // left over from an earlier drag.
    if (dragSource_) dragSource_->endDrag(dropTarget_, dropPos_.x(), dropPos_.y());
    dragSource_ = nullptr;
    dropTarget_ = nullptr;
}

// Lets a drag started outside startDrag name its source, so handleDrag accepts it.
void FormView::dragFrom(Control* source) { dragSource_ = source; }

bool FormView::handleDrag(Control& c, QWidget* w, QEvent* e) {
    auto* de = static_cast<QDropEvent*>(e);
    // Only drags carrying this view's MIME type with a known source are handled. Any other drag is
    // left to Qt.
    if (!dragSource_ || !de->mimeData() || !de->mimeData()->hasFormat(kDragMime)) return false;
    QWidget* cw = clientOf(c);
    const QPoint p = cw ? cw->mapFromGlobal(w->mapToGlobal(de->position().toPoint())) : de->position().toPoint();
    // dragOver is asked on every event type, including enter and drop.
    const bool accept = c.dragOver(dragSource_, p.x(), p.y());
    if (e->type() == QEvent::DragEnter) {
        de->acceptProposedAction();  // so that the moves over it arrive
        return true;
    }
    if (e->type() == QEvent::DragMove) {
        // The answer decides whether Qt shows the drop as allowed at this point.
        if (accept) de->acceptProposedAction();
        else de->ignore();
        return true;
    }
    // A drop the target refuses is ignored, and dropTarget_ stays null.
    if (accept) {
        c.dragDrop(dragSource_, p.x(), p.y());
        dropTarget_ = &c;
        dropPos_ = p;
        de->acceptProposedAction();
    } else {
        de->ignore();
    }
    return true;
}

bool FormView::handleKey(QEvent* e) {
    auto* ke = static_cast<QKeyEvent*>(e);
    // keyOf returns 0 for a key the model has no code for; then only the character step runs.
    const int k = keyOf(*ke);
    const ShiftState s = shiftOf(ke->modifiers());
    if (e->type() == QEvent::KeyRelease) {
        if (k) form_->keyUp(k, s);
        return false;
    }
    // A key the form handles in keyDown is consumed.
    if (k && form_->keyDown(k, s)) return true;
    // If keyDown removed the form, the event is consumed and nothing more runs.
    if (!form_) return true;
    const QString text = ke->text();
    if (!text.isEmpty()) {
        const QList<uint> ucs = text.toUcs4();
        // Only the first code point of the key's text is sent, and a NUL character is skipped.
        if (!ucs.isEmpty() && ucs.first() != 0 && form_->keyPress(static_cast<char32_t>(ucs.first()))) return true;
    }
    return false;
}

}  // namespace qb
