/*
 * Holds the shared behaviour of the control bindings and maps a control's kind to the factory for
 * its group. update applies the change:: bits it is given, handling visibility, enabled state,
 * font, palette colours and tool tip here, then always passes the same bits to the subclass's
 * updateKind. The binding owns its widget: the destructor deletes it unless Qt has already
 * destroyed it. makeBinding returns no binding for a form.
 */
#include "platform/qt/control_bindings.h"

#include "platform/qt/form_view.h"
#include "platform/qt/qt_convert.h"

namespace qb {

Binding::~Binding() {
    // QPointer becomes null once the widget has been deleted elsewhere, for example together with
    // its parent, so this never deletes it twice.
    if (widget) delete widget.data();
}

void Binding::update(unsigned changes) {
    if (!widget) return;
    if (changes & change::Visible) widget->setVisible(model.visible());
    if (changes & change::Enabled) widget->setEnabled(model.enabled());
    // Font and colour share one branch because the palette's text colours come from the model's
    // font colour.
    if (changes & (change::Font | change::Color)) {
        widget->setFont(toQFont(model.font()));
        QPalette pal = widget->palette();
        const QColor text = toQColor(model.font().color);
        // The disabled group keeps the style's grey, so that a disabled
        // control still looks disabled whatever its font colour. Button faces
        // keep the system's text colour unless the button has a font of its
        // own: a window's text colour (light on a dark window) would be
        // unreadable on them.
        const QColor buttonText = model.parentFont() ? toQColor(clWindowText) : text;
        // Only the active and inactive groups are set, leaving the disabled group's colours as
        // they were.
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            pal.setColor(group, QPalette::WindowText, text);
            pal.setColor(group, QPalette::Text, text);
            pal.setColor(group, QPalette::ButtonText, buttonText);
        }
        // Both the palette background and autofill follow fillsBackground, so bindings that return
        // false show whatever lies behind them.
        if (fillsBackground()) {
            const QColor bg = toQColor(model.color());
            pal.setColor(QPalette::Window, bg);
            pal.setColor(QPalette::Base, bg);
        }
        widget->setPalette(pal);
        widget->setAutoFillBackground(fillsBackground());
    }
    if (changes & change::Hint) {
        const std::string s = shortHint(model.hint());
        // An empty string clears any earlier tool tip when hints are off or the short hint is
        // empty.
        widget->setToolTip(model.showHint() && !s.empty() ? qs(s) : QString());
    }
    // Called on every update, even when none of the shared bits were set, so each kind sees all
    // changes.
    updateKind(changes);
}

void Binding::place(Binding& child) {
    if (!child.widget) return;
    const Rect r = child.model.bounds();
    // The model's bounds become the child widget's geometry within its parent widget.
    child.widget->setGeometry(r.left, r.top, r.width(), r.height());
}

// The default turns a left release into a click on the model; bindings whose widgets report clicks
// themselves return true from ownClick.
void Binding::released(int, int) { model.click(); }

void Binding::dragStarting(int, int) {}

std::unique_ptr<Binding> makeBinding(Control& c, QWidget* parent, FormView& v) {
    switch (c.kind()) {
        case ControlKind::Button:
        case ControlKind::SpeedButton:
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
        case ControlKind::ToolButton: return makeButtonBinding(c, parent, v);
        case ControlKind::ListBox:
        case ControlKind::ComboBox:
        case ControlKind::RadioGroup: return makeListBinding(c, parent, v);
        case ControlKind::Edit:
        case ControlKind::MaskEdit:
        case ControlKind::Memo:
        case ControlKind::RichEdit: return makeTextBinding(c, parent, v);
        case ControlKind::Label:
        case ControlKind::GroupBox:
        case ControlKind::Panel:
        case ControlKind::TrackBar:
        case ControlKind::ScrollBar:
        case ControlKind::ProgressBar:
        case ControlKind::Image:
        case ControlKind::ToolBar:
        case ControlKind::StatusBar: return makeOtherBinding(c, parent, v);
        // Forms get no binding; the final return is reached only by a value outside the listed
        // kinds.
        case ControlKind::Form: return nullptr;
    }
    return nullptr;
}

}  // namespace qb
