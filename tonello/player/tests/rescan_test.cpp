// A rescan while titles play and wait in the playlist: the lists the decks,
// the play log and the preview read stay whole, every queued line keeps its
// title, the title playing is logged into its own record; a scan that finds
// nothing asks first; events run all through a scan, and a close ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/testing/wav_writer.h"
#include "platform/core/text.h"
#include "tonello/player/player_settings.h"
#include "tonello/library/list_file.h"
#include "tonello/library/list_file_names.h"
#include "tonello/library/tests/music_files.h"
#include "tonello/library/title_item.h"
#include "tonello/player/tests/tonello_harness.h"

namespace qb::tonello::testing {
namespace {

namespace fs = std::filesystem;

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using qb::testing::id3v1File;
using qb::testing::writeFile;

struct Rescan : ::testing::Test {
    Machine m;
    std::unique_ptr<Tonello> t;
    std::string music = m.home + "/Music";

    TMPlayForm& f() { return t->form(); }
    ListBox& pl() { return f().PlayListBox; }
    std::string data() { return f().DataFolder; }

    void SetUp() override {
        m.drives.set({m.home});
        fs::create_directories(music);
        t = std::make_unique<Tonello>(m);
        ASSERT_TRUE(t->program.start());
    }
    // A title of silence below the music folder.
    std::string song(const std::string& rel, double seconds) {
        const std::string path = music + "/" + rel;
        fs::create_directories(fs::path(path).parent_path());
        audiotest::Signal silence;
        silence.samples.assign(static_cast<std::size_t>(seconds * 44100) * 2, 0.0f);
        EXPECT_TRUE(audiotest::writeWav(path, silence));
        return path;
    }
    void scan(const std::string& folder) {
        t->dialogs.answerFolder(folder);
        f().FileSearchItem.click();
    }
    // Adds the title of the page on show whose line holds `text`.
    void add(const std::string& text) {
        const std::vector<std::string> items = f().DateiListBox.items().strings();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].find(text) != std::string::npos) {
                f().DateiListBox.selectItem(static_cast<int>(i));
                f().AddSpeedButton.click();
                return;
            }
        ADD_FAILURE() << text << " is not on the page";
    }
    // The record a line addresses in the lists of the page table now.
    std::optional<TitleRecord> recordOf(const std::string& line) {
        const auto at = titleItemAddress(line);
        if (!at || at->page < 0 || static_cast<std::size_t>(at->page) >= f().PageTable.size()) return std::nullopt;
        return readTitleRecord(data() + "/" + f().PageTable[static_cast<std::size_t>(at->page)], at->record);
    }
    // The record of a file in a list.
    std::optional<TitleRecord> recordOfFile(const std::string& list, const std::string& path) {
        std::vector<TitleRecord> all;
        if (!readAllTitleRecords(data() + "/" + listFileName(list), all)) return std::nullopt;
        for (const TitleRecord& r : all)
            if (r.Pfad == path) return r;
        return std::nullopt;
    }
    std::vector<std::string> logLines() { return text::splitLines(fileText(f().PlayLogFile)); }
    // The files of the data folder but the analysis' log, which the
    // background analysis writes whenever it has measured a title.
    std::vector<std::string> dataFiles() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(data()))
            if (e.path().filename() != "Analyse.txt") out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// What a line shows: columns 7..120.
std::string shown(const std::string& line) { return std::string(text::leftChars(line, 120)).substr(6); }

// The size of the library of the evening's case: QB_RESCAN_TITLES titles
// beside the four that play (2,000 by default; the full party library of
// 50,000 is a run by hand, see README).
int libraryTitles() {
    const char* v = std::getenv("QB_RESCAN_TITLES");
    return v && std::atoi(v) > 0 ? std::atoi(v) : 2000;
}

// Writes a start point into record k of a list from another process, as
// Tonello_Preview does; true when it was written.
bool markFromAnotherProcess(const std::string& list, std::uint64_t k) {
    const std::string cmd = std::string("'") + QB_RECORD_WRITER + "' '" + list + "' " + std::to_string(k) +
                            " intro 1 '" + list + "' >/dev/null";
    return std::system(cmd.c_str()) == 0;
}

