// A termination signal while dialogs are open: each open modal loop returns
// with its cancel answer, the program's action runs once, after the last of
// them has returned, and no dialog shows from then on. A program of its own:
// the request stays for the rest of the process.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <string>
#include <vector>

#include "platform/controls/buttons.h"
#include "platform/controls/form.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_view.h"
#include "platform/qt/termination_signal.h"

using namespace qb;

namespace {

struct Question : Form {
    Question() : Form("Question", "Achtung") {
        setClientSize(200, 80);
        setBorderStyle(BorderStyle::Dialog);
        Ja.setModalResult(mrYes);
        Nein.setModalResult(mrNo);
        Nein.setBounds(100, 40, 75, 25);
    }
    Button Ja{this, "JaButton", "&Ja"};
    Button Nein{this, "NeinButton", "&Nein"};
};

// Runs fn once a modal window of this kind is the active modal widget.
template <typename Fn>
void whenModal(const char* className, Fn fn) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, className, fn] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->inherits(className)) return;
        poll->deleteLater();
        fn();
    });
    poll->start(5);
}

}  // namespace

TEST(TerminationSignal, EndsEveryOpenDialogThenRunsTheActionOnceOutsideThem) {
    std::vector<std::string> events;
    onTerminationSignal(*QApplication::instance(), [&] { events.push_back("action"); });
    ASSERT_FALSE(terminationRequested());

    QtView view;
    QtDialogs dialogs(view);
    Question question;
    int boxAnswer = -1;
    // A form, over it a message box, over that a file dialog: the signal
    // comes while all three are open.
    QTimer::singleShot(0, [&] {
        whenModal("QMessageBox", [&] {
            whenModal("QFileDialog", [] { ::raise(SIGTERM); });
            FileRequest r;
            r.title = "Öffnen";
            const auto file = dialogs.openFile(r);
            events.push_back(file ? "file chosen" : "file cancelled");
        });
        boxAnswer = dialogs.messageBox("Die bisherigen Titellisten ersetzen?", "Achtung", MsgButtons::YesNo,
                                       MsgIcon::Question);
        events.push_back("box returned");
    });
    const int formAnswer = dialogs.showModal(question);
    events.push_back("form returned");
    EXPECT_EQ(boxAnswer, mrNo);
    EXPECT_EQ(formAnswer, mrCancel);
    EXPECT_FALSE(question.visible());
    // The action waits for the program's loop.
    EXPECT_EQ(events, (std::vector<std::string>{"file cancelled", "box returned", "form returned"}));
    for (int i = 0; i < 20 && events.size() < 4; ++i) QApplication::processEvents();
    EXPECT_EQ(events,
              (std::vector<std::string>{"file cancelled", "box returned", "form returned", "action"}));
    EXPECT_TRUE(terminationRequested());

    // From now on nothing shows: each dialog gives its cancel answer at once.
    QWidget* shown = nullptr;
    QTimer::singleShot(0, [&] { shown = QApplication::activeModalWidget(); });
    EXPECT_EQ(dialogs.messageBox("Fehler beim Speichern", "", MsgButtons::Ok, MsgIcon::Error), mrOk);
    EXPECT_EQ(dialogs.messageBox("Ersetzen?", "", MsgButtons::YesNo, MsgIcon::Question), mrNo);
    EXPECT_EQ(dialogs.chooseFolder("Musikordner wählen", "/"), std::nullopt);
    EXPECT_EQ(dialogs.showModal(question), mrCancel);
    QApplication::processEvents();
    EXPECT_EQ(shown, nullptr);

    // A signal with no dialog open runs the action at once, from the loop.
    ::raise(SIGTERM);
    for (int i = 0; i < 20 && events.size() < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(events.size(), 5u);
}
