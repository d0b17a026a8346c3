// Bindings of buttons, speed buttons, check boxes, radio buttons and tool buttons.
#include <QCheckBox>
#include <QFileInfo>
#include <QIcon>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStringList>
#include <QToolButton>

#include "platform/controls/bars.h"
#include "platform/controls/buttons.h"
#include "platform/controls/keys.h"
#include "platform/qt/control_bindings.h"
#include "platform/qt/form_view.h"
#include "platform/qt/qt_convert.h"

namespace qb {

namespace {

// A caption as button text without a mnemonic of Qt's own: Alt + a letter
// goes through the form (Form::keyDown), which gives the menu bar's letters
// precedence over the buttons'.
QString buttonText(const std::string& caption) {
    return qs(stripAccelerator(caption)).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Without a desktop session Qt knows no icon theme of its own: "hicolor"
// on a bare X server (it holds no action icons), none at all off screen.
// Then Adwaita, when installed, is the theme, found in the XDG data folders.
void chooseIconTheme() {
    const QString theme = QIcon::themeName();
    if (!theme.isEmpty() && theme != QLatin1String("hicolor")) return;
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = data + QStringLiteral("/icons");
        if (!paths.contains(icons)) paths << icons;
    }
    QIcon::setThemeSearchPaths(paths);
    for (const QString& p : paths) {
        if (QFileInfo::exists(p + QStringLiteral("/Adwaita/index.theme"))) {
            QIcon::setThemeName(QStringLiteral("Adwaita"));
            return;
        }
    }
}

// An icon of the desktop's icon theme; null when the theme has none of that name.
QIcon themeIcon(const std::string& name) {
    static const bool chosen = (chooseIconTheme(), true);
    (void)chosen;
    return QIcon::fromTheme(qs(name));
}

class ButtonBinding : public Binding {
public:
    ButtonBinding(Button& b, QWidget* parent, FormView& v) : Binding(b, v), button_(b) {
        auto* w = new QPushButton(parent);
        w->setAutoDefault(false);
        widget = w;
        QObject::connect(w, &QPushButton::clicked, w, userAction(v, b, [&b] { b.click(); }));
    }
    bool ownClick() const override { return true; }

protected:
    bool fillsBackground() const override { return false; }
    void updateKind(unsigned changes) override {
        auto* w = static_cast<QPushButton*>(widget.data());
        if (changes & change::Text) w->setText(buttonText(button_.caption()));
        if (changes & change::Options) w->setDefault(button_.isDefault());
    }

private:
    Button& button_;
};

class SpeedButtonBinding : public Binding {
public:
    SpeedButtonBinding(SpeedButton& b, QWidget* parent, FormView& v) : Binding(b, v), button_(b) {
        auto* w = new QToolButton(parent);
        w->setFocusPolicy(Qt::NoFocus);
        w->setToolButtonStyle(Qt::ToolButtonTextOnly);
        widget = w;
        QObject::connect(w, &QToolButton::clicked, w, userAction(v, b, [&b] { b.click(); }));
    }
    bool ownClick() const override { return true; }

protected:
    bool fillsBackground() const override { return false; }
    void updateKind(unsigned changes) override {
        auto* w = static_cast<QToolButton*>(widget.data());
        if (changes & change::Text) w->setText(qs(button_.caption()));
        if (changes & change::Options) w->setAutoRaise(button_.flat());
        w->setCheckable(button_.groupIndex() != 0);
        w->setChecked(button_.down());
    }

private:
    SpeedButton& button_;
};

class CheckBoxBinding : public Binding {
public:
    CheckBoxBinding(CheckBox& b, QWidget* parent, FormView& v) : Binding(b, v), box_(b) {
        auto* w = new QCheckBox(parent);
        // The caption sits on the colour of the box or form behind it (in the
        // window's text colour), not on a button face.
        w->setBackgroundRole(QPalette::Window);
        widget = w;
        QObject::connect(w, &QCheckBox::clicked, w, userAction(v, b, [&b] { b.click(); }));
    }
    bool ownClick() const override { return true; }

protected:
    void updateKind(unsigned changes) override {
        auto* w = static_cast<QCheckBox*>(widget.data());
        if (changes & change::Text) w->setText(buttonText(box_.caption()));
        w->setTristate(box_.allowGrayed);
        w->setCheckState(box_.state() == CheckState::Checked  ? Qt::Checked
                         : box_.state() == CheckState::Grayed ? Qt::PartiallyChecked
                                                              : Qt::Unchecked);
    }

private:
    CheckBox& box_;
};

class RadioButtonBinding : public Binding {
public:
    RadioButtonBinding(RadioButton& b, QWidget* parent, FormView& v) : Binding(b, v), radio_(b) {
        auto* w = new QRadioButton(parent);
        w->setAutoExclusive(false);              // the models keep their siblings exclusive
        w->setBackgroundRole(QPalette::Window);  // as a check box's caption
        widget = w;
        QObject::connect(w, &QRadioButton::clicked, w, userAction(v, b, [&b] { b.click(); }));
    }
    bool ownClick() const override { return true; }

protected:
    void updateKind(unsigned changes) override {
        auto* w = static_cast<QRadioButton*>(widget.data());
        if (changes & change::Text) w->setText(buttonText(radio_.caption()));
        w->setChecked(radio_.checked());
    }

private:
    RadioButton& radio_;
};

class ToolButtonBinding : public Binding {
public:
    ToolButtonBinding(ToolButton& b, QWidget* parent, FormView& v) : Binding(b, v), button_(b) {
        auto* w = new QToolButton(parent);
        w->setAutoRaise(true);
        // A narrow bar clips its buttons rather than squeezing their texts together.
        w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        w->setFocusPolicy(Qt::NoFocus);
        w->setToolButtonStyle(Qt::ToolButtonTextOnly);
        widget = w;
        QObject::connect(w, &QToolButton::clicked, w, userAction(v, b, [&b] { b.click(); }));
    }
    bool ownClick() const override { return true; }

protected:
    bool fillsBackground() const override { return false; }
    void updateKind(unsigned changes) override {
        auto* w = static_cast<QToolButton*>(widget.data());
        const bool sep = button_.style() == ToolButtonStyle::Separator;
        // Tool buttons carry no accelerator: the menu item with the same caption has it.
        const QString text = sep ? QString() : qs(stripAccelerator(button_.caption()));
        w->setText(text);
        // The theme's icon in place of the caption, which becomes the tool
        // tip; the caption where the theme has no such icon.
        if ((changes & change::Options) || iconName_ != button_.iconName()) {
            iconName_ = button_.iconName();
            const QIcon icon = sep || iconName_.empty() ? QIcon() : themeIcon(iconName_);
            w->setIcon(icon);
            w->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
        }
        if (!w->icon().isNull() && w->toolTip().isEmpty()) w->setToolTip(text);
        w->setEnabled(!sep && button_.enabled());
        w->setCheckable(button_.style() == ToolButtonStyle::Check);
        w->setChecked(button_.down());
        if (sep) w->setFixedWidth(8);
    }

private:
    ToolButton& button_;
    std::string iconName_;
};

}  // namespace

std::unique_ptr<Binding> makeButtonBinding(Control& c, QWidget* parent, FormView& v) {
    switch (c.kind()) {
        case ControlKind::Button: return std::make_unique<ButtonBinding>(static_cast<Button&>(c), parent, v);
        case ControlKind::SpeedButton:
            return std::make_unique<SpeedButtonBinding>(static_cast<SpeedButton&>(c), parent, v);
        case ControlKind::CheckBox: return std::make_unique<CheckBoxBinding>(static_cast<CheckBox&>(c), parent, v);
        case ControlKind::RadioButton:
            return std::make_unique<RadioButtonBinding>(static_cast<RadioButton&>(c), parent, v);
        case ControlKind::ToolButton:
            return std::make_unique<ToolButtonBinding>(static_cast<ToolButton&>(c), parent, v);
        default: return nullptr;
    }
}

}  // namespace qb