// The whole evening's case in virtual time: while the scan walks a large
// library (about 12.5 s pass, with the events due), the title plays on, its
// ten-second step logs it, the preview process sets a mark; afterwards the
// queued lines show and play their own titles, although a new title and a
// new page moved every record and page number, and the cross-fade comes on
// time.
TEST_F(Rescan, WhileATitlePlaysAndThreeWaitNothingIsLostAndEveryLineKeepsItsTitle) {
    const std::string a = song("Pop/A_-_Eins.wav", 30), b = song("Pop/B_-_Zwei.wav", 30),
                      c = song("Pop/C_-_Drei.wav", 30), d = song("Pop/D_-_Vier.wav", 30);
    const int n = libraryTitles();
    for (int i = 0; i < n; ++i)
        writeFile(music + "/Genre" + std::to_string(i % 10) + "/Ordner" + std::to_string(i / 5000) + "/Band_-_Lied" +
                  std::to_string(i) + ".mp3");
    scan(music);
    ASSERT_EQ(f().Anzahl, n + 4);
    const auto popPage = std::find(f().PageTable.begin(), f().PageTable.end(), "DateilistePop.dat");
    ASSERT_NE(popPage, f().PageTable.end());
    f().CurrentPage = static_cast<int>(popPage - f().PageTable.begin());
    f().ShowPage();
    for (const char* name : {"A - Eins", "B - Zwei", "C - Drei", "D - Vier"}) add(name);
    f().PlayItem.click();
    const std::int64_t started = m.loop.monotonicMs();
    ASSERT_EQ(f().CurrentPfad, a);
    const std::vector<std::string> before = pl().items().strings();
    ASSERT_EQ(before.size(), 3u);
    m.loop.advance(1000);

    // The rescan finds a title that comes first in Pop and a page before Pop.
    writeFile(music + "/Pop/0_-_Neu.mp3");
    writeFile(music + "/Ambient/Ruhe_-_Sanft.mp3");
    const std::string oldPop = data() + "/DateilistePop.dat";
    // Every look at the scan's clock is 40 ms of scanning (so events run at
    // each); the virtual time moves so that the walk takes about 12.5 s.
    const double looks = 2.0 * (n + 6 + 10 + 10 * (n / 5000 + 1) + 2);
    std::int64_t clock = 0, calls = 0;
    bool marked = false, wholeDuringScan = true;
    f().ScanClock = [&] {
        ++calls;
        const auto due = started + 1000 + static_cast<std::int64_t>(12500.0 * static_cast<double>(calls) / looks);
        if (due > m.loop.monotonicMs()) m.loop.advance(due - m.loop.monotonicMs());
        // What the decks read meanwhile is the old list, whole.
        wholeDuringScan = wholeDuringScan && listFileRecordCount(oldPop) == 4u && pl().count() == 3;
        if (calls == static_cast<std::int64_t>(looks) / 2)  // the preview sets the start of C (record 2)
            marked = markFromAnotherProcess(oldPop, 2);
        return clock += 40;
    };
    scan(music);
    EXPECT_TRUE(marked);
    EXPECT_TRUE(wholeDuringScan);
    ASSERT_GT(m.loop.monotonicMs() - started, 11000) << "the ten-second step fell inside the scan";
    ASSERT_LT(m.loop.monotonicMs() - started, 24000) << "the cross-fade is still to come";
    EXPECT_EQ(f().Anzahl, n + 6);
    EXPECT_EQ(std::count(f().PageTable.begin(), f().PageTable.end(), "DateilisteAmbient.dat"), 1);

    // Every queued line is there, shows what it showed and names its title.
    ASSERT_EQ(pl().count(), 3);
    const std::string paths[] = {b, c, d};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shown(pl().items()[i]), shown(before[static_cast<std::size_t>(i)])) << i;
        EXPECT_NE(titleItemAddress(pl().items()[i]), titleItemAddress(before[static_cast<std::size_t>(i)])) << i;
        const auto r = recordOf(pl().items()[i]);
        ASSERT_TRUE(r) << i;
        EXPECT_EQ(r->Pfad, paths[i]) << i;
    }
    EXPECT_EQ(f().Prepared.item, pl().items()[0]);
    EXPECT_EQ(f().Prepared.record.Pfad, b);
    // The log step during the scan wrote its line and Gespielt, and both
    // Gespielt and the preview's mark are in the new list.
    const std::vector<std::string> log = logLines();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("-> A - Eins"), std::string::npos) << log[0];
    ASSERT_TRUE(recordOfFile("Pop", a));
    EXPECT_EQ(recordOfFile("Pop", a)->Gespielt, f().StartTime);
    EXPECT_EQ(recordOfFile("Pop", c)->Intro, 1);
    EXPECT_EQ(recordOf(f().CurrentItem)->Pfad, a);

    // The cross-fade comes on time (five seconds before A's end), with B.
    ASSERT_TRUE(m.loop.runUntil([&] { return f().CurrentPfad == b; }, 20000));
    EXPECT_NEAR(static_cast<double>(m.loop.monotonicMs() - started), 25000.0, 300.0);
    EXPECT_EQ(pl().count(), 2);
    EXPECT_EQ(recordOf(pl().items()[0])->Pfad, c);
    m.loop.advance(10500);
    ASSERT_EQ(logLines().size(), 2u);
    EXPECT_NE(logLines()[1].find("-> B - Zwei"), std::string::npos);
    EXPECT_GT(recordOfFile("Pop", b)->Gespielt, 0.0);
    EXPECT_EQ(t->dialogs.count(DialogKind::Message), 0);
}

