// The playlist with virtual time: adding, moving by buttons, jog and drag,
// ListBusy against the monitor, the colours, the playlist files, the random
// title, the play log with Gespielt, and reset and restore of start times.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/audio/testing/wav_writer.h"
#include "platform/core/datetime.h"
#include "platform/core/text.h"
#include "tonello/library/list_file.h"
#include "tonello/library/list_file_names.h"
#include "tonello/library/title_item.h"
#include "tonello/player/tests/selection_fixture.h"

namespace qb::tonello::testing {
namespace {

namespace fs = std::filesystem;

// The encoded value counts days, which is why later tests add seconds as fractions such as 0.4 /
// 86400 and compare with a tolerance of 1.0 / 86400; the millisecond field is always 0 here.
double at(int y, int mo, int d, int h, int mi, int s) { return encodeDateTime(CivilTime{y, mo, d, h, mi, s, 0}); }

// Reads in binary so the "\r\n" line ends stay in the text for exact comparisons; a file that
// cannot be opened reads as an empty string.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The Tonello is held by pointer so that start() can build it only after the list files exist, and
// so that a test can reset it and start again on the same Machine.
struct PlaylistTest : ::testing::Test {
    Machine m;
    std::unique_ptr<Tonello> t;
    TMPlayForm& f() { return t->form(); }
    ListBox& pl() { return f().PlayListBox; }

