/*
 * Builds a main form of docked bars, group boxes and buttons and checks how it behaves: alignment
 * sharing the client area, outer size against client size and frame, hint splitting and routing,
 * the close sequence, focus moves, keyboard handling through preview, default and cancel buttons,
 * parent font and colour, inherited help context, point and pixel font sizes, and Alt letters
 * shared between the menu bar and buttons.
 */
#include <gtest/gtest.h>

#include "platform/controls/bars.h"
#include "platform/controls/buttons.h"
#include "platform/controls/containers.h"
#include "platform/controls/edits.h"
#include "platform/controls/form.h"
#include "platform/controls/lists.h"
#include "platform/controls/menus.h"

using namespace qb;

namespace {

// An 800 by 600 client area with a toolbar, a status bar, a box docked at each side and a panel
// filling what is left.
struct MainForm : Form {
    MainForm() : Form("MPlayForm", "Orvelia") {
        setClientSize(800, 600);
        Auswahl.setWidth(300);
        Auswahl.setAlign(Align::Left);
        Player.setWidth(250);
        Player.setAlign(Align::Right);
        Middle.setAlign(Align::Client);
        Status.addPanel(300);
        Status.addPanel(50, "QUILLBROOK");
        Status.autoHint = true;
    }
    ToolBar Tools{this, "ToolBar1"};
    StatusBar Status{this, "StatusBar1"};
    GroupBox Auswahl{this, "AuswahlGroupBox", "Auswahl"};
    GroupBox Player{this, "PlayerGroupBox", "Player"};
    Panel Middle{this, "Middle"};
    Edit Such{&Auswahl, "SuchEdit"};
    ListBox Play{&Player, "PlayListBox"};
    Button Ok{this, "OK", "&OK"};
    Button Abbr{this, "Abbr", "Abbrechen"};
};

}  // namespace

TEST(Align, DockedControlsShareTheClientArea) {
    MainForm f;
    // Rects read left, top, right, bottom: the toolbar takes 29 rows at the top, the status bar 19
    // at the bottom (581 to 600), the left box 300 columns, the right box 250 ending at 800, and
    // Middle the 250 between.
    EXPECT_EQ(f.Tools.bounds(), (Rect{0, 0, 800, 29}));
    EXPECT_EQ(f.Status.bounds(), (Rect{0, 581, 800, 600}));
    EXPECT_EQ(f.Auswahl.bounds(), (Rect{0, 29, 300, 581}));
    EXPECT_EQ(f.Player.bounds(), (Rect{550, 29, 800, 581}));
    EXPECT_EQ(f.Middle.bounds(), (Rect{300, 29, 550, 581}));

    f.setClientSize(1000, 700);  // the user makes the window bigger
    // The right box keeps its width at the new edge, 1000 - 250 = 750, and Middle grows to 750 -
    // 300 = 450.
    EXPECT_EQ(f.Player.bounds(), (Rect{750, 29, 1000, 681}));
    EXPECT_EQ(f.Middle.width(), 450);

    f.Auswahl.hide();  // a hidden box gives its room back
    // With the left box hidden, Middle starts at column 0.
    EXPECT_EQ(f.Middle.bounds(), (Rect{0, 29, 750, 681}));
    f.Player.setWidth(100);
    EXPECT_EQ(f.Player.bounds(), (Rect{900, 29, 1000, 681}));
}

TEST(Form, OuterSizeIsClientSizePlusFrameAndMenu) {
    MainForm f;
    const Rect fr = f.frameExtents();
    // The outer size adds the frame extents on each side; with no border the frame is zero and the
    // outer width equals the client width.
    EXPECT_EQ(f.width(), 800 + fr.left + fr.right);
    EXPECT_EQ(f.height(), 600 + fr.top + fr.bottom);
    f.setBorderStyle(BorderStyle::None);
    EXPECT_EQ(f.width(), 800);
    EXPECT_EQ(f.clientHeight(), 600);
}

TEST(Form, SettingTheOuterSizeSetsTheInsideAndRealigns) {
    MainForm f;
    f.setBorderStyle(BorderStyle::Sizeable);
    const Rect fr = f.frameExtents();
    // setBounds sets the outer rect, so the client size is that rect minus the frame and the
    // docked boxes realign to it.
    f.setBounds(10, 20, 1000, 700);
    EXPECT_EQ(f.clientWidth(), 1000 - fr.left - fr.right);
    EXPECT_EQ(f.clientHeight(), 700 - fr.top - fr.bottom);
    EXPECT_EQ(f.left(), 10);
    EXPECT_EQ(f.width(), 1000);
    EXPECT_EQ(f.Player.left() + f.Player.width(), f.clientWidth());
    // Round trip through the inside keeps the outer size.
    f.setClientSize(f.clientWidth(), f.clientHeight());
    EXPECT_EQ(f.width(), 1000);
    EXPECT_EQ(f.height(), 700);
}