// A queued line whose title is in no list after the rescan goes; it never
// plays another title.
TEST_F(Rescan, ALineWhoseTitleIsGoneLeavesThePlaylist) {
    song("Pop/A_-_Eins.wav", 5);
    const std::string b = song("Pop/B_-_Zwei.wav", 5), c = song("Pop/C_-_Drei.wav", 5);
    scan(music);
    for (const char* name : {"A - Eins", "B - Zwei", "C - Drei"}) add(name);
    fs::remove(music + "/Pop/A_-_Eins.wav");
    fs::remove(b);
    scan(music);
    ASSERT_EQ(pl().count(), 1);
    EXPECT_NE(shown(pl().items()[0]).find("C - Drei"), std::string::npos);
    EXPECT_EQ(recordOf(pl().items()[0])->Pfad, c);
    EXPECT_EQ(f().Prepared.record.Pfad, c);
}

// The ten-second step writes the record that holds the file loaded into the
// deck: when the list changed under the title, not the record at its old
// number (which now holds another title), but its own, found by its file.
TEST_F(Rescan, TheLogStepWritesTheRecordOfTheFileThatPlays) {
    const std::string a = song("Pop/A_-_Eins.wav", 30), b = song("Pop/B_-_Zwei.wav", 30);
    scan(music);
    add("A - Eins");
    f().PlayItem.click();
    ASSERT_EQ(f().CurrentPfad, a);
    // The list is written anew with B first (as another program might).
    const std::string pop = data() + "/DateilistePop.dat";
    std::vector<TitleRecord> records;
    ASSERT_TRUE(readAllTitleRecords(pop, records));
    ASSERT_EQ(records.size(), 2u);
    ASSERT_TRUE(createEmptyListFile(pop));
    ASSERT_TRUE(appendTitleRecord(pop, records[1]));
    ASSERT_TRUE(appendTitleRecord(pop, records[0]));
    m.loop.advance(10500);
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_NE(logLines()[0].find("-> A - Eins"), std::string::npos) << logLines()[0];
    EXPECT_EQ(readTitleRecord(pop, 1)->Gespielt, f().StartTime);
    EXPECT_EQ(readTitleRecord(pop, 0)->Gespielt, 0.0);
    EXPECT_EQ(readTitleRecord(pop, 0)->Pfad, b);
}

