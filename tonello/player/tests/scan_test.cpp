// The library scan on the main window: the folder dialog, the scan-method
// box, progress while it walks, and what follows it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/messages/message_bus.h"
#include "shared/protocol/commands.h"
#include "tonello/library/list_file.h"
#include "tonello/library/list_file_names.h"
#include "tonello/library/title_item.h"
#include "tonello/player/tests/tonello_harness.h"

namespace qb::tonello::testing {
namespace {

namespace fs = std::filesystem;

// Creates any missing parent folders first, so a test can name a file deep in a new tree, then
// writes one byte so the file exists and is not empty.
void writeFile(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << "x";
}

// A running Tonello, a music tree in its home and a "Preview" that records
// what it is sent.
struct ScanRig {
    Machine m;
    Tonello t{m};
    // The music tree sits under the machine's home, which is why the first scan's folder dialog
    // opens at home + "/Music".
    std::string music = m.home + "/Music";
    // Holds the wParam of each message the fake "Preview" window receives, in arrival order.
    std::vector<std::uint32_t> toPreview;
    WindowHandle preview = 0;

    // Only the home is offered as a drive, and the music folder exists before the program starts.
    // ASSERT_* cannot be used in a constructor, so a failed start is reported with EXPECT_TRUE and
    // the test goes on.
    ScanRig() {
        m.drives.set({m.home});
        fs::create_directories(music);
        EXPECT_TRUE(t.program.start());
    }
    // Registered on demand, so messages sent during earlier setup scans are not recorded; the
    // callback answers 0 to every message.
    void startPreview() {
        preview = m.messages.registerWindow("Preview", [this](const WindowMessage& w) {
            toPreview.push_back(w.wParam);
            return 0;
        });
    }
    TMPlayForm& f() { return t.form(); }
    // Read from the form on each call, so it reflects the data folder the program actually uses.
    std::string data() { return f().DataFolder; }
};

TEST(TonelloScan, FromTheMenuFillsTheListsAndTheTitleListAndTellsThePreview) {
    ScanRig r;
    writeFile(r.music + "/Schlager/01_Anna_-_Eins.mp3");
    writeFile(r.music + "/Schlager/Bernd_-_Zwei.mp3");
    writeFile(r.music + "/Rock/Band_-_Laut.mp3");
    r.startPreview();
    // Page 2 is Schlager after the scan, so the list box then shows its two titles and the first
    // item's address is record 0 of page 2.
    r.f().CurrentPage = 2;  // pages: "" (the root's), Rock, Schlager
    r.t.dialogs.answerFolder(r.music + "/");
    r.f().FileSearchItem.click();
    // Runs the work still queued, so whatever the scan posted reaches "Preview" before toPreview
    // is checked.
    r.m.loop.processPending();

    const DialogCall* asked = r.t.dialogs.last(DialogKind::Folder);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->initialDir, r.m.home + "/Music");
    EXPECT_EQ(r.f().MusicFolder, r.music);  // without the trailing "/"
    // Anzahl counts all three files over every page, while the list box holds only the current
    // page's two.
    EXPECT_EQ(r.f().Anzahl, 3);
    EXPECT_EQ(r.f().StatusBar1.panelText(0), "3 Titel gefunden");
    EXPECT_EQ(r.f().PageTable,
              (std::vector<std::string>{"Dateiliste.dat", "DateilisteRock.dat", "DateilisteSchlager.dat"}));
    ASSERT_EQ(r.f().DateiListBox.count(), 2);
    const std::string& first = r.f().DateiListBox.items()[0];
    EXPECT_EQ(titleItemAddress(first), (TitleAddress{0, 2}));
    EXPECT_EQ(titleItemPath(first), r.music + "/Schlager/01_Anna_-_Eins.mp3");
    // The file "01_Anna_-_Eins.mp3" is shown as "Anna - Eins / ": underscores become blanks and
    // the leading number is gone.
    EXPECT_NE(first.find("Anna - Eins / "), std::string::npos);
    EXPECT_EQ(r.toPreview, (std::vector<std::uint32_t>{protocol::preview_cmd::ReloadLists}));
    EXPECT_EQ(r.t.dialogs.count(DialogKind::Message), 0);
}

TEST(TonelloScan, ACancelledDialogChangesNothing) {
    ScanRig r;
    writeFile(r.music + "/Pop/Band_-_Lied.mp3");
    r.t.dialogs.answerFolder(r.music);
    r.f().FileSearchItem.click();
    const std::string pop = r.data() + "/DateilistePop.dat";
    // Marks the existing record, so a rewrite of the list by a second scan would show up as a lost
    // value.
    ASSERT_TRUE(rewriteTitleRecord(pop, 0, [](TitleRecord& t) { t.Gespielt = 46000.0; }));
    // A new file that a real rescan would count, raising Anzahl to 2.
    writeFile(r.music + "/Pop/Neu_-_Lied.mp3");
    r.startPreview();
    // A different folder checks both that the dialog opens there and that a cancel leaves it as it
    // was.
    r.f().MusicFolder = "/anderswo";

    // No answer means the folder dialog was cancelled.
    r.t.dialogs.answerFolder(std::nullopt);
    r.f().FileSearchItem.click();
    r.m.loop.processPending();
    EXPECT_EQ(r.f().Anzahl, 1);
    EXPECT_EQ(r.f().MusicFolder, "/anderswo");
    EXPECT_EQ(r.t.dialogs.last(DialogKind::Folder)->initialDir, "/anderswo");
    EXPECT_EQ(listFileRecordCount(pop), 1u);
    EXPECT_EQ(readTitleRecord(pop, 0)->Gespielt, 46000.0);
    EXPECT_TRUE(r.toPreview.empty());
}

TEST(TonelloScan, TheWindowShowsTheFolderAndRunsEventsWhileItWalks) {
    ScanRig r;
    // 45 folders with one file each make a walk long enough for the clock to pass 40 ms.
    for (int i = 0; i < 45; ++i) writeFile(r.music + "/Pop/" + std::to_string(100 + i) + "/Band_-_Lied.mp3");
    // Events posted before the scan run inside it, while the box names a
    // folder, once 40 ms of scanning have passed (10 ms per look here).
    std::int64_t clock = 0;
    // Each look at the clock adds 10 ms, so the fourth look reaches 40 ms and the posted events
    // run there.
    r.f().ScanClock = [&] { return clock += 10; };
    std::vector<std::string> seen;
    std::vector<std::string> status;
    // Each of the three events records what the window shows and then clicks scan again; only one
    // folder dialog is counted afterwards.
    for (int k = 0; k < 3; ++k)
        r.m.loop.post([&] {
            seen.push_back(r.f().AuswahlGroupBox.caption());
            status.push_back(r.f().StatusBar1.panelText(0));
            r.f().FileSearchItem.click();  // a second scan does not start inside the first
        });
    r.t.dialogs.answerFolder(r.music);
    r.f().FileSearchItem.click();
    // Four looks: the root, Pop, Pop/100 and its file.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.front(), r.music + "/Pop/100");
    // The file in Pop/100 is not yet counted when the events run at that look.
    EXPECT_EQ(status.front(), "0 Titel gefunden");
    EXPECT_EQ(r.t.dialogs.count(DialogKind::Folder), 1);
    // Afterwards the box names the page shown, no longer a folder.
    EXPECT_EQ(r.f().AuswahlGroupBox.caption().find(r.music), std::string::npos);
    // All 45 files are counted, although events ran and tried to start scans in the middle of the
    // walk.
    EXPECT_EQ(r.f().Anzahl, 45);
}

TEST(TonelloScan, TheScanMethodBoxSetsTheMethodOnlyWithOk) {
    ScanRig r;
    TMPlayForm& f = r.f();
    EXPECT_FALSE(f.SuchmethodeGroupBox.visible());
    f.SuchItem.click();
    EXPECT_TRUE(f.SuchmethodeGroupBox.visible());
    EXPECT_TRUE(f.DateinamenRadioButton.checked());
    f.ID3TagRadioButton.click();
    // Cancel closes the box and drops the ID3 choice, leaving the method as it was.
    f.SuchmethodeAbbrButton.click();
    EXPECT_FALSE(f.SuchmethodeGroupBox.visible());
    EXPECT_FALSE(f.Suchmethode);

    f.SuchItem.click();
    EXPECT_TRUE(f.DateinamenRadioButton.checked());  // set again from the method
    f.ID3TagRadioButton.click();
    f.SuchmethodeOKButton.click();
    EXPECT_TRUE(f.Suchmethode);
    f.SuchItem.click();
    // Reopening the box sets the radio buttons from the stored method.
    EXPECT_TRUE(f.ID3TagRadioButton.checked());
    EXPECT_FALSE(f.DateinamenRadioButton.checked());
}

TEST(TonelloScan, TheFirstActivationAfterANewDataFolderScansOnce) {
    ScanRig r;
    writeFile(r.music + "/Pop/Band_-_Lied.mp3");
    ASSERT_TRUE(r.f().FirstRun);
    r.t.dialogs.answerFolder(r.music);
    // With FirstRun set, activation starts a scan that asks for the folder.
    r.f().onActivate();
    EXPECT_EQ(r.t.dialogs.count(DialogKind::Folder), 1);
    EXPECT_FALSE(r.f().FirstRun);
    EXPECT_EQ(r.f().Anzahl, 1);
    // FirstRun is now cleared, so a second activation asks nothing.
    r.f().onActivate();
    EXPECT_EQ(r.t.dialogs.count(DialogKind::Folder), 1);
}

TEST(TonelloScan, AScanFromTheMenuIsTheFirstRunScan) {
    ScanRig r;
    ASSERT_TRUE(r.f().FirstRun);
    r.t.dialogs.answerFolder(std::nullopt);
    r.f().FileSearchItem.click();
    // Even a scan whose dialog was cancelled clears FirstRun.
    EXPECT_FALSE(r.f().FirstRun);
    r.f().onActivate();
    EXPECT_EQ(r.t.dialogs.count(DialogKind::Folder), 1);
}

TEST(TonelloScan, FilesWithTooLongPathsAreReportedAtTheEnd) {
    ScanRig r;
    // Both paths exceed 255 bytes whatever the home is: the 200-letter folder, "/Pop/" and a file
    // part of at least 65 bytes already give 270.
    const std::string deep = r.music + "/Pop/" + std::string(200, 'o');
    writeFile(deep + "/" + std::string(60, 'l') + ".mp3");
    writeFile(deep + "/" + std::string(61, 'l') + ".mp3");
    r.t.dialogs.answerFolder(r.music);
    r.f().FileSearchItem.click();
    const DialogCall* msg = r.t.dialogs.last(DialogKind::Message);
    ASSERT_TRUE(msg);
    // Both skipped files are reported together in one message after the walk.
    EXPECT_EQ(msg->text, "2 Dateien übersprungen: Pfad zu lang (mehr als 255 Bytes)");
}

TEST(TonelloScan, AListThatCannotBeWrittenIsReportedInGerman) {
    ScanRig r;
    writeFile(r.music + "/Alt/Band_-_Alt.mp3");  // walked before "Pop" fails
    writeFile(r.music + "/Pop/Band_-_Lied.mp3");
    // A folder at the list file's path makes writing that list fail.
    fs::create_directories(r.data() + "/DateilistePop.dat");  // the name is taken by a folder
    // The count stays 7 after the failed scan, so the scan leaves the earlier count in place.
    r.f().Anzahl = 7;                                         // the count of the lists that stay
    r.t.dialogs.answerFolder(r.music);
    r.f().FileSearchItem.click();
    EXPECT_EQ(r.f().Anzahl, 7);
    const DialogCall* msg = r.t.dialogs.last(DialogKind::Message);
    ASSERT_TRUE(msg);
    EXPECT_NE(msg->text.find("kann nicht geschrieben werden"), std::string::npos) << msg->text;
    EXPECT_EQ(msg->icon, MsgIcon::Error);
}

}  // namespace
}  // namespace qb::tonello::testing