    // A title's sound file: silence of the given length (the player goes by
    // positions here, not by what is heard).
    std::string song(const std::string& name, double seconds = 12) {
        // Each title gets its own file under the machine's home, named after artist and title by
        // title(), so two titles never share a path.
        const std::string path = m.home + "/" + name + ".wav";
        audiotest::Signal silence;
        // The sample count is seconds * 44100 times 2: 12 s gives 1,058,400 zero samples.
        silence.samples.assign(static_cast<std::size_t>(seconds * 44100) * 2, 0.0f);
        EXPECT_TRUE(audiotest::writeWav(path, silence));
        return path;
    }
    // played is passed on as the title's start moment; 0 leaves it unplayed, while a value from
    // at() makes the title list show its time, as in "19:00 ".
    Title title(const std::string& artist, const std::string& name, double seconds = 12, double played = 0) {
        return Title(artist, name, "Pop", song(artist + "_" + name, seconds), played);
    }
    // "Oldies" is page 0, "Pop" page 1, the page shown at start.
    void start(const std::vector<Title>& pop, const std::vector<Title>& oldies = {}) {
        // Oldies always gets at least one title, so the page exists and Pop stays page 1.
        writeList(m, "Oldies", oldies.empty() ? std::vector<Title>{title("Elvis", "Hound Dog")} : oldies);
        writeList(m, "Pop", pop);
        t = std::make_unique<Tonello>(m);
        ASSERT_TRUE(t->program.start());
        // The tests index DateiListBox as the Pop titles, so the shown page must be Pop.
        ASSERT_EQ(f().CurrentPage, 1);
    }
    // One-letter artists A to E, so order() spells the playlist as a word such as "ABCDE".
    void fivePop() { start({title("A", "1"), title("B", "2"), title("C", "3"), title("D", "4"), title("E", "5")}); }
    // Adds entry i of the title list through the "+" button.
    void add(int i) {
        // The "+" button adds the selected entry, so the selection must come first.
        f().DateiListBox.selectItem(i);
        f().AddSpeedButton.click();
    }
    // The artists of the playlist lines ("A" for "A - 1 / Pop").
    std::string order() {
        std::string s;
        for (const std::string& line : pl().items().strings())
            s += isDownloadItem(line) ? std::string("DL") : std::string(text::leftChars(line, 7).substr(6));
        return s;
    }
    // The vertical middle of a row in client coordinates: with topIndex 0 and itemHeight 16, row 2
    // gives 2 * 16 + 8 = 40.
    int rowY(int row) { return (row - pl().topIndex()) * pl().itemHeight() + pl().itemHeight() / 2; }
    std::string listFile(const std::string& name) { return dataFolder(m) + "/" + listFileName(name); }
    // Dereferences without a check: the record must exist in that list file.
    TitleRecord record(const std::string& name, std::uint64_t k) { return *readTitleRecord(listFile(name), k); }
    std::vector<std::string> logLines() { return text::splitLines(fileText(f().PlayLogFile)); }
};

// Four ways of adding the same entry (menu, button, popup, double click) must leave a single line
// and no dialog.
TEST_F(PlaylistTest, AGenrePageTitleComesOnceEveryWayItIsAdded) {
    fivePop();
    f().DateiListBox.selectItem(2);
    f().AddItem.click();
    f().AddSpeedButton.click();
    f().AddPuItem.click();
    f().DateiListBox.dblClick();
    ASSERT_EQ(pl().count(), 1) << "the same title is refused without a word";
    // The playlist line is the title-list entry without its path part.
    EXPECT_EQ(pl().items()[0], std::string(titleItemWithoutPath(f().DateiListBox.items()[2])));
    EXPECT_EQ(text::charCount(pl().items()[0]), 130u) << "the playlist keeps columns 1..130";
    EXPECT_EQ(pl().itemIndex(), 0);
    EXPECT_TRUE(f().CrossBottomArmed);
    // Adding to an empty playlist prepares the new first line at once and arms the bottom
    // cross-fade.
    EXPECT_EQ(f().Prepared.item, pl().items()[0]) << "the first line is prepared";
    EXPECT_EQ(f().MpmLabel.caption(), "Pre");
    f().DateiListBox.selectItem(4);
    f().DateiListBox.dblClick();
    // A different title is still accepted; "C" was the duplicate, "E" is new.
    EXPECT_EQ(order(), "CE");
    EXPECT_EQ(t->dialogs.unscripted(), 0);
}

// Download titles bypass the duplicate check and the play log.
TEST_F(PlaylistTest, ADownloadTitleAddedTwiceGivesTwoLinesAndIsNeverLogged) {
    fs::create_directories(m.home + "/Downloads");
    fs::copy_file(song("neu", 20), m.home + "/Downloads/neu.wav");
    fivePop();
    while (f().AuswahlGroupBox.caption() != "Download") f().NachSeiteItem.click();
    ASSERT_EQ(f().DateiListBox.count(), 1);
    add(0);
    add(0);
    ASSERT_EQ(pl().count(), 2);
    // Download lines hold "DL", four blanks and the full path.
    EXPECT_EQ(pl().items()[0], "DL    " + m.home + "/Downloads/neu.wav");
    EXPECT_EQ(pl().items()[1], pl().items()[0]);
    f().PlayItem.click();
    EXPECT_EQ(f().CurrentItem, "DL    " + m.home + "/Downloads/neu.wav");
    // 10.5 s is past the ten-second point at which a genre title would be logged.
    m.loop.advance(10500);
    f().StopItem.click();
    EXPECT_TRUE(logLines().empty()) << "download titles are neither logged nor marked";
}

// The playlist background signals how many titles are left: none red, one yellow, two or three
// lime, four or more the title list's own colour and font colour.
TEST_F(PlaylistTest, ColoursFollowTheNumberOfLinesAndTheLastStartTurnsItRed) {
    fivePop();
    EXPECT_EQ(pl().color(), clRed) << "empty from the start";
    const Color listColour = f().DateiListBox.color();
    const struct {
        int lines;
        Color background;
    } steps[] = {{1, clYellow}, {2, clLime}, {3, clLime}, {4, listColour}};
    for (const auto& s : steps) {
        add(s.lines - 1);
        ASSERT_EQ(pl().count(), s.lines);
        EXPECT_EQ(pl().color(), s.background) << s.lines << " lines";
        EXPECT_EQ(pl().font().color, s.lines < 4 ? clBlack : f().DateiListBox.font().color);
    }
    // Playing takes the lines from the top: 3, 2, 1 (yellow), then none.
    const Color after[] = {clLime, clLime, clYellow, clRed};
    for (const Color c : after) {
        f().StopItem.click();
        f().PlayItem.click();
        EXPECT_EQ(pl().color(), c) << pl().count() << " lines left";
    }
}

// Each case starts from a fresh playlist ABC via FileNewItem, selects a line, acts, and checks
// order, selection and that the first line is still the prepared one.
TEST_F(PlaylistTest, MovesByButtonsMenuDoubleClickAndJog) {
    fivePop();
    struct Case {
        const char* what;
        int selected;
        std::function<void()> act;
        const char* order;
        int index;
    };
    // Moves past either end are no-ops; jog +5 from the first line stops at the last (BCA, index
    // 2); without a selection, -2 moved the last line to the top; after Delete nothing is selected
    // (-1).
    const Case cases[] = {
        {"Top on the first line", 0, [&] { f().TopSpeedButton.click(); }, "ABC", 0},
        {"Up on the first line", 0, [&] { f().MoveUpItem.click(); }, "ABC", 0},
        {"Down on the last line", 2, [&] { f().DownSpeedButton.click(); }, "ABC", 2},
        {"Top", 2, [&] { f().MoveTopItem.click(); }, "CAB", 0},
        {"Play in the popup", 1, [&] { f().PlayPuItem.click(); }, "BAC", 0},
        {"Up", 2, [&] { f().UpSpeedButton.click(); }, "ACB", 1},
        {"Down", 0, [&] { f().MoveDownItem.click(); }, "BAC", 1},
        {"double click", 2, [&] { pl().dblClick(); }, "CAB", 2},
        {"jog +5", 0, [&] { f().MovePlaylistItem(5); }, "BCA", 2},
        {"jog -1", 2, [&] { f().MovePlaylistItem(-1); }, "ACB", 1},
        {"jog without a selection", -1, [&] { f().MovePlaylistItem(-2); }, "CAB", 0},
        {"Delete", 1, [&] { f().DelPuItem.click(); }, "AC", -1},
    };
    // ListBusy must be false after every kind of move, or the monitor would stay blocked.
    for (const Case& c : cases) {
        f().FileNewItem.click();
        for (int i = 0; i < 3; ++i) add(i);
        pl().setItemIndex(c.selected);
        c.act();
        EXPECT_EQ(order(), c.order) << c.what;
        EXPECT_EQ(pl().itemIndex(), c.index) << c.what;
        EXPECT_EQ(f().Prepared.item, pl().items()[0]) << c.what << ": the first line is the prepared one";
        EXPECT_FALSE(f().ListBusy) << c.what;
    }
}

// A drag from line "from" to line "to" moves that line there, e.g. 1 -> 3 turns ABCDE into ACDBE;
// from == to changes nothing.
TEST_F(PlaylistTest, ADragEndsWithTheLineAtItsTargetSelected) {
    fivePop();
    struct Case {
        int from, to;
        const char* order;
    };
    const Case cases[] = {{1, 3, "ACDBE"}, {3, 1, "ADBCE"}, {4, 0, "EABCD"}, {2, 2, "ABCDE"}};
    for (const Case& c : cases) {
        f().FileNewItem.click();
        for (int i = 0; i < 5; ++i) add(i);
        // The press selects the line; the drag passes over the lines between.
        pl().selectItem(c.from);
        // The press alone sets ListBusy, before any drag starts.
        pl().mouseDown(MouseButton::Left, {}, 10, rowY(c.from));
        EXPECT_TRUE(f().ListBusy);
        pl().startDrag();
        // Every row between source and target is crossed, as a real mouse would.
        for (int row = c.from; row != c.to; row += c.to > c.from ? 1 : -1)
            EXPECT_TRUE(pl().dragOver(&pl(), 10, rowY(row)));
        // Drops from the title list are refused; only lines of the playlist itself are accepted.
        EXPECT_FALSE(pl().dragOver(&f().DateiListBox, 10, rowY(c.to))) << "only lines of the playlist itself";
        ASSERT_TRUE(pl().dragOver(&pl(), 10, rowY(c.to)));
        pl().dragDrop(&pl(), 10, rowY(c.to));
        pl().endDrag(&pl(), 10, rowY(c.to));
        EXPECT_EQ(order(), c.order) << c.from << " -> " << c.to;
        EXPECT_EQ(pl().itemIndex(), c.to);
        EXPECT_EQ(f().Prepared.item, pl().items()[0]);
        EXPECT_FALSE(f().ListBusy);
    }
}

// The right press moves the selection to row 2, so the popup's Delete removes C and not A.
TEST_F(PlaylistTest, TheRightButtonSelectsTheLineUnderTheMouse) {
    fivePop();
    for (int i = 0; i < 3; ++i) add(i);
    pl().setItemIndex(0);
    pl().mouseDown(MouseButton::Right, {}, 10, rowY(2));
    EXPECT_EQ(pl().itemIndex(), 2);
    pl().mouseUp(MouseButton::Right, {}, 10, rowY(2));
    f().DelPuItem.click();
    EXPECT_EQ(order(), "AB");
}

// Titles of 20 s each, so the transitions land at known virtual times.
TEST_F(PlaylistTest, TheMonitorWaitsWhileTheMouseIsDownOnThePlaylist) {
    start({title("A", "lang", 20), title("B", "kurz", 20), title("C", "dazu", 20)});
    add(0);
    add(1);
    add(2);
    f().PlayItem.click();
    ASSERT_EQ(f().CurrentDeck, 1);
    m.loop.advance(1000);
    // Holding the left button on the playlist keeps it busy; the monitor must not start the next
    // title meanwhile.
    pl().mouseDown(MouseButton::Left, {}, 10, rowY(0));
    // Prepared by the log step at 10 s, the next title would start five
    // seconds before the end, at 15 s.
    m.loop.advance(16000);
    EXPECT_EQ(f().CurrentDeck, 1) << "nothing starts from a list being rearranged";
    // "A" left the list when it started; "B" is still waiting because nothing may start.
    EXPECT_EQ(order(), "BC");
    pl().mouseUp(MouseButton::Left, {}, 10, rowY(0));
    m.loop.advance(400);
    // Within 400 ms of the release the held-back start happens and B leaves the list.
    EXPECT_EQ(f().CurrentDeck, 2);
    EXPECT_EQ(order(), "C");
    // The same while a drag runs (the third title is prepared ten seconds
    // after the second started, and would start at 32.2 s).
    pl().mouseDown(MouseButton::Left, {}, 10, rowY(0));
    pl().startDrag();  // the button's release ends the drag, not the press
    m.loop.advance(17000);
    EXPECT_EQ(f().CurrentDeck, 2);
    // A drag ended over no target also releases the list.
    pl().endDrag(nullptr, 0, 0);
    m.loop.advance(400);
    EXPECT_EQ(f().CurrentDeck, 3);
}

// Every Pop title was played at 19:00, an hour before start-up, so no title is fresh; Zufall must
// still put one title in.
TEST_F(PlaylistTest, ARandomPickOnAPagePlayedThroughStillAddsATitle) {
    const double recently = at(2026, 12, 11, 19, 0, 0);  // an hour before start-up
    start({title("A", "1", 20, recently), title("B", "2", 20, recently), title("C", "3", 20, recently)});
    for (const std::string& item : f().DateiListBox.items().strings()) ASSERT_EQ(item.substr(0, 6), "19:00 ");
    f().ZufallCheckBox.click();
    ASSERT_EQ(pl().count(), 1);
    EXPECT_EQ(pl().color(), clYellow);
    EXPECT_EQ(f().Prepared.item, pl().items()[0]);
    // Switching Zufall off and on again adds nothing, because the playlist is no longer empty.
    f().ZufallCheckBox.click();
    f().ZufallCheckBox.click();
    EXPECT_EQ(pl().count(), 1) << "only an empty playlist gets a random title";
}

// Both runs use a fresh Machine with the same clock, so only the generator's own seeding can make
// the sequences differ.
TEST(PlaylistRandom, TwoRunsStartedAtTheSameMomentPickInTheirOwnOrder) {
    // Same clock, same start: the random titles must still differ.
    std::vector<std::vector<unsigned>> orders;
    for (int run = 0; run < 2; ++run) {
        Machine m;
        Tonello t(m);
        ASSERT_TRUE(t.program.start());
        std::vector<unsigned> order;
        // Eight values make an accidental equal sequence unlikely.
        for (int i = 0; i < 8; ++i) order.push_back(static_cast<unsigned>(t.form().Random()));
        orders.push_back(order);
    }
    EXPECT_NE(orders[0], orders[1]);
}

// With Zufall on, the log line carries "R" after the time where a normal start has a blank
// (compare " -> " in the stop test).
TEST_F(PlaylistTest, TheLogLineAndGespieltOfATitleStartedWithZufall) {
    start({title("Artist", "Title", 40), title("Other", "Song", 40)});
    add(0);
    const std::string started = pl().items()[0];
    f().ZufallCheckBox.setChecked(true);
    ASSERT_EQ(pl().count(), 1);
    // The operator's scroll and selection on the title list, to be checked after the list is
    // refreshed.
    f().DateiListBox.setTopIndex(1);
    f().DateiListBox.setItemIndex(1);
    // 0.4 s after 21:05:09: the logged time is 21:05:09 and not 21:05:10.
    m.loop.setNow(at(2026, 12, 11, 21, 5, 9) + 0.4 / 86400);
    f().PlayItem.click();
    ASSERT_EQ(f().CurrentItem, started);
    // At 9.9 s nothing is logged and Gespielt is still 0; at 10.1 s both are written.
    m.loop.advance(9900);
    EXPECT_TRUE(logLines().empty()) << "logged after ten seconds";
    EXPECT_EQ(record("Pop", 0).Gespielt, 0);
    m.loop.advance(200);
    EXPECT_EQ(logLines(), (std::vector<std::string>{"21:05:09R-> Artist - Title"}));
    EXPECT_EQ(fileText(f().PlayLogFile), "21:05:09R-> Artist - Title\r\n");
    // Gespielt is the moment the title started, not when it was logged.
    EXPECT_EQ(record("Pop", 0).Gespielt, f().StartTime) << "the start moment";
    EXPECT_EQ(record("Pop", 0).Intro, 0);
    // The title list shows the time and stays where the operator was.
    EXPECT_EQ(f().DateiListBox.items()[0].substr(0, 6), "21:05 ");
    EXPECT_EQ(f().DateiListBox.topIndex(), 1);
    EXPECT_EQ(f().DateiListBox.itemIndex(), 1);
    // "Zufall" found the playlist empty: a random title is next.
    EXPECT_EQ(pl().count(), 1);
    EXPECT_EQ(f().Prepared.item, pl().items()[0]);
    EXPECT_FALSE(f().PostTimer.enabled());
}

// Both passes run on the same Machine: the player is destroyed and its Documents folder removed,
// then a new one starts.
TEST_F(PlaylistTest, ATitleStoppedOrClosedBeforeTenSecondsIsLoggedAtOnce) {
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "close" : "stop");
        t.reset();
        fs::remove_all(m.home + "/Documents");
        start({title("Kurz", "Gestoppt", 30)});
        add(0);
        f().PlayItem.click();
        // Stopped at 3 s, well before the ten-second log point.
        m.loop.advance(3000);
        const std::vector<std::string> before = logLines();
        // Answering No to the close question must keep the program open (close returns false), yet
        // the title is still logged.
        if (close) ASSERT_TRUE(t->closeAnswering(mrNo) == false);
        else f().StopItem.click();
        ASSERT_EQ(logLines().size(), before.size() + 1);
        // The text after the eight-character time; the blank before "->" marks a start without
        // Zufall.
        EXPECT_EQ(logLines().back().substr(8), " -> Kurz - Gestoppt");
        EXPECT_EQ(record("Pop", 0).Gespielt, f().StartTime);
        // Past the ten-second point, so a second log line would show up here.
        m.loop.advance(12000);
        EXPECT_EQ(logLines().size(), before.size() + 1) << "once only";
    }
}