// A scan that finds no title where the lists held titles asks first; "Nein"
// keeps the lists, their marks, the count and the music folder.
TEST_F(Rescan, AScanThatFindsNothingAsksBeforeItReplacesTheLists) {
    const std::string a = song("Pop/A_-_Eins.wav", 5);
    scan(music);
    const std::string pop = data() + "/DateilistePop.dat";
    ASSERT_EQ(writeTitleRecordField(pop, 0, RecordField::Intro, std::int32_t{1500}), FieldWrite::Written);
    const std::vector<std::string> files = dataFiles();
    const std::string empty = m.home + "/Leer";
    fs::create_directories(empty);
    const std::string question = "Keine Titel gefunden. Die bisherigen Titellisten ersetzen?";

    t->dialogs.answerMessage(mrNo);
    scan(empty);
    const DialogCall* asked = t->dialogs.last(DialogKind::Message);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->text, question);
    EXPECT_EQ(asked->buttons, MsgButtons::YesNo);
    EXPECT_EQ(asked->defaultButton, mrNo) << "Return must not delete the lists";
    EXPECT_EQ(dataFiles(), files);
    EXPECT_EQ(readTitleRecord(pop, 0)->Intro, 1500);
    EXPECT_EQ(f().Anzahl, 1);
    EXPECT_EQ(f().MusicFolder, music);

    t->dialogs.answerMessage(mrYes);
    scan(empty);
    EXPECT_EQ(t->dialogs.count(DialogKind::Message), 2);
    EXPECT_EQ(dataFiles(), (std::vector<std::string>{"Dateiliste.dat"}));
    EXPECT_EQ(f().Anzahl, 0);
    EXPECT_EQ(f().MusicFolder, empty);

    // Nothing to lose: no question.
    scan(empty);
    EXPECT_EQ(t->dialogs.count(DialogKind::Message), 2);
    EXPECT_EQ(t->dialogs.unscripted(), 0);
}

// The desktop session ends while the question is open: the settings then
// written keep the music folder of the lists in place, not the folder that
// found nothing.
TEST_F(Rescan, ASessionEndingUnderTheEmptyScanQuestionKeepsTheMusicFolder) {
    song("Pop/A_-_Eins.wav", 5);
    scan(music);
    const std::vector<std::string> files = dataFiles();
    const std::string empty = m.home + "/Leer";
    fs::create_directories(empty);
    std::string storedWhileAsked;
    t->dialogs.answerMessage([&] {
        f().sessionEnd();
        if (const auto stored = m.settings.readKey(kSettingsKey); stored && stored->count("Musikordner"))
            storedWhileAsked = stored->at("Musikordner").str;
        return mrNo;
    });
    scan(empty);
    EXPECT_EQ(t->dialogs.count(DialogKind::Message), 1);
    EXPECT_EQ(storedWhileAsked, music);
    const auto stored = m.settings.readKey(kSettingsKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->at("Musikordner").str, music);
    EXPECT_EQ(f().MusicFolder, music);
    EXPECT_EQ(dataFiles(), files);
}

