/*
 * Tests the Qt dialogs adapter: turning filter strings into Qt's notation, message boxes that
 * return the answer of the button clicked or of Return, and a modal form that ends with its
 * clicked button's result or with cancel when closed. Each dialog test queues a zero-delay
 * single-shot timer before the blocking call. The timer fires inside the dialog's own modal loop,
 * finds the active modal widget and acts on it. It has to be queued first, since the call returns
 * only once the dialog has closed.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include "platform/controls/buttons.h"
#include "platform/controls/form.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/form_view.h"
#include "platform/qt/qt_view.h"

using namespace qb;

TEST(QtDialogs, NameFiltersInQtNotation) {
    // Each "|"-separated pair of description and pattern becomes "description (patterns)", and
    // pairs are joined by ";;". A pattern list split by ";" is joined by spaces, and "*.*" becomes
    // "*".
    EXPECT_EQ(qtNameFilters("Musik(*.mp3)|*.mp3|Alle Dateien(*.*)|*.*").toStdString(),
              "Musik(*.mp3) (*.mp3);;Alle Dateien(*.*) (*)");
    EXPECT_EQ(qtNameFilters("Bilder|*.jpg;*.bmp").toStdString(), "Bilder (*.jpg *.bmp)");
    EXPECT_TRUE(qtNameFilters("").isEmpty());
}

namespace {

// Clicks the button with this text in the modal message box once it shows.
void clickInMessageBox(const QString& text) {
    // A zero delay runs the lambda at the next turn of the event loop, which is inside the message
    // box's modal loop that the caller starts right after.
    QTimer::singleShot(0, [text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Buttons are matched by their German label, "&" mnemonic included; with no match nothing
        // is clicked and the box stays open.
        for (QAbstractButton* b : box->buttons())
            if (b->text() == text) b->click();
    });
}

}  // namespace

TEST(QtDialogs, MessageBoxReturnsTheButtonPressed) {
    QtView view;
    QtDialogs d(view);
    struct Case {
        MsgButtons buttons;
        const char* press;
        int result;
    };
    // Each case pairs a button set with the label to click and the result constant messageBox must
    // return.
    const Case cases[] = {{MsgButtons::YesNo, "&Ja", mrYes},
                          {MsgButtons::YesNo, "&Nein", mrNo},
                          {MsgButtons::OkCancel, "Abbrechen", mrCancel},
                          {MsgButtons::Ok, "OK", mrOk},
                          {MsgButtons::AbortRetryIgnore, "&Ignorieren", mrIgnore}};
    for (const auto& c : cases) {
        clickInMessageBox(QString::fromUtf8(c.press));
        EXPECT_EQ(d.messageBox("Das Programm beenden ?", "Achtung", c.buttons, MsgIcon::Question), c.result) << c.press;
    }
}

// Return answers with the default button: the first one, unless the caller
// names another (a question that destroys something defaults to "Nein").
TEST(QtDialogs, ReturnPressesTheDefaultButton) {
    QtView view;
    QtDialogs d(view);
    struct Case {
        MsgButtons buttons;
        int defaultButton;
        int result;
    };
    // A default of 0 names no button, so Return takes the first.
    const Case cases[] = {{MsgButtons::YesNo, 0, mrYes},
                          {MsgButtons::YesNo, mrNo, mrNo},
                          {MsgButtons::YesNoCancel, mrCancel, mrCancel},
                          {MsgButtons::OkCancel, 0, mrOk},
                          {MsgButtons::YesNo, mrOk, mrYes}};  // not one of its buttons: the first
    for (const auto& c : cases) {
        QTimer::singleShot(0, [] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            // The key event is sent straight to the box rather than queued as input, so it is
            // handled at once.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(box, &press);
        });
        EXPECT_EQ(d.messageBox("Die bisherigen Titellisten ersetzen?", "Achtung", c.buttons, MsgIcon::Question,
                               c.defaultButton),
                  c.result)
            << c.defaultButton;
    }
}

namespace {

// A two-button form: clicking a button ends showModal with that button's modal result.
struct JNForm : Form {
    JNForm() : Form("JNForm", "Achtung") {
        setClientSize(200, 80);
        setBorderStyle(BorderStyle::Dialog);
        Ja.setModalResult(mrYes);
        Nein.setModalResult(mrNo);
        Nein.setBounds(100, 40, 75, 25);
    }
    Button Ja{this, "JaButton", "&Ja"};
    Button Nein{this, "NeinButton", "&Nein"};
};

}  // namespace

TEST(QtDialogs, ModalFormEndsWithTheResultOfTheClickedButton) {
    QtView view;
    QtDialogs d(view);
    JNForm jn;
    QTimer::singleShot(0, [&] {
        // widgetOf finds the Qt widget of a control; the visibility check shows the form was laid
        // out and shown before the click.
        QWidget* w = view.viewOf(jn).widgetOf(jn.Nein);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        static_cast<QAbstractButton*>(w)->click();
    });
    EXPECT_EQ(d.showModal(jn), mrNo);
    // Once showModal has returned, both the form and its window are hidden.
    EXPECT_FALSE(jn.visible());
    EXPECT_FALSE(view.viewOf(jn).window()->isVisible());

    // The close button of the window ends it with cancel.
    QTimer::singleShot(0, [&] { view.viewOf(jn).window()->close(); });
    EXPECT_EQ(d.showModal(jn), mrCancel);
}