// C was last played on an earlier day and is not in this evening's log.
TEST_F(PlaylistTest, WiederherstellenBringsBackTheTimesOfTheRunsLog) {
    const double earlier = at(2026, 12, 1, 21, 0, 0);
    start({title("A", "1", 30), title("B", "2", 30), title("C", "3", 30, earlier)});
    // Two titles play this evening, one of them after midnight.
    add(0);
    f().PlayItem.click();
    // 11 s: past the ten-second log point, so Gespielt is set before Stop.
    m.loop.advance(11000);
    const double first = record("Pop", 0).Gespielt;
    f().StopItem.click();
    // Half past midnight; the log file still bears the evening's date, 2026-12-11.
    m.loop.setNow(at(2026, 12, 12, 0, 30, 0));
    add(1);
    f().PlayItem.click();
    m.loop.advance(11000);
    f().StopItem.click();
    const double second = record("Pop", 1).Gespielt;
    ASSERT_EQ(logLines().size(), 2u);
    EXPECT_EQ(logLines()[1].substr(0, 8), "00:30:00");
    EXPECT_EQ(f().PlayLogFile, f().PlaylistFolder + "/Playlog_20261211.log");

    // Reset clears every Gespielt and the time column of the title list.
    f().ResetItem.click();
    EXPECT_FALSE(f().ListBusy);
    for (std::uint64_t k = 0; k < 3; ++k) EXPECT_EQ(record("Pop", k).Gespielt, 0) << k;
    for (const std::string& item : f().DateiListBox.items().strings()) EXPECT_EQ(item.substr(0, 6), "      ");

    // Restore reads the times back from this run's log; "00:30:00" has only a time, so it is put
    // on the morning after the log's date, 12 December.
    f().UndoresetItem.click();
    EXPECT_FALSE(f().ListBusy);
    EXPECT_NEAR(record("Pop", 0).Gespielt, first, 1.0 / 86400);
    // After midnight: the morning after the log's date, as it was played.
    EXPECT_NEAR(record("Pop", 1).Gespielt, second, 1.0 / 86400);
    EXPECT_NEAR(record("Pop", 1).Gespielt, at(2026, 12, 12, 0, 30, 0), 1.0 / 86400);
    EXPECT_EQ(record("Pop", 2).Gespielt, 0) << "played on an earlier day only";
    // Entry 1 (B) shows its restored time again in the title list.
    EXPECT_EQ(f().DateiListBox.items()[1].substr(0, 6), "00:30 ");
}