TEST(Hints, LongHintGoesToOnHintOrTheAutoHintPanel) {
    struct Case {
        const char* hint;
        const char* shortPart;
        const char* longPart;
    };
    // The short part comes before '|' and the long part after it; text without '|' serves as both,
    // and "|nur lang" has an empty short part.
    const Case cases[] = {{"Neu|Playliste löschen", "Neu", "Playliste löschen"},
                          {"Status", "Status", "Status"},
                          {"Play|Wiedergabe starten > Shift + L Play", "Play", "Wiedergabe starten > Shift + L Play"},
                          {"|nur lang", "", "nur lang"},
                          {"", "", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(shortHint(c.hint), c.shortPart);
        EXPECT_EQ(longHint(c.hint), c.longPart);
    }
    MainForm f;
    // With no onHint set, the long part goes to the first panel of the autoHint status bar; the
    // second panel keeps its own text.
    f.hintShown("Neu|Playliste löschen");
    EXPECT_EQ(f.Status.panelText(0), "Playliste löschen");
    EXPECT_EQ(f.Status.panelText(1), "QUILLBROOK");
    std::string routed;
    f.onHint = [&](const std::string& h) { routed = h; };
    f.hintShown("Lautstärke|Lautstärke > CH-1");
    EXPECT_EQ(routed, "Lautstärke > CH-1");
    EXPECT_EQ(f.Status.panelText(0), "Playliste löschen");  // onHint decides alone
}

TEST(Form, CloseAsksCloseQueryThenOnClose) {
    MainForm f;
    f.show();
    bool allow = false;
    int closed = 0;
    // close() returns false and the form stays visible when onCloseQuery refuses or onClose sets
    // CloseAction::None; afterClose runs only for the close that succeeds.
    f.onCloseQuery = [&](bool& can) { can = allow; };
    f.afterClose = [&](Form&) { ++closed; };
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.visible());
    allow = true;
    f.onClose = [](CloseAction& a) { a = CloseAction::None; };
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.visible());
    f.onClose = nullptr;
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.visible());
    EXPECT_EQ(closed, 1);
}

TEST(Form, ClosingAModalFormEndsItWithCancel) {
    MainForm f;
    f.beginModal();
    EXPECT_TRUE(f.visible());
    // Closing a modal form sets its result to mrCancel but leaves it modal until endModal.
    f.close();
    EXPECT_EQ(f.modalResult(), mrCancel);
    f.endModal();
    EXPECT_FALSE(f.modal());
}

TEST(Focus, MovesWithEnterAndExitAndOnlyToFocusableControls) {
    MainForm f;
    f.show();
    std::vector<std::string> log;
    f.Such.onEnter = [&] { log.push_back("enter Such"); };
    f.Such.onExit = [&] { log.push_back("exit Such"); };
    f.Play.onEnter = [&] { log.push_back("enter Play"); };
    // Moving focus from Such to Play runs Such's onExit before Play's onEnter.
    EXPECT_FALSE(f.Auswahl.setFocus());  // a group box takes no focus
    EXPECT_TRUE(f.Such.setFocus());
    EXPECT_TRUE(f.Play.setFocus());
    EXPECT_EQ(log, (std::vector<std::string>{"enter Such", "exit Such", "enter Play"}));
    f.Player.hide();  // the focused list disappears with its box
    // Hiding the box of the focused list clears activeControl, and a control inside a hidden or
    // disabled box takes no focus.
    EXPECT_EQ(f.activeControl(), nullptr);
    EXPECT_FALSE(f.Play.setFocus());
    f.Auswahl.setEnabled(false);
    EXPECT_FALSE(f.Such.setFocus());
}

TEST(Keys, ReturnAndEscapeReachTheDefaultAndCancelButtons) {
    MainForm f;
    f.show();
    f.Ok.setDefault(true);
    f.Ok.setModalResult(mrOk);
    f.Abbr.setCancel(true);
    f.Abbr.setModalResult(mrCancel);
    f.Such.setFocus();
    // With the focus in an edit, Return reaches the default button and Escape the cancel button,
    // each setting the form's modal result.
    EXPECT_TRUE(f.keyDown(key::Return, 0));
    EXPECT_EQ(f.modalResult(), mrOk);
    EXPECT_TRUE(f.keyDown(key::Escape, 0));
    EXPECT_EQ(f.modalResult(), mrCancel);
    // A handler that consumes the key keeps it from the buttons.
    f.setModalResult(mrNone);
    f.Such.onKeyDown = [](int& k, ShiftState) {
        if (k == key::Return) k = 0;
    };
    // Zeroing the key in the edit's onKeyDown still reports the key as handled, but no button sees
    // it.
    EXPECT_TRUE(f.keyDown(key::Return, 0));
    EXPECT_EQ(f.modalResult(), mrNone);
}

