/*
 * Implements the form's geometry, closing, modal state, focus and keyboard routing. The client
 * size is the stored value: the outer bounds are derived from it by adding frameExtents(), and
 * outerSizeChanged() derives it back when the outer size is set directly. Keys enter through
 * keyDown, keyPress and keyUp, which try menu shortcuts, the preview handler, the focused
 * control's handler and then buttons and accelerators, stopping at the first that uses the key.
 * close, beginModal and endModal move visibility and modalResult_, and the modal setters report
 * through changed(change::Modal).
 */
#include "platform/controls/form.h"

#include <functional>

#include "platform/controls/bars.h"
#include "platform/controls/buttons.h"
#include "platform/controls/keys.h"
#include "platform/controls/menus.h"

namespace qb {

// The base setVisible is called so that no onShow or onHide runs during construction; applyFrame
// comes last so the outer size is the default 320 by 240 inside plus the frame.
Form::Form(std::string name, std::string caption) : Control(nullptr, std::move(name)) {
    form_ = this;
    Control::setVisible(false);  // forms start hidden
    setCaption(std::move(caption));
    setColor(clBtnFace);
    setFont(Font{});
    applyFrame();
}

Form::~Form() {
    if (view_) view_->controlRemoved(*this);
}

// Example: Sizeable with a main menu gives left 8, top 31 + 20 = 51, right 8 and bottom 8, so a
// 320 by 240 inside is a 336 by 299 window.
Rect Form::frameExtents() const {
    Rect f;
    switch (borderStyle_) {
        case BorderStyle::None: break;
        case BorderStyle::Sizeable: f = Rect{8, 31, 8, 8}; break;
        case BorderStyle::Single:
        case BorderStyle::Dialog: f = Rect{3, 26, 3, 3}; break;
        case BorderStyle::ToolWindow: f = Rect{3, 22, 3, 3}; break;
        case BorderStyle::SizeToolWin: f = Rect{8, 22, 8, 8}; break;
    }
    if (menu_) f.top += 20;
    return f;
}

void Form::applyFrame() {
    const Rect f = frameExtents();
    setBounds(left(), top(), clientWidth_ + f.left + f.right, clientHeight_ + f.top + f.bottom);
}

void Form::outerSizeChanged() {
    // Setting the window's outer size sets its inside: the outer size less
    // the frame, the caption and the menu bar.
    const Rect f = frameExtents();
    // Clamped so that an outer size smaller than the frame gives an empty inside rather than a
    // negative one.
    clientWidth_ = std::max(0, width() - f.left - f.right);
    clientHeight_ = std::max(0, height() - f.top - f.bottom);
}

void Form::setClientSize(int w, int h) {
    w = std::max(0, w);
    h = std::max(0, h);
    // This early return is why setMenu first sets clientWidth_ to -1.
    if (w == clientWidth_ && h == clientHeight_) return;
    clientWidth_ = w;
    clientHeight_ = h;
    const Rect f = frameExtents();
    const int oldW = width(), oldH = height();
    setBounds(left(), top(), w + f.left + f.right, h + f.top + f.bottom);
    // setBounds realigns only when the outer size moved; the inside did.
    if (oldW == width() && oldH == height()) realign();
}

void Form::setBorderStyle(BorderStyle b) {
    if (b == borderStyle_) return;
    borderStyle_ = b;
    // The client size stays and the outer size follows the new frame.
    applyFrame();
    changed(change::Options);
}

void Form::setBorderIcons(BorderIcons icons) {
    if (icons == borderIcons_) return;
    borderIcons_ = icons;
    changed(change::Options);
}

void Form::setFormStyle(FormStyle s) {
    if (s == formStyle_) return;
    formStyle_ = s;
    changed(change::Options);
}

void Form::setMinimized(bool m) {
    if (m == minimized_) return;
    minimized_ = m;
    changed(change::State);
}

void Form::setPosition(FormPosition p) {
    if (p == position_) return;
    position_ = p;
    changed(change::Options);
}

void Form::setVisible(bool v) {
    // Handlers run only on a real change, so showing a shown form runs onShow once.
    if (v == visible()) return;
    Control::setVisible(v);
    if (v) {
        if (onShow) onShow();
    } else {
        if (onHide) onHide();
    }
}

bool Form::close() {
    bool canClose = true;
    if (onCloseQuery) onCloseQuery(canClose);
    if (!canClose) return false;
    CloseAction action = CloseAction::Hide;
    if (onClose) onClose(action);
    // None and Minimize leave the form shown and report it as not closed; Free goes on exactly
    // like Hide.
    if (action == CloseAction::None || action == CloseAction::Minimize) return false;
    // A result already set, for example by a button, is kept; only an unanswered modal form gets
    // mrCancel.
    if (modal_ && modalResult_ == mrNone) setModalResult(mrCancel);
    hide();
    if (afterClose) afterClose(*this);
    return true;
}

void Form::setModalResult(int r) {
    modalResult_ = r;
    changed(change::Modal);
}

void Form::beginModal() {
    modal_ = true;
    modalResult_ = mrNone;
    changed(change::Modal);
    show();
}

void Form::endModal() {
    modal_ = false;
    hide();
    changed(change::Modal);
}

void Form::setActiveControl(Control* c) {
    if (c == active_) return;
    Control* old = active_;
    active_ = c;
    if (old && old->onExit) old->onExit();
    if (c && c->onEnter) c->onEnter();
    // onExit or onEnter may have moved the focus again, so the view is asked to focus c only if it
    // is still the active control.
    if (c && view_ && active_ == c) view_->request(*c, ViewRequest::SetFocus);
}

void Form::controlGone(Control* c) {
    // Clears the focus when the focused control goes away, so active_ never points at a destroyed
    // control.
    if (active_ == c) active_ = nullptr;
}

void Form::setMenu(MainMenu* m) {
    const int w = clientWidth_, h = clientHeight_;
    menu_ = m;
    // setClientSize with the unchanged size would return early; -1 makes it reapply the frame, so
    // the window grows or shrinks by the menu bar's 20 pixels.
    clientWidth_ = -1;  // force the outer size to follow the frame
    setClientSize(w, h);
    changed(change::Menu);
}

void Form::addPopup(PopupMenu* p) { popups_.push_back(p); }

void Form::removePopup(PopupMenu* p) { std::erase(popups_, p); }

MenuItem* Form::findShortCut(ShortCut sc) const {
    if (sc.empty()) return nullptr;
    // Modifiers are normalised before comparing; the main menu wins, then popups from the focused
    // control (or the form) outward through its parents.
    sc.shift = modifierBits(sc.shift);
    if (menu_)
        if (MenuItem* m = menu_->findShortCut(sc)) return m;
    const Control* start = active_ ? active_ : this;
    for (const Control* c = start; c; c = c->parent())
        if (PopupMenu* p = c->popupMenu())
            if (MenuItem* m = p->findShortCut(sc)) return m;
    return nullptr;
}

Button* Form::findButton(bool wantDefault) const {
    for (Control* c : allControls()) {
        if (c->kind() != ControlKind::Button) continue;
        auto* b = static_cast<Button*>(c);
        if (!(wantDefault ? b->isDefault() : b->isCancel())) continue;
        bool vis = true;
        // Each control up the parent chain must be visible; the form's own visibility is not
        // tested. The first match in depth-first order wins.
        for (Control* p = b; p && p != this; p = p->parent()) vis = vis && p->visible();
        if (vis && b->enabledInTree()) return b;
    }
    return nullptr;
}

bool Form::keyDown(int key, ShiftState shift) {
    if (MenuItem* m = findShortCut(ShortCut{key, shift})) {
        m->click();
        return true;
    }
    if (keyPreview && onKeyDown) {
        onKeyDown(key, shift);
        // The key counts as used when a handler has set it to 0.
        if (key == 0) return true;
    }
    if (active_ && active_->onKeyDown && active_->enabledInTree()) {
        active_->onKeyDown(key, shift);
        if (key == 0) return true;
    }
    // Alt alone goes to the accelerators; any other modifier combination is left unused.
    if (modifierBits(shift) == ssAlt) return acceleratorDown(key);
    if (modifierBits(shift) != 0) return false;
    if (key == key::F1 && onHelp) {
        onHelp(active_);
        return true;
    }
    if (key == key::Return) {
        if (active_ && (active_->kind() == ControlKind::Memo || active_->kind() == ControlKind::RichEdit))
            return false;  // a new line
        Button* b =
            active_ && active_->kind() == ControlKind::Button ? static_cast<Button*>(active_) : findButton(true);
        if (b && b->enabledInTree()) {
            b->click();
            return true;
        }
    } else if (key == key::Escape) {
        if (Button* b = findButton(false)) {
            b->click();
            return true;
        }
    }
    return false;
}

bool Form::acceleratorDown(int key) {
    // Only A to Z and 0 to 9 can match, as acceleratorKey returns upper-case letters and digits.
    if (!((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) return false;
    // The menu bar's letters come first: Alt+D opens "&Datei" even when a
    // button "&D" exists. The view's menu bar opens it, so the key is not used here.
    if (menu_)
        for (const MenuItem* top : menu_->items())
            if (top->visible() && top->enabled() && acceleratorKey(top->caption()) == key) return false;
    for (Control* c : allControls()) {
        const ControlKind k = c->kind();
        if (k != ControlKind::Button && k != ControlKind::CheckBox && k != ControlKind::RadioButton) continue;
        if (acceleratorKey(c->caption()) != key || !c->showing() || !c->enabledInTree()) continue;
        // The first matching control in depth-first order is clicked; later ones with the same
        // letter are never reached.
        c->click();
        return true;
    }
    return false;
}

bool Form::keyPress(char32_t ch) {
    // The key counts as used when a handler has set ch to 0; nothing else handles characters here.
    if (keyPreview && onKeyPress) {
        onKeyPress(ch);
        if (ch == 0) return true;
    }
    if (active_ && active_->onKeyPress && active_->enabledInTree()) {
        active_->onKeyPress(ch);
        if (ch == 0) return true;
    }
    return false;
}

void Form::keyUp(int key, ShiftState shift) {
    if (keyPreview && onKeyUp) {
        onKeyUp(key, shift);
        if (key == 0) return;
    }
    if (active_ && active_->onKeyUp && active_->enabledInTree()) active_->onKeyUp(key, shift);
}

void Form::hintShown(const std::string& hint) {
    const std::string text = longHint(hint);
    // onHint takes the place of the status bar; otherwise only the first status bar with autoHint
    // shows the hint.
    if (onHint) {
        onHint(text);
        return;
    }
    for (Control* c : allControls()) {
        if (c->kind() != ControlKind::StatusBar) continue;
        auto* sb = static_cast<StatusBar*>(c);
        if (!sb->autoHint) continue;
        // In simple mode, or with no panels, the simple text is set; otherwise panel 0 gets the
        // hint.
        if (sb->simplePanel() || sb->panelCount() == 0) sb->setSimpleText(text);
        else sb->setPanelText(0, text);
        return;
    }
}

std::vector<Control*> Form::allControls() const {
    std::vector<Control*> out;
    // Preorder: each child comes before its own children. std::function allows the lambda to call
    // itself.
    std::function<void(const Control*)> walk = [&](const Control* c) {
        for (Control* k : c->children()) {
            out.push_back(k);
            walk(k);
        }
    };
    walk(this);
    return out;
}

Control* Form::findControl(const std::string& controlName) const {
    // With duplicate names the first in depth-first order is returned.
    for (Control* c : allControls())
        if (c->name() == controlName) return c;
    return nullptr;
}

}  // namespace qb