// With the run's log removed there are no times to restore.
TEST_F(PlaylistTest, WithoutAPlayLogWiederherstellenOnlyRefillsTheList) {
    start({title("A", "1")});
    fs::remove(f().PlayLogFile);
    f().UndoresetItem.click();
    EXPECT_FALSE(f().ListBusy);
    EXPECT_EQ(f().DateiListBox.count(), 1);
    EXPECT_EQ(record("Pop", 0).Gespielt, 0);
}

// The Downloads page comes right after Pop, so one NachSeite step reaches it.
TEST_F(PlaylistTest, SavingWritesThePlaylistAndTheTitleListAndOpeningGivesTheSameLines) {
    fs::create_directories(m.home + "/Downloads");
    fs::copy_file(song("dl", 5), m.home + "/Downloads/dl.wav");
    fivePop();
    add(3);
    add(1);
    f().NachSeiteItem.click();
    ASSERT_EQ(f().AuswahlGroupBox.caption(), "Download");
    ASSERT_EQ(f().DateiListBox.count(), 1);
    add(0);
    const std::vector<std::string> lines = pl().items().strings();
    const std::vector<std::string> titleList = f().DateiListBox.items().strings();

    const std::string folder = m.home + "/Abende";
    fs::create_directories(folder);
    // The answer has no extension; the dialog's default "txt" yields "Samstag.txt".
    t->dialogs.answerSave(folder + "/Samstag");
    f().SpeichernToolButton.click();
    const DialogCall* save = t->dialogs.last(DialogKind::SaveFile);
    ASSERT_TRUE(save);
    EXPECT_EQ(save->file.filter, "Playlist(*.txt)|*.txt");
    EXPECT_EQ(save->file.defaultExt, "txt");
    EXPECT_TRUE(save->file.overwritePrompt);
    EXPECT_EQ(save->file.initialDir, f().PlaylistFolder);
    // The suggested name is "Playlist.txt" in the playlist folder.
    EXPECT_EQ(save->file.fileName, f().PlaylistFolder + "/Playlist.txt");
    std::string expect;
    for (const std::string& l : lines) expect += l + "\r\n";
    // Each line is written as it stands, ended by "\r\n", including the download line.
    EXPECT_EQ(fileText(folder + "/Samstag.txt"), expect);
    std::string expectTitles;
    for (const std::string& l : titleList) expectTitles += l + "\r\n";
    // The title list is written beside the playlist as "Titelliste.txt".
    EXPECT_EQ(fileText(folder + "/Titelliste.txt"), expectTitles) << "the title list as it stands, with paths";

    f().FileNewItem.click();
    EXPECT_EQ(pl().count(), 0);
    EXPECT_EQ(pl().color(), clRed);
    t->dialogs.answerOpen(folder + "/Samstag.txt");
    f().FileOpenItem.click();
    const DialogCall* open = t->dialogs.last(DialogKind::OpenFile);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->file.filter, "Playlist(*.txt)|*.txt");
    EXPECT_EQ(open->file.initialDir, f().PlaylistFolder);
    EXPECT_EQ(pl().items().strings(), lines);
    // Three lines read back give lime and prepare the first line again.
    EXPECT_EQ(pl().color(), clLime);
    EXPECT_EQ(f().Prepared.item, lines[0]);
    EXPECT_EQ(f().PlaylistOpenDialog.fileName, folder + "/Samstag.txt") << "kept as the \"Playlist\" setting";

    // Cancelled dialogs change nothing.
    f().OeffnenToolButton.click();
    f().FileSaveItem.click();
    EXPECT_EQ(pl().items().strings(), lines);
    EXPECT_EQ(t->dialogs.unscripted(), 2);
}