TEST(Keys, PreviewGoesFirstAndKeyPressCanConsume) {
    MainForm f;
    f.show();
    f.Play.setFocus();
    std::vector<std::string> log;
    // With keyPreview on, the form's onKeyDown runs before the focused list's, both logging Down
    // as 40; nothing consumes Down, so keyDown returns false.
    f.keyPreview = true;
    f.onKeyDown = [&](int& k, ShiftState) { log.push_back("form " + std::to_string(k)); };
    f.Play.onKeyDown = [&](int& k, ShiftState) { log.push_back("list " + std::to_string(k)); };
    f.Play.onKeyPress = [&](char32_t& ch) {
        if (ch == U'\r') ch = 0;
    };
    EXPECT_FALSE(f.keyDown(key::Down, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"form 40", "list 40"}));
    // keyPress returns true only when onKeyPress zeroes the character.
    EXPECT_TRUE(f.keyPress(U'\r'));
    EXPECT_FALSE(f.keyPress(U'a'));
}

TEST(ParentFont, ChildrenFollowTheFormUntilGivenTheirOwn) {
    MainForm f;
    f.setFont(Font::fromPixels("Arial", 13, true));
    EXPECT_EQ(f.Such.font().pixelHeight(), 13);
    EXPECT_TRUE(f.Such.font().bold);
    Font courier = Font::fromPixels("Courier New", 13, true);
    // Once Play has its own font it no longer follows later changes to the form's font, while Such
    // does.
    f.Play.setFont(courier);
    Font big = f.font();
    big.size += 2;
    f.setFont(big);
    EXPECT_EQ(f.Such.font().size, big.size);
    EXPECT_EQ(f.Play.font().name, "Courier New");
    EXPECT_EQ(f.Play.font().size, courier.size);
    // List boxes and edits have their own colour; labels and boxes the parent's.
    f.setColor(clAppWorkSpace);
    EXPECT_EQ(f.Auswahl.color(), clAppWorkSpace);
    EXPECT_EQ(f.Such.color(), clWindow);
}

TEST(HelpContext, NearestNonZeroUpTheTree) {
    MainForm f;
    f.Auswahl.setHelpContext(11000);
    // Such inherits 11000 from its box; Play has no non-zero context up its chain, so it reads 0.
    EXPECT_EQ(f.Such.effectiveHelpContext(), 11000);
    EXPECT_EQ(f.Play.effectiveHelpContext(), 0);
}

TEST(Font, PointsAndPixels) {
    // 13 pixels give 10 points and 10 points give 13 pixels again; 8 points give 11 pixels.
    EXPECT_EQ(Font::fromPixels("Arial", 13).size, 10);
    EXPECT_EQ(Font::fromPixels("Arial", 13).pixelHeight(), 13);
    Font f;
    f.size = 8;
    EXPECT_EQ(f.pixelHeight(), 11);
}

TEST(Accelerators, TheMenuBarsLettersComeBeforeTheButtons) {
    struct LetterForm : Form {
        LetterForm() : Form("MPlayForm", "Orvelia") {}
        MainMenu Menu{this, "MainMenu1"};
        MenuItem Datei{&Menu, "Datei1", "&Datei"};
        MenuItem Hilfe{&Menu, "Hilfe1", "&Hilfe"};
        GroupBox Auswahl{this, "AuswahlGroupBox", "Auswahl"};
        Button D{&Auswahl, "DButton", "&D"};
        Button C{&Auswahl, "CButton", "&C"};
        Button H{&Auswahl, "HButton", "&H"};
        CheckBox Loop{this, "LoopCheckBox", "&Wiederholen"};
    } f;
    f.show();
    std::string clicked;
    for (Button* b : {&f.D, &f.C, &f.H}) b->onClick = [&, b] { clicked += b->name(); };
    // Alt+D and Alt+H belong to the menu bar: the form leaves them to it.
    EXPECT_FALSE(f.keyDown('D', ssAlt));
    EXPECT_FALSE(f.keyDown('H', ssAlt));
    EXPECT_EQ(clicked, "");
    EXPECT_EQ(f.activeControl(), nullptr) << "the focus does not move to the letter button";
    // The other letters stay with the buttons and check boxes.
    EXPECT_TRUE(f.keyDown('C', ssAlt));
    EXPECT_EQ(clicked, "CButton");
    // Alt+W reaches the check box through "&Wiederholen" and toggles it on.
    EXPECT_TRUE(f.keyDown('W', ssAlt));
    EXPECT_TRUE(f.Loop.checked());
    // A hidden menu item leaves its letter to the button; a disabled button takes none.
    f.Hilfe.setVisible(false);
    EXPECT_TRUE(f.keyDown('H', ssAlt));
    EXPECT_EQ(clicked, "CButtonHButton");
    f.C.setEnabled(false);
    // With C disabled no control takes the letter; Alt combined with Ctrl is not an accelerator
    // either.
    EXPECT_FALSE(f.keyDown('C', ssAlt));
    EXPECT_FALSE(f.keyDown('C', ssAlt | ssCtrl)) << "only Alt alone";
    EXPECT_EQ(clicked, "CButtonHButton");
}
