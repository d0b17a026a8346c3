/*
 * Implements the tool bar, its tool buttons and the status bar as models. Each setter returns
 * early when the value is unchanged, and otherwise reports the changed aspect through changed() so
 * a view can redraw. ToolBar::arrange places the tool buttons, and it runs when a button is made,
 * when a button's style changes and when the button size changes. A click runs onClick or, when
 * there is none, clicks the linked menu item. The status bar keeps its panels in a vector indexed
 * from zero, and its setters ignore indexes outside it.
 */
#include "platform/controls/bars.h"

#include <algorithm>
#include <utility>

#include "platform/controls/menus.h"

namespace qb {

ToolBar::ToolBar(Control* parent, std::string name) : Control(parent, std::move(name)) {
    // Without a parent the bar is 150 wide; with one it spans the width of the parent's dock area,
    // and top alignment then docks it.
    setBounds(0, 0, parent ? parent->alignRect().width() : 150, 29);
    setAlign(Align::Top);
}

void ToolBar::setShowCaptions(bool s) {
    if (s == showCaptions_) return;
    showCaptions_ = s;
    changed(change::Options);
}

void ToolBar::setButtonSize(int w, int h) {
    // Sizes below 1 are raised to 1, so a zero or negative request still leaves buttons with an
    // area, and arrange applies the new size at once.
    buttonWidth_ = std::max(1, w);
    buttonHeight_ = std::max(1, h);
    arrange();
}

void ToolBar::arrange() {
    // Buttons go from left to right starting at x 0, each 2 pixels down, and hidden buttons and
    // other kinds of children take no space. Example: with the default width 23, a button, a
    // separator and a button land at x 0, 23 and 31.
    int x = 0;
    for (Control* c : children()) {
        if (c->kind() != ControlKind::ToolButton || !c->visible()) continue;
        const bool sep = static_cast<ToolButton*>(c)->style() == ToolButtonStyle::Separator;
        const int w = sep ? 8 : buttonWidth_;
        c->setBounds(x, 2, w, buttonHeight_);
        x += w;
    }
}

ToolButton::ToolButton(ToolBar* parent, std::string name, std::string caption) : Control(parent, std::move(name)) {
    setCaption(std::move(caption));
    // Lays the bar out again now that this button exists.
    if (parent) parent->arrange();
}

void ToolButton::click() {
    // Clicks are ignored on a separator or when this button or any parent is disabled. A check
    // button flips its down state before the handler runs, so onClick sees the new state.
    if (!enabledInTree() || style_ == ToolButtonStyle::Separator) return;
    if (style_ == ToolButtonStyle::Check) setDown(!down_);
    // onClick wins, and the menu item is clicked only when no handler is set.
    if (onClick) onClick();
    else if (menuItem) menuItem->click();
}

void ToolButton::setStyle(ToolButtonStyle s) {
    if (s == style_) return;
    style_ = s;
    changed(change::Options);
    // A separator is 8 wide while other styles use the button width, so a style change re-arranges
    // a tool bar parent; any other parent is left alone.
    if (parent() && parent()->kind() == ControlKind::ToolBar) static_cast<ToolBar*>(parent())->arrange();
}

void ToolButton::setIconName(std::string name) {
    if (name == iconName_) return;
    iconName_ = std::move(name);
    changed(change::Options);
}

void ToolButton::setDown(bool d) {
    if (d == down_) return;
    down_ = d;
    changed(change::State);
}

StatusBar::StatusBar(Control* parent, std::string name) : Control(parent, std::move(name)) {
    // Docks a 19-pixel strip at the bottom of the parent's dock area across its full width;
    // without a parent it sits at 0 with width 150.
    setBounds(0, parent ? parent->alignRect().height() - 19 : 0, parent ? parent->alignRect().width() : 150, 19);
    setAlign(Align::Bottom);
}

int StatusBar::addPanel(int width, std::string text) {
    // Negative widths are stored as 0. The returned index is the new panel's position, e.g. 2
    // after two earlier panels.
    panels_.push_back(StatusPanel{std::move(text), std::max(0, width)});
    changed(change::Items);
    return panelCount() - 1;
}

void StatusBar::setPanelText(int i, std::string text) {
    // Out-of-range indexes and unchanged text return without reporting a change.
    if (i < 0 || i >= panelCount() || panels_[static_cast<std::size_t>(i)].text == text) return;
    panels_[static_cast<std::size_t>(i)].text = std::move(text);
    changed(change::Text);
}

const std::string& StatusBar::panelText(int i) const {
    // A static empty string gives out-of-range callers a reference that stays valid.
    static const std::string none;
    return i >= 0 && i < panelCount() ? panels_[static_cast<std::size_t>(i)].text : none;
}

void StatusBar::setPanelAlignment(int i, Alignment a) {
    if (i < 0 || i >= panelCount() || panels_[static_cast<std::size_t>(i)].alignment == a) return;
    panels_[static_cast<std::size_t>(i)].alignment = a;
    changed(change::Items);
}

void StatusBar::setPanelWidth(int i, int width) {
    // Unlike the other panel setters, this one reports Items even when the width is unchanged.
    if (i < 0 || i >= panelCount()) return;
    panels_[static_cast<std::size_t>(i)].width = std::max(0, width);
    changed(change::Items);
}

void StatusBar::clearPanels() {
    panels_.clear();
    changed(change::Items);
}

void StatusBar::setSimplePanel(bool s) {
    if (s == simplePanel_) return;
    simplePanel_ = s;
    changed(change::Items);
}

void StatusBar::setSimpleText(std::string t) {
    if (t == simpleText_) return;
    simpleText_ = std::move(t);
    changed(change::Text);
}

}  // namespace qb
