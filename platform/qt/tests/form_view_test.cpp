/*
 * Drives a shown demo form through its Qt view with synthetic key, mouse, drag and close events,
 * and checks both directions. Model changes reach the widgets only when QtView::sync flushes them,
 * and actions on the widgets reach the form's handlers and model. The fixture shows the form in
 * SetUp and gets its FormView through viewOf, which makes the view on the first call. The frame,
 * tick and busy-cursor tests build their own form and view.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDropEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QSlider>
#include <QToolButton>

#include "platform/controls/busy_cursor.h"
#include "platform/qt/demo/demo_form.h"
#include "platform/qt/form_view.h"
#include "platform/qt/qt_convert.h"
#include "platform/qt/qt_view.h"

using namespace qb;
using qb::demo::TDemoForm;

namespace {

class FormViewTest : public ::testing::Test {
protected:
    // Shows the form, then lets Qt handle the show and layout events before any test looks at the
    // widgets.
    void SetUp() override {
        view.show(form);
        QApplication::processEvents();
    }
    // viewOf makes the FormView on the first call and returns the same one after that, so repeated
    // calls are stable.
    FormView& fv() { return view.viewOf(form); }
    template <typename W>
    W* widget(const Control& c) {
        // qobject_cast gives null for a widget of another class. The expectation names the
        // control, so a failure says which one, and callers still check for null before use.
        auto* w = qobject_cast<W*>(fv().widgetOf(c));
        EXPECT_NE(w, nullptr) << c.name();
        return w;
    }
    void key(QWidget* to, int qtKey, Qt::KeyboardModifiers mods, const QString& text = {}) {
        // sendEvent delivers press and release synchronously, so the handlers have run when key
        // returns. text carries the typed character for printable keys.
        QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
        QApplication::sendEvent(to, &release);
    }
    void mouse(QWidget* w, QEvent::Type t, Qt::MouseButton b, QPoint at) {
        // For a release, Qt's held-buttons state no longer has the button, hence NoButton. For
        // press and move it holds b. The global position is mapped from the widget.
        QMouseEvent e(t, at, w->mapToGlobal(at), b, t == QEvent::MouseButtonRelease ? Qt::NoButton : b, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    // Declared before view, so it is built first and destroyed last, and the view's FormView never
    // outlives it.
    TDemoForm form;
    QtView view;
};

}  // namespace

// Checks the widgets' first state against the demo model. Model setters alone must leave the
// widgets unchanged until sync.
TEST_F(FormViewTest, WidgetsShowTheModelsAndFollowTheirChanges) {
    EXPECT_TRUE(fv().window()->isVisible());
    EXPECT_EQ(fv().window()->windowTitle(), "Orvelia");
    auto* list = widget<QListView>(form.Dateien);
    auto* slider = widget<QSlider>(form.Ls);
    auto* label = widget<QLabel>(form.TitelLabel);
    ASSERT_TRUE(list && slider && label);
    // The test expects five entries with the first selected, so after the add below there are six
    // rows and index 5 is the new last row.
    EXPECT_EQ(list->model()->rowCount(), 5);
    EXPECT_EQ(list->currentIndex().row(), 0);
    EXPECT_EQ(slider->maximum(), 127);
    EXPECT_EQ(slider->value(), 64);
    EXPECT_EQ(label->text(), "Wiedergabe starten mit Play");
    EXPECT_EQ(label->font().pixelSize(), 13);
    EXPECT_TRUE(label->font().bold());

    form.Dateien.items().add("Zucchero - Baila");
    form.Dateien.setItemIndex(5);
    form.Ls.setPosition(100);
    form.TitelLabel.setCaption("Wiedergabe läuft");
    form.Aktiv.setChecked(true);
    form.Such.hide();
    EXPECT_EQ(slider->value(), 64);  // applied once the handler has returned
    view.sync();
    EXPECT_EQ(list->model()->rowCount(), 6);
    EXPECT_EQ(list->currentIndex().row(), 5);
    EXPECT_EQ(slider->value(), 100);
    EXPECT_EQ(label->text(), "Wiedergabe läuft");
    EXPECT_TRUE(widget<QCheckBox>(form.Aktiv)->isChecked());
    EXPECT_FALSE(fv().widgetOf(form.Such)->isVisible());
}

// Growing the window to 800 wide goes through sync into the model's client width, and the docked
// box's right edge follows it.
TEST_F(FormViewTest, DockedBoxesSitAtTheirModelBoundsAndFollowAResize) {
    auto* box = widget<QGroupBox>(form.Player);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->geometry(), QRect(form.Player.left(), form.Player.top(), form.Player.width(), form.Player.height()));
    EXPECT_EQ(form.Player.bounds().right, 640);
    fv().window()->resize(800, fv().window()->height() + 50);  // the user drags the frame
    QApplication::processEvents();
    view.sync();
    EXPECT_EQ(form.clientWidth(), 800);
    EXPECT_EQ(form.Player.bounds().right, 800);
    // QRect::right() is the last pixel column, one less than the model's exclusive right, hence
    // the +1.
    EXPECT_EQ(box->geometry().right() + 1, 800);
    EXPECT_EQ(box->height(), form.Player.height());
}

TEST_F(FormViewTest, UserActionsReachTheHandlersOnce) {
    int clicks = 0, changes = 0, checks = 0;
    form.Play.onClick = [&] { ++clicks; };
    form.Ls.onChange = [&] { ++changes; };
    form.Aktiv.onClick = [&] { ++checks; };
    // click() and setValue go through the same Qt signals as a user's click or drag. Each handler
    // must fire exactly once, and not again for the echo of the model update.
    widget<QAbstractButton>(form.Play)->click();
    widget<QSlider>(form.Ls)->setValue(20);  // as a drag of the slider does
    widget<QAbstractButton>(form.Aktiv)->click();
    view.sync();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(form.Ls.position(), 20);
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(form.Aktiv.checked());
    // A refused action: the widget shows the model again. A grouped speed
    // button that is down stays down when clicked (no all-up).
    form.Play.setGroupIndex(1);
    // Both buttons share group 1, so Play being down must show as a checked widget after sync.
    form.Stop.setGroupIndex(1);
    form.Play.setDown(true);
    view.sync();
    auto* play = widget<QAbstractButton>(form.Play);
    EXPECT_TRUE(play->isChecked());
    play->click();  // Qt toggles it up
    view.sync();
    // The model refuses the toggle-up, and sync shows Play checked again.
    EXPECT_TRUE(form.Play.down());
    EXPECT_TRUE(play->isChecked());
    // Clicking the other group member moves the down state, so Play's widget is unchecked and
    // Stop's is checked.
    widget<QAbstractButton>(form.Stop)->click();
    view.sync();
    EXPECT_FALSE(play->isChecked());
    EXPECT_TRUE(widget<QAbstractButton>(form.Stop)->isChecked());
}

// Ctrl+N sent to the focused line edit must run the menu item's handler instead of being used by
// the edit. Plain letters still reach the edit's text.
TEST_F(FormViewTest, MenuShortcutsWinOverTheFocusedEditAndOtherKeysPassThrough) {
    int neu = 0;
    form.Neu.onClick = [&] { ++neu; };
    auto* edit = widget<QLineEdit>(form.Such);
    ASSERT_NE(edit, nullptr);
    fv().window()->activateWindow();
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    // The form's active control follows Qt's focus.
    EXPECT_EQ(form.activeControl(), &form.Such);
    key(edit, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(neu, 1);
    key(edit, Qt::Key_A, Qt::NoModifier, "a");
    key(edit, Qt::Key_B, Qt::NoModifier, "b");
    EXPECT_EQ(form.Such.text(), "ab");
    std::u32string pressed;
    // onKeyPress gets the character by reference, and setting it to 0 drops the key. x never
    // reaches the text while ü passes: "ab" plus "ü" gives "abü".
    form.Such.onKeyPress = [&](char32_t& ch) {
        pressed += ch;
        if (ch == U'x') ch = 0;  // swallowed
    };
    key(edit, Qt::Key_X, Qt::NoModifier, "x");
    key(edit, Qt::Key_Udiaeresis, Qt::NoModifier, QString::fromUtf8("ü"));
    EXPECT_EQ(pressed, U"xü");
    EXPECT_EQ(form.Such.text(), "abü");
}

TEST_F(FormViewTest, MenuBarShowsCaptionsAndShortcuts) {
    const auto top = fv().menuBar()->actions();
    // The test expects two top menus, the first with three items: an item with Ctrl+N, a
    // separator, and at index 2 the item wired to Beenden.
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0]->text(), "&Datei");
    const auto items = top[0]->menu()->actions();
    ASSERT_EQ(items.size(), 3);
    // Qt menus show the text after a tab as the shortcut column.
    EXPECT_EQ(items[0]->text(), "&Neu\tCtrl+N");
    EXPECT_TRUE(items[1]->isSeparator());
    int ended = 0;
    form.Beenden.onClick = [&] { ++ended; };
    form.Beenden.setEnabled(false);
    view.sync();
    // The size guard lets a missing item fail the expectation instead of indexing out of range.
    // The list is fetched again from the menu bar after sync.
    EXPECT_FALSE(items.size() > 2 && fv().menuBar()->actions()[0]->menu()->actions()[2]->isEnabled());
    form.Beenden.setEnabled(true);
    view.sync();
    // trigger() is what a menu click does, so the enabled item must call onClick once.
    fv().menuBar()->actions()[0]->menu()->actions()[2]->trigger();
    EXPECT_EQ(ended, 1);
    // Hovering an item shows its long hint in the status bar.
    fv().menuBar()->actions()[0]->menu()->actions()[0]->hover();
    EXPECT_EQ(form.Status.panelText(0), "Playliste löschen");
}

// The short part of the hint becomes the tool tip. Entering the button puts the long part in
// status panel 0 at once, and after sync the status bar shows two panel labels.
TEST_F(FormViewTest, HintsShortAsToolTipLongInTheStatusBar) {
    QWidget* play = fv().widgetOf(form.Play);
    EXPECT_EQ(play->toolTip(), "Play");
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(play, &enter);
    EXPECT_EQ(form.Status.panelText(0), "Wiedergabe starten > Shift + L Play");
    view.sync();
    auto labels = fv().widgetOf(form.Status)->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), "Wiedergabe starten > Shift + L Play");
    EXPECT_EQ(labels[1]->text(), "QUILLBROOK");
}

TEST_F(FormViewTest, ToolButtonsShowTheThemesIconWithTheCaptionAsToolTipElseTheCaption) {
    auto* neu = widget<QToolButton>(form.NeuTool);
    ASSERT_TRUE(neu);
    // Without an icon name the tool button shows only its caption as text.
    EXPECT_EQ(neu->toolButtonStyle(), Qt::ToolButtonTextOnly);
    EXPECT_EQ(neu->text(), "Neu");

    // The icon theme of the desktop, or the installed Adwaita behind a bare "hicolor".
    form.NeuTool.setIconName("document-new");
    view.sync();
    EXPECT_FALSE(neu->icon().isNull()) << "no icon theme with \"document-new\" (adwaita-icon-theme)";
    // With a name the theme knows, only the icon shows and the caption moves into the tool tip.
    EXPECT_EQ(neu->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(neu->toolTip(), "Neu");

    // A name no theme has: the caption again.
    form.NeuTool.setIconName("quillbrook-kein-solches-symbol");
    view.sync();
    EXPECT_TRUE(neu->icon().isNull());
    EXPECT_EQ(neu->toolButtonStyle(), Qt::ToolButtonTextOnly);
    EXPECT_EQ(neu->text(), "Neu");

    // Without a hint the caption is the tool tip.
    form.NeuTool.setHint("");
    form.NeuTool.setIconName("go-next");
    view.sync();
    EXPECT_EQ(neu->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(neu->toolTip(), "Neu");
}

// Scrolled so row 10 is at the top, y = 2*h+1 lies in the third visible row, and 10+2 = 12 is what
// itemAtPos must return.
TEST_F(FormViewTest, ListMouseCoordinatesCountInRowsFromTheTopItem) {
    for (int i = 0; i < 30; ++i) form.PlayList.items().add("Titel " + std::to_string(i));
    form.PlayList.setTopIndex(10);
    view.sync();
    // A list view's mouse events arrive at its viewport, so events are sent there and not to the
    // frame.
    QWidget* port = fv().clientOf(form.PlayList);
    ASSERT_NE(port, nullptr);
    // -2 differs from both -1 (no item) and any row, so a handler that never ran shows up as a
    // failure.
    int hit = -2;
    form.PlayList.onMouseDown = [&](MouseButton b, ShiftState, int x, int y) {
        if (b == MouseButton::Right) hit = form.PlayList.itemAtPos(x, y);
    };
    const int h = form.PlayList.itemHeight();
    mouse(port, QEvent::MouseButtonPress, Qt::RightButton, QPoint(5, 2 * h + 1));
    mouse(port, QEvent::MouseButtonRelease, Qt::RightButton, QPoint(5, 2 * h + 1));
    EXPECT_EQ(hit, 12);
    // The right button alone selects nothing; the form's handler decides.
    EXPECT_EQ(form.PlayList.itemIndex(), -1);
    auto* list = widget<QListView>(form.PlayList);
    EXPECT_EQ(list->indexAt(QPoint(5, 2 * h + 1)).row(), 12);
    // A left click selects that row and runs onClick once.
    int clicks = 0;
    form.PlayList.onClick = [&] { ++clicks; };
    // 3*h+1 lies one row lower, and 10+3 = 13 becomes the selected row.
    mouse(port, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 3 * h + 1));
    mouse(port, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 3 * h + 1));
    EXPECT_EQ(form.PlayList.itemIndex(), 13);
    EXPECT_EQ(clicks, 1);
}

// dragFrom tells the view which control started the drag. The drag handlers get that control back
// as src, whatever the mime data holds.
TEST_F(FormViewTest, DropOnAListReachesItsDragHandlersWithTheSource) {
    Control* overFrom = nullptr;
    Control* droppedFrom = nullptr;
    int dropY = -1;
    form.PlayList.onDragOver = [&](Control* src, int, int, bool& accept) {
        overFrom = src;
        accept = src == &form.Dateien || src == &form.PlayList;
    };
    form.PlayList.onDragDrop = [&](Control* src, int, int y) {
        droppedFrom = src;
        dropY = y;
    };
    QWidget* port = fv().clientOf(form.PlayList);
    QMimeData mime;
    mime.setData(FormView::kDragMime, "DateiListBox");
    fv().dragFrom(&form.Dateien);
    QDragEnterEvent enter(QPoint(5, 3), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &enter);
    QDragMoveEvent move(QPoint(5, 7), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &move);
    // The move is accepted because onDragOver set accept for a drag from Dateien.
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(overFrom, &form.Dateien);
    QDropEvent drop(QPointF(5, 9), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &drop);
    EXPECT_EQ(droppedFrom, &form.Dateien);
    // The drop's y reaches onDragDrop in the client port's coordinates, unchanged: 9.
    EXPECT_EQ(dropY, 9);
    // From a control it does not accept: no drop.
    droppedFrom = nullptr;
    // Such is neither Dateien nor PlayList, so onDragOver refuses and the drop must not reach
    // onDragDrop.
    fv().dragFrom(&form.Such);
    QDragEnterEvent enter2(QPoint(5, 3), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &enter2);
    QDropEvent refused(QPointF(5, 9), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &refused);
    EXPECT_EQ(droppedFrom, nullptr);
    // Clears the drag source so no later step sees it.
    fv().dragFrom(nullptr);
}

// A drag from a list: the line pressed is picked before the drag starts (its
// release goes to the drag, never to the list), the source hears the drag's
// end, and keys move the selection again afterwards. (The offscreen platform
// ends a drag at once, without a target.)
TEST_F(FormViewTest, ADragFromAListStartsFromThePressedLineAndEnds) {
    for (int i = 0; i < 5; ++i) form.PlayList.items().add("Titel " + std::to_string(i));
    form.PlayList.setItemIndex(0);
    view.sync();
    QWidget* port = fv().clientOf(form.PlayList);
    auto* list = widget<QListView>(form.PlayList);
    const int h = form.PlayList.itemHeight();
    std::vector<std::string> log;
    form.PlayList.onMouseDown = [&](MouseButton, ShiftState, int, int) { log.push_back("down"); };
    form.PlayList.onMouseUp = [&](MouseButton, ShiftState, int, int) { log.push_back("up"); };
    form.PlayList.onStartDrag = [&] { log.push_back("start " + std::to_string(form.PlayList.itemIndex())); };
    form.PlayList.onEndDrag = [&](Control* target, int, int) { log.push_back(target ? "end on target" : "end"); };
    const QPoint at(5, 3 * h + 1);
    // The press lands on row 3 (3*h+1), but the selection stays at 0 until the drag begins.
    mouse(port, QEvent::MouseButtonPress, Qt::LeftButton, at);
    EXPECT_EQ(form.PlayList.itemIndex(), 0) << "a press alone picks nothing yet";
    // A move of three times the start distance with the left button held passes Qt's drag
    // threshold, so the list starts its drag.
    QMouseEvent move(QEvent::MouseMove, at + QPoint(0, 3 * QApplication::startDragDistance()),
                     port->mapToGlobal(at + QPoint(0, 3 * QApplication::startDragDistance())), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &move);
    // "start 3" shows the pressed row was picked before onStartDrag. "end" has no target, and no
    // "up" comes, because the release went to the drag.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "start 3", "end"}));
    EXPECT_FALSE(fv().leftDown()) << "the release went to the drag";
    // The keyboard moves the selection again.
    list->setCurrentIndex(list->model()->index(1, 0));
    EXPECT_EQ(form.PlayList.itemIndex(), 1);
}

// The popup menu opened by a right press takes the release; the control gets
// its mouse-up when the menu closes, so nothing stays "held" on it.
TEST_F(FormViewTest, ARightPressThatOpensThePopupEndsWhenTheMenuCloses) {
    QWidget* port = fv().clientOf(form.PlayList);
    int ups = 0;
    form.PlayList.onMouseUp = [&](MouseButton b, ShiftState, int, int) { ups += b == MouseButton::Right; };
    mouse(port, QEvent::MouseButtonPress, Qt::RightButton, QPoint(5, 3));
    // The press is expected to have opened a popup menu; the test stops if none is open.
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ups, 0);
    menu->close();
    QApplication::processEvents();
    // Once the close is processed, the right mouse-up that was held back reaches onMouseUp exactly
    // once.
    EXPECT_EQ(ups, 1);
    // Without a popup the release itself comes, once.
    form.PlayList.setPopupMenu(nullptr);
    form.Player.setPopupMenu(nullptr);
    // With no popup on PlayList or Player, the press opens nothing and the plain release counts,
    // so ups goes from 1 to 2.
    mouse(port, QEvent::MouseButtonPress, Qt::RightButton, QPoint(5, 3));
    mouse(port, QEvent::MouseButtonRelease, Qt::RightButton, QPoint(5, 3));
    EXPECT_EQ(ups, 2);
}

TEST_F(FormViewTest, CloseButtonAsksTheFormFirst) {
    bool allow = false;
    // With can false, both the form and its window stay visible. Once allowed, the same close
    // hides both.
    form.onCloseQuery = [&](bool& can) { can = allow; };
    fv().window()->close();
    view.sync();
    EXPECT_TRUE(form.visible());
    EXPECT_TRUE(fv().window()->isVisible());
    allow = true;
    fv().window()->close();
    view.sync();
    EXPECT_FALSE(form.visible());
    EXPECT_FALSE(fv().window()->isVisible());
}

TEST_F(FormViewTest, ControlsMadeOrRemovedLaterGetOrLoseTheirWidgets) {
    // A control made after the form is shown gets a widget at the next sync, parented to the
    // widget of its parent control.
    auto extra = std::make_unique<Button>(&form.Player, "ExtraButton", "&Extra");
    extra->setBounds(200, 24, 75, 25);
    view.sync();
    // QPointer becomes null when its widget is deleted, which shows that destroying the control
    // deletes its widget at once.
    QPointer<QWidget> w = fv().widgetOf(*extra);
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(w->parentWidget(), fv().widgetOf(form.Player));
    EXPECT_EQ(static_cast<QAbstractButton*>(w.data())->text(), "Extra") << "Alt+E goes through the form";
    extra.reset();
    EXPECT_TRUE(w.isNull());
    // The sync after the removal must cope with the control being gone.
    view.sync();
}

TEST_F(FormViewTest, CheckAndRadioCaptionsSitOnTheColourBehindThem) {
    // Dark colours as a program sets them: the form grey, the texts white.
    RadioButton radio(&form.Player, "EinzelnRadioButton", "Einzeln");
    radio.setBounds(130, 146, 120, 20);
    // Grey form with white caption fonts: the check and radio widgets must paint the area behind
    // their captions in the form's colour.
    form.setColor(clAppWorkSpace);
    for (Control* c : {static_cast<Control*>(&form.Aktiv), static_cast<Control*>(&radio)}) {
        Font f = c->font();
        f.color = clWhite;
        c->setFont(f);
    }
    view.sync();
    QApplication::processEvents();
    const QColor box = toQColor(clAppWorkSpace);
    for (const Control* c : {static_cast<const Control*>(&form.Aktiv), static_cast<const Control*>(&radio)}) {
        SCOPED_TRACE(c->name());
        QWidget* w = fv().widgetOf(*c);
        ASSERT_NE(w, nullptr);
        const QImage shot = w->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        // Right of the short caption, half-way down: only background there.
        const int scale = static_cast<int>(shot.devicePixelRatio());
        EXPECT_EQ(shot.pixelColor((w->width() - 4) * scale, (w->height() / 2) * scale).rgb(), box.rgb());
        // And the caption's white is painted somewhere, readable on that grey.
        bool white = false;
        for (int y = 0; y < shot.height() && !white; ++y)
            for (int x = 0; x < shot.width() && !white; ++x) white = shot.pixelColor(x, y).lightness() > 240;
        EXPECT_TRUE(white);
    }
}

TEST_F(FormViewTest, BringingToFrontRestoresAMinimisedWindow) {
    QWidget* w = fv().window();
    w->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(w->windowState() & Qt::WindowMinimized);
    // bringToFront must clear the minimised state and leave the window visible.
    form.bringToFront();
    QApplication::processEvents();
    EXPECT_FALSE(w->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(w->isVisible());
    // A maximised window that was minimised comes back maximised.
    w->setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);
    form.bringToFront();
    EXPECT_EQ(w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized), Qt::WindowMaximized);
}

TEST_F(FormViewTest, AltLettersOfTheMenuBarAreNotTakenByTheButtons) {
    auto d = std::make_unique<Button>(&form.Player, "DButton", "&D");
    auto c = std::make_unique<Button>(&form.Player, "CButton", "&C");
    view.sync();
    int cClicks = 0, dClicks = 0;
    c->onClick = [&] { ++cClicks; };
    d->onClick = [&] { ++dClicks; };
    // The & in a caption must not reach Qt as a mnemonic, so the button's text shows a bare
    // letter.
    EXPECT_EQ(static_cast<QAbstractButton*>(fv().widgetOf(*d))->text(), "D") << "no mnemonic of Qt's own";
    fv().window()->activateWindow();
    QApplication::processEvents();
    // Falls back to the window when the platform gave no widget focus.
    QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : fv().window();
    key(to, Qt::Key_C, Qt::AltModifier);
    // Alt+C clicks only the C button, once, and leaves D alone.
    EXPECT_EQ(cClicks, 1);
    EXPECT_EQ(dClicks, 0);
}

// The window manager draws the title-bar buttons the window's flags ask for:
// a dialog frame never minimises or maximises, a form without icons gets a
// bare title bar; a track bar shows its ticks on the sides it names.
TEST(FormViewFrame, TitleBarButtonsAndTickSidesFollowTheModel) {
    struct Case {
        const char* what;
        BorderStyle style;
        BorderIcons icons;
        // The three flags are the title-bar buttons expected for that border style and icon set.
        bool close, minimise, maximise;
    };
    const Case cases[] = {
        {"sizeable", BorderStyle::Sizeable, {}, true, true, true},
        {"dialog", BorderStyle::Dialog, {}, true, false, false},
        {"dialog without icons", BorderStyle::Dialog, {false, false, false}, false, false, false},
        {"single without maximise", BorderStyle::Single, {true, true, false}, true, true, false},
    };
    for (const Case& c : cases) {
        Form form("FrameForm", "Rahmen");
        TrackBar ticks{&form, "Ticks"};
        ticks.setOrientation(Orientation::Vertical);
        ticks.tickMarks = TickMarks::Both;
        form.setBorderStyle(c.style);
        form.setBorderIcons(c.icons);
        // A fresh view for each case. release drops the FormView while the form still exists.
        QtView view;
        view.show(form);
        QApplication::processEvents();
        const Qt::WindowFlags flags = view.viewOf(form).window()->windowFlags();
        // Without CustomizeWindowHint the window manager adds every button.
        const bool custom = flags & Qt::CustomizeWindowHint;
        // With !custom || flag, every button counts as present when CustomizeWindowHint is absent.
        // The sizeable case passes that way.
        EXPECT_EQ(!custom || (flags & Qt::WindowCloseButtonHint), c.close) << c.what;
        EXPECT_EQ(!custom || (flags & Qt::WindowMinimizeButtonHint), c.minimise) << c.what;
        EXPECT_EQ(!custom || (flags & Qt::WindowMaximizeButtonHint), c.maximise) << c.what;
        auto* slider = qobject_cast<QSlider*>(view.viewOf(form).widgetOf(ticks));
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->tickPosition(), QSlider::TicksBothSides) << c.what;
        view.release(form);
    }
}

// Constructing QtView installs the busy-cursor listener. Nested BusyCursors must push the wait
// cursor once and take it back once.
TEST(QtViewBusyCursor, LongWorkShowsTheWaitCursorOverEveryWindowAndGivesItBack) {
    QtView view;
    // No override cursor may be set at the start, or a leftover from earlier would hide a missing
    // restore.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        BusyCursor busy;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        BusyCursor nested;
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "restored once, not twice";
}