// Lines above the first real title are dropped on opening; the others are kept until they reach
// the top.
TEST_F(PlaylistTest, LinesThatAreNoTitlesAreReadAndDroppedWhenTheyReachTheTop) {
    fivePop();
    add(0);
    add(1);
    const std::string a = pl().items()[0], b = pl().items()[1];
    const std::string file = m.home + "/fremd.txt";
    ASSERT_TRUE(text::writeCrLfLines(
        file, {"Kommentar", "", "DL", "DL    " + m.home + "/weg.mp3", a, std::string(130, 'x'), std::string(200, '9'),
               "\xFF\xFE\xC3", b, std::string(text::leftChars(a, 120)) + "      7799"}));
    t->dialogs.answerOpen(file);
    f().FileOpenItem.click();
    EXPECT_EQ(pl().items().strings(),
              (std::vector<std::string>{a, std::string(130, 'x'), std::string(200, '9'), "\xFF\xFE\xC3", b,
                                        std::string(text::leftChars(a, 120)) + "      7799"}))
        << "the lines above the first title went";
    // The line after the top line is no title, so the list shows red as it would for a vanished
    // title.
    EXPECT_EQ(pl().color(), clRed) << "as for a vanished title";
    EXPECT_EQ(f().Prepared.item, a);
    f().PlayItem.click();
    EXPECT_EQ(f().CurrentItem, a);
    // The next title is prepared at once: the foreign lines before it go.
    EXPECT_EQ(f().Prepared.item, b);
    EXPECT_EQ(pl().count(), 2);
    // Play again: the player stops and starts it.
    f().PlayItem.click();
    m.loop.advance(11000);
    EXPECT_EQ(f().CurrentItem, b);
    // The last line names page 7799; with no list file for that page it is dropped and the list
    // ends empty.
    EXPECT_EQ(pl().count(), 0) << "a page number without a list file names no title";
    EXPECT_EQ(t->dialogs.unscripted(), 0) << "no error boxes";
}