// One folder of many MP3s read by their tags: events posted while the scan
// works are handled within 50 ms of scanning (the clock here counts 5 ms
// per look; the scan looks after every file).
// A top-level folder behind a link to a stick that was pulled keeps its page
// and its marks (one line in the status bar says so); a folder that is gone
// for good loses its page only after a question.
TEST_F(Rescan, AnUnreadableFolderKeepsItsPageAndAGoneOneAsksFirst) {
    const std::string stick = m.home + "/Stick";
    fs::create_directories(stick + "/Pop");
    audiotest::Signal silence;
    silence.samples.assign(44100 * 2, 0.0f);
    ASSERT_TRUE(audiotest::writeWav(stick + "/Pop/A_-_Eins.wav", silence));
    fs::create_directory_symlink(stick + "/Pop", music + "/Pop");
    song("Rock/B_-_Zwei.wav", 1);
    song("Jazz/C_-_Drei.wav", 1);
    scan(music);
    const std::string pop = data() + "/DateilistePop.dat";
    ASSERT_EQ(writeTitleRecordField(pop, 0, RecordField::Intro, std::int32_t{1500}), FieldWrite::Written);
    ASSERT_EQ(f().Anzahl, 3);

    fs::rename(stick, m.home + "/Weg");  // the stick is pulled
    fs::remove_all(music + "/Jazz");      // Jazz is gone for good
    song("Rock/D_-_Vier.wav", 1);
    t->dialogs.answerMessage(mrNo);
    scan(music);
    const DialogCall* asked = t->dialogs.last(DialogKind::Message);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->text, "Ordner nicht mehr gefunden: Jazz. Ihre Titellisten löschen?");
    EXPECT_EQ(asked->buttons, MsgButtons::YesNo);
    EXPECT_EQ(readTitleRecord(pop, 0)->Intro, 1500) << "Pop's page and marks stay";
    EXPECT_TRUE(fs::exists(data() + "/DateilisteJazz.dat")) << "\"Nein\" keeps Jazz";
    EXPECT_EQ(listFileRecordCount(data() + "/DateilisteRock.dat").value_or(0), 2u);
    EXPECT_EQ(f().Anzahl, 4);
    EXPECT_EQ(f().StatusBar1.panelText(0), "4 Titel gefunden; nicht lesbar, Liste unverändert: Pop");

    t->dialogs.answerMessage(mrYes);
    scan(music);
    EXPECT_FALSE(fs::exists(data() + "/DateilisteJazz.dat"));
    EXPECT_EQ(readTitleRecord(pop, 0)->Intro, 1500);
    EXPECT_EQ(f().Anzahl, 3);
}

TEST_F(Rescan, EventsRunAtLeastEveryFiftyMillisecondsInsideOneHugeFolder) {
    for (int i = 0; i < 300; ++i)
        writeFile(music + "/Pop/T" + std::to_string(1000 + i) + ".mp3", id3v1File("Band", "Lied " + std::to_string(i)));
    f().Suchmethode = true;
    std::int64_t clock = 0, postedAt = -1, longest = 0;
    int handled = 0;
    f().ScanClock = [&] {
        clock += 5;
        if (postedAt < 0) {
            postedAt = clock;
            m.loop.post([&] {
                longest = std::max(longest, clock - postedAt);
                postedAt = -1;
                ++handled;
            });
        }
        return clock;
    };
    scan(music);
    EXPECT_EQ(f().Anzahl, 300);
    EXPECT_GE(handled, 20);
    EXPECT_LE(longest, 50);
}

// A close during a scan ends the scan first: the old lists and the count
// stay (also in the stored settings), nothing of the new lists is left, and
// the close question follows.
TEST_F(Rescan, ClosingDuringAScanEndsItCleanlyFirst) {
    for (int i = 0; i < 30; ++i) writeFile(music + "/Pop/Band_-_Lied" + std::to_string(10 + i) + ".mp3");
    scan(music);
    ASSERT_EQ(f().Anzahl, 30);
    for (int i = 0; i < 30; ++i) writeFile(music + "/Rock/Band_-_Neu" + std::to_string(10 + i) + ".mp3");
    const std::vector<std::string> files = dataFiles();
    std::int64_t clock = 0;
    bool asked = false;
    f().ScanClock = [&] {
        clock += 20;
        if (clock == 400 && !asked) {
            asked = true;
            m.loop.post([&] { EXPECT_TRUE(!t->closeAnswering(mrYes)) << "the close waits for the scan"; });
        }
        return clock;
    };
    scan(music);
    ASSERT_TRUE(asked);
    m.loop.advance(10);
    EXPECT_TRUE(m.loop.quitRequested());
    EXPECT_EQ(t->dialogs.count(DialogKind::Modal), 1);
    EXPECT_EQ(f().Anzahl, 30);
    const auto stored = m.settings.readKey(kSettingsKey);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->count("Anzahl"), 1u);
    EXPECT_EQ(stored->at("Anzahl").dword, 30u);
    EXPECT_EQ(dataFiles(), files);
    EXPECT_EQ(listFileRecordCount(data() + "/DateilistePop.dat"), 30u);
}

}  // namespace
}  // namespace qb::tonello::testing