// The title list is written beside every playlist as "Titelliste.txt": a
// playlist of that name (in any case) is refused, and nothing is written.
TEST_F(PlaylistTest, APlaylistIsNotSavedUnderTheTitleListsName) {
    // Checked for both spellings, since the name is compared without regard to case.
    fivePop();
    add(1);
    const std::string folder = m.home + "/Abende";
    fs::create_directories(folder);
    for (const char* name : {"Titelliste.txt", "TITELLISTE.TXT"}) {
        t->dialogs.answerSave(folder + "/" + name);
        f().FileSaveItem.click();
        const DialogCall* msg = t->dialogs.last(DialogKind::Message);
        ASSERT_TRUE(msg) << name;
        EXPECT_NE(msg->text.find("Titelliste vorbehalten"), std::string::npos) << msg->text;
        // The refused save writes neither the playlist nor the title list.
        EXPECT_TRUE(fs::is_empty(folder)) << name;
    }
    // One message per refused name and no other message.
    EXPECT_EQ(t->dialogs.count(DialogKind::Message), 2);
    EXPECT_EQ(pl().count(), 1);
}

// An editor may save a playlist with a UTF-8 byte-order mark: the first line
// is still the first title.
TEST_F(PlaylistTest, AByteOrderMarkDoesNotCostTheFirstLine) {
    fivePop();
    add(0);
    add(1);
    const std::vector<std::string> lines = pl().items().strings();
    const std::string file = m.home + "/editor.txt";
    // The mark is written before the first line only, with "\r\n" line ends as the player writes
    // them.
    std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBF" << lines[0] << "\r\n" << lines[1] << "\r\n";
    f().FileNewItem.click();
    t->dialogs.answerOpen(file);
    f().FileOpenItem.click();
    // Opening gives back exactly the two lines; the mark does not turn the first line into a
    // non-title that would be dropped.
    EXPECT_EQ(pl().items().strings(), lines);
    EXPECT_EQ(f().Prepared.item, lines[0]);
}

}  // namespace
}  // namespace qb::tonello::testing
