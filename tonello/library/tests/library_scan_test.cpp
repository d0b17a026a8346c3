#include "tonello/library/library_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system/fixed_drives.h"
#include "platform/testing/temp_home.h"
#include "tonello/library/list_file.h"
#include "tonello/library/list_file_names.h"
#include "tonello/library/tests/music_files.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

using qb::testing::id3v1File;
using qb::testing::writeFile;

// A music tree on two drives and a data folder, all in temporary folders.
struct Library : ::testing::Test {
    std::string base = qb::testing::makeTempDir("scan");
    std::string driveC = base + "/c";
    std::string driveE = base + "/e";
    std::string root = driveC + "/Musik";
    std::string data = base + "/data";
    FixedDrives drives{{driveC, driveE}};
    std::vector<std::string> folders;

    Library() {
        fs::create_directories(data);
        fs::create_directories(root);
    }

    ScanResult scan(bool id3 = false) {
        folders.clear();
        return scanLibrary({data, root, id3}, drives,
                           [this](const std::string& f, std::uint64_t) { folders.push_back(f); });
    }
    std::vector<TitleRecord> list(const std::string& name) const {
        std::vector<TitleRecord> out;
        EXPECT_TRUE(readAllTitleRecords(data + "/" + listFileName(name), out)) << name;
        return out;
    }
    std::vector<std::string> dataFiles() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(data)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Marks a title of a list file as the play log and the preview would.
    void mark(const std::string& listName, const std::string& titel, double played, int intro, int outro) {
        const std::string p = data + "/" + listFileName(listName);
        const std::vector<TitleRecord> records = list(listName);
        for (std::size_t k = 0; k < records.size(); ++k) {
            if (records[k].Titel != titel) continue;
            ASSERT_TRUE(rewriteTitleRecord(p, k, [&](TitleRecord& r) {
                r.Gespielt = played;
                r.Intro = intro;
                r.Outro = outro;
            }));
        }
    }
    static const TitleRecord* find(const std::vector<TitleRecord>& records, const std::string& titel) {
        for (const TitleRecord& r : records)
            if (r.Titel == titel) return &r;
        return nullptr;
    }
};

TEST_F(Library, TwoDrivesFillOneListPerTopLevelFolderAndTheRootHasItsOwn) {
    writeFile(root + "/Schlager/01_Anna_-_Eins.mp3");
    writeFile(driveE + "/Musik/Schlager/Bernd_-_Zwei.mp3");
    writeFile(root + "/Lose_-_Datei.mp3");
    writeFile(root + "/Rock/Hard/Band_-_Laut.wav");
    const ScanResult r = scan();
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.titles, 4u);

    const auto schlager = list("Schlager");
    ASSERT_EQ(schlager.size(), 2u);  // drive c first, then e (mount point order)
    EXPECT_EQ(schlager[0].Interpret, "Anna");
    EXPECT_EQ(schlager[0].Titel, "Eins");
    EXPECT_EQ(schlager[0].Pfad, root + "/Schlager/01_Anna_-_Eins.mp3");
    EXPECT_EQ(schlager[0].Genre, "");
    EXPECT_EQ(schlager[0].Liste, "Schlage");
    EXPECT_EQ(schlager[1].Pfad, driveE + "/Musik/Schlager/Bernd_-_Zwei.mp3");

    const auto top = list("");  // "Dateiliste.dat"
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].Interpret, "Lose");
    EXPECT_EQ(top[0].Genre, "");
    EXPECT_EQ(top[0].Liste, "");
    EXPECT_EQ(list("Rock").at(0).Genre, "Hard");
    EXPECT_EQ(dataFiles(),
              (std::vector<std::string>{"Dateiliste.dat", "DateilisteRock.dat", "DateilisteSchlager.dat"}));
}

TEST_F(Library, GenreRules) {
    struct Case {
        const char* folder;
        const char* genre;
    } cases[] = {
        {"Pop", ""},
        {"Pop/_Charts", " Charts"},
        {"Pop/Pop_80ger/_Charts", "Pop 80ger  Char"},
        {"Pop/A/B/C", "C"},
        {"Pop/Bravo_Hits/Vol_1", "Bravo Hits Vol "},
        {"Viva/A/B", "A B"},
        {"Pop/Sehr_langer_Ordnername_hier", "Sehr langer Ord"},
        {"Pop/Grüße_aus_Köln_am_Rhein", "Grüße aus Kö"},  // 15 bytes at most,
    };
    for (const Case& c : cases) writeFile(root + "/" + c.folder + "/A_-_T.mp3");
    ASSERT_TRUE(scan().ok);
    std::vector<TitleRecord> all = list("Pop");
    for (const TitleRecord& r : list("Viva")) all.push_back(r);
    for (const Case& c : cases) {
        bool seen = false;
        for (const TitleRecord& r : all)
            if (r.Pfad == root + "/" + c.folder + "/A_-_T.mp3") {
                EXPECT_EQ(r.Genre, c.genre) << c.folder;
                seen = true;
            }
        EXPECT_TRUE(seen) << c.folder;
    }
}

TEST(ScanNames, FromFileNames) {
    struct Case {
        const char* file;
        const char* interpret;
        const char* titel;
    } cases[] = {
        {"01_Some_Band_-_Some_Song.mp3", "Some Band", "Some Song"},
        {"Band-Song.mp3", "Band", "Song"},
        {"Band -Song.mp3", "Band", "Song"},
        {"Band- Song.mp3", "Band", "Song"},
        {"Song.mp3", "X", "Song"},
        {"-Song.mp3", "X", "Song"},
        {"The_Band_-_Song.mp3", "Band", "Song"},
        {"die Ärzte - Lied.mp3", "Ärzte", "Lied"},
        {"1_Band_-_Song.mp3", "1 Band", "Song"},
        {"A-B - C.mp3", "A-B", "C"},
        {"Ein_sehr_sehr_langer_Interpret_mit_Namen_-_Ein_ebenso_langer_Titel_hier.mp3",
         "Ein sehr sehr langer Interpret ", "Ein ebenso langer Titel hier"},
        // 31 bytes would end inside "ö": the cut keeps whole characters.
        {"Sänger_-_aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaö.mp3", "Sänger", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
    };
    for (const Case& c : cases) {
        const ScanNames n = scanNamesFromFile(c.file);
        EXPECT_EQ(n.Interpret, c.interpret) << c.file;
        EXPECT_EQ(n.Titel, c.titel) << c.file;
    }
}

TEST(ScanNames, NameBytesThatAreNotUtf8GetADisplayText) {
    EXPECT_EQ(displayTextOfName("Gr\xfc\xdf"
                                "e"),
              "Grüße");
    EXPECT_EQ(displayTextOfName("a\x81"
                                "b"),
              "a?b");
    EXPECT_EQ(displayTextOfName("ok ü"), "ok ü");
}

TEST_F(Library, OnlyMusicFilesOutsideDotFoldersAndNamesThatAreNotUtf8StillPlay) {
    writeFile(root + "/Pop/song.Mp3");
    writeFile(root + "/Pop/film.mp4");
    writeFile(root + "/Pop/notiz.txt");
    writeFile(root + "/Pop/.versteckt/Geheim_-_Lied.mp3");
    writeFile(root + "/.cache/x.mp3");
    const std::string latin1 = root + "/Pop/M\xfcller_-_Lied.mp3";
    writeFile(latin1);
    fs::create_directories(root + "/Pop/ordner.mp3");  // a folder named like a file
    ASSERT_TRUE(scan().ok);
    const auto pop = list("Pop");
    ASSERT_EQ(pop.size(), 2u);
    EXPECT_EQ(pop[0].Interpret, "Müller");
    EXPECT_EQ(pop[0].Pfad, latin1);  // the bytes of the name, so the file opens
    EXPECT_TRUE(fs::exists(pop[0].Pfad));
    EXPECT_EQ(pop[1].Titel, "song");
    EXPECT_FALSE(fs::exists(data + "/" + listFileName(".cache")));
}

TEST_F(Library, CarryOverByEqualArtistAndTitleWithinTheSameTopLevelFolder) {
    writeFile(root + "/Pop/A/Band_-_Bleibt.mp3");
    writeFile(root + "/Pop/Band_-_Wandert.mp3");
    writeFile(root + "/Pop/Band_-_Umbenannt.mp3");
    writeFile(root + "/Pop/Band_-_Fort.mp3");
    ASSERT_TRUE(scan().ok);
    mark("Pop", "Bleibt", 46000.5, 1200, 200000);
    mark("Pop", "Wandert", 46001.5, 10, 20);
    mark("Pop", "Umbenannt", 46002.5, 30, 40);
    mark("Pop", "Fort", 46003.5, 50, 60);

    fs::remove(root + "/Pop/Band_-_Wandert.mp3");
    writeFile(driveE + "/Musik/Pop/B/Band_-_Wandert.mp3");  // another drive, another sub-folder
    fs::rename(root + "/Pop/Band_-_Umbenannt.mp3", root + "/Pop/Band_-_umbenannt.mp3");  // case changes
    fs::create_directories(root + "/Rock");
    fs::rename(root + "/Pop/Band_-_Fort.mp3", root + "/Rock/Band_-_Fort.mp3");  // another list
    writeFile(root + "/Pop/Band_-_Neu.mp3");
    ASSERT_TRUE(scan().ok);

    const auto pop = list("Pop");
    const TitleRecord* kept = find(pop, "Bleibt");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Gespielt, 46000.5);
    EXPECT_EQ(kept->Intro, 1200);
    EXPECT_EQ(kept->Outro, 200000);
    ASSERT_TRUE(find(pop, "Wandert"));
    EXPECT_EQ(find(pop, "Wandert")->Gespielt, 46001.5);
    for (const char* lost : {"umbenannt", "Neu"}) {
        ASSERT_TRUE(find(pop, lost)) << lost;
        EXPECT_EQ(find(pop, lost)->Gespielt, 0.0) << lost;
        EXPECT_EQ(find(pop, lost)->Intro, 0) << lost;
    }
    EXPECT_EQ(list("Rock").at(0).Gespielt, 0.0);
    for (const std::string& f : dataFiles()) EXPECT_EQ(f.find(".~dat"), std::string::npos) << f;
}

TEST_F(Library, FirstEqualOldRecordWins) {
    // An old list that holds the same names twice gives the first one's marks.
    const std::string old = data + "/" + listFileName("Pop");
    ASSERT_TRUE(createEmptyListFile(old));
    for (int k = 0; k < 2; ++k) {
        TitleRecord r;
        r.Interpret = "Band";
        r.Titel = "Lied";
        r.Intro = 100 + k;
        ASSERT_TRUE(appendTitleRecord(old, r));
    }
    writeFile(root + "/Pop/Band_-_Lied.mp3");
    writeFile(root + "/Pop/x/Band_-_Lied.mp3");
    ASSERT_TRUE(scan().ok);
    const auto pop = list("Pop");
    ASSERT_EQ(pop.size(), 2u);
    EXPECT_EQ(pop[0].Intro, 100);
    EXPECT_EQ(pop[1].Intro, 100);
}

TEST_F(Library, Id3MethodTakesArtistAndTitleFromTheTag) {
    writeFile(root + "/Pop/01_Datei_-_Name.mp3", id3v1File("The Tag Band", "Tag_Titel"));
    writeFile(root + "/Pop/Ohne_-_Tag.mp3", std::string(200, '\0'));
    ASSERT_TRUE(scan(true).ok);
    const auto pop = list("Pop");
    ASSERT_EQ(pop.size(), 2u);
    EXPECT_EQ(pop[0].Interpret, "Tag Band");  // the tag's names go through the same rules
    EXPECT_EQ(pop[0].Titel, "Tag Titel");
    EXPECT_EQ(pop[1].Interpret, "Ohne");  // no tag: the names ReadId3 takes from the file name
    EXPECT_EQ(pop[1].Titel, "Tag");
}

// The tags of a folder are read by two threads in runs that end at each
// subfolder; the records still come in the walk's order, each with its own
// file's tag, past hidden folders, other files and a dangling link.
TEST_F(Library, Id3MethodGivesEachFileItsOwnTagInTheWalksOrder) {
    std::vector<std::pair<std::string, std::string>> expected;  // Interpret, Titel
    const auto tagged = [&](const std::string& folder, const std::string& n) {
        writeFile(root + "/Pop/" + folder + n + ".mp3", id3v1File("Band " + n, "Lied " + n));
        expected.emplace_back("Band " + n, "Lied " + n);
    };
    writeFile(root + "/Pop/.versteckt/Nicht_-_Hier.mp3", id3v1File("Nicht", "Hier"));
    for (int k = 0; k < 40; ++k) tagged("", "a" + std::to_string(100 + k));
    writeFile(root + "/Pop/b_-_ohne_Tag.mp3", std::string(300, '\0'));
    expected.emplace_back("b", "ohne Tag");
    for (int k = 0; k < 25; ++k) tagged("m/", "m" + std::to_string(100 + k));
    for (int k = 0; k < 60; ++k) tagged("", "p" + std::to_string(100 + k));
    writeFile(root + "/Pop/p150.txt", "keine Musik");                      // between p150 and p151
    fs::create_symlink(root + "/fehlt.mp3", root + "/Pop/p120_-_weg.mp3");  // between p120 and p121
    for (int round = 0; round < 2; ++round) {  // the second round carries over
        const ScanResult r = scan(true);
        ASSERT_TRUE(r.ok) << r.error;
        const std::vector<TitleRecord> pop = list("Pop");
        ASSERT_EQ(pop.size(), expected.size());
        for (std::size_t k = 0; k < pop.size(); ++k) {
            EXPECT_EQ(pop[k].Interpret, expected[k].first) << k;
            EXPECT_EQ(pop[k].Titel, expected[k].second) << k;
        }
    }
}

TEST_F(Library, SymbolicLinkLoopsAreWalkedOnce) {
    writeFile(root + "/Pop/A/Band_-_Lied.mp3");
    fs::create_directory_symlink(root, root + "/Pop/A/zurueck");     // leads back up to the root
    fs::create_directory_symlink(root + "/Pop/A", root + "/Pop/B");  // a folder walked already
    fs::create_symlink(root + "/Pop/A/Band_-_Lied.mp3", root + "/Pop/Verweis_-_Lied.mp3");
    const ScanResult r = scan();
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(list("Pop").size(), 2u);  // the file and the link to a file
    EXPECT_EQ(r.titles, 2u);
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(std::adjacent_find(folders.begin(), folders.end()), folders.end());
}

TEST_F(Library, PathsLongerThanThePathFieldAreSkippedAndCounted) {
    const std::string deep = root + "/Pop/" + std::string(255 - root.size() - 25, 'o');
    writeFile(deep + "/Band_-_Kurz.mp3");                          // fits: 255 bytes or less
    writeFile(deep + "/Band_-_" + std::string(60, 'l') + ".mp3");  // does not fit
    ASSERT_LE((deep + "/Band_-_Kurz.mp3").size(), 255u);
    const ScanResult r = scan();
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.titles, 1u);
    EXPECT_EQ(r.skippedLongPath, 1u);
    EXPECT_EQ(list("Pop").at(0).Titel, "Kurz");
}

// A scan of an earlier version that crashed left the good old lists as
// ".~dat", a half-written ".dat" of the page it was on, and nothing of a
// page it never reached.
TEST_F(Library, AfterACrashedScanEveryOldMarkSurvives) {
    writeFile(root + "/Pop/Band_-_Eins.mp3");
    writeFile(root + "/Pop/Band_-_Zwei.mp3");
    writeFile(root + "/Rock/Band_-_Drei.mp3");
    ASSERT_TRUE(scan().ok);
    mark("Pop", "Eins", 46010.25, 1, 2);
    mark("Pop", "Zwei", 46011.25, 3, 4);
    mark("Rock", "Drei", 46012.25, 5, 6);
    // The crash: both lists moved aside, Pop rewritten only in part.
    fs::rename(data + "/DateilistePop.dat", data + "/DateilistePop.~dat");
    fs::rename(data + "/DateilisteRock.dat", data + "/DateilisteRock.~dat");
    ASSERT_TRUE(createEmptyListFile(data + "/DateilistePop.dat"));
    TitleRecord partial;
    partial.Interpret = "Band";
    partial.Titel = "Eins";
    ASSERT_TRUE(appendTitleRecord(data + "/DateilistePop.dat", partial));

    ASSERT_TRUE(scan().ok);
    const auto pop = list("Pop");
    ASSERT_EQ(pop.size(), 2u);
    EXPECT_EQ(find(pop, "Eins")->Gespielt, 46010.25);
    EXPECT_EQ(find(pop, "Zwei")->Intro, 3);
    EXPECT_EQ(list("Rock").at(0).Outro, 6);
    EXPECT_EQ(dataFiles(), (std::vector<std::string>{"Dateiliste.dat", "DateilistePop.dat", "DateilisteRock.dat"}));
}

TEST_F(Library, AListThatCannotBeWrittenStopsTheScanAndKeepsTheOldLists) {
    writeFile(root + "/Pop/Band_-_Eins.mp3");
    writeFile(root + "/Rock/Band_-_Zwei.mp3");
    ASSERT_TRUE(scan().ok);
    mark("Pop", "Eins", 46020.5, 7, 8);
    mark("Rock", "Zwei", 46021.5, 9, 10);
    const std::vector<std::string> before = dataFiles();
    writeFile(root + "/Schlager/Neu_-_Lied.mp3");

    // While the scan is in "Rock", its new list cannot be made.
    ScanResult r = scanLibrary({data, root, false}, drives, [&](const std::string& f, std::uint64_t) {
        if (f == root + "/Rock") fs::create_directory(data + "/DateilisteRock.~neu");
    });
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("DateilisteRock.dat"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("abgebrochen"), std::string::npos) << r.error;
    // Every old list is as it was; nothing new is left.
    EXPECT_EQ(list("Pop").at(0).Gespielt, 46020.5);
    EXPECT_EQ(list("Rock").at(0).Outro, 10);
    fs::remove(data + "/DateilisteRock.~neu");
    EXPECT_EQ(dataFiles(), before);

    ASSERT_TRUE(scan().ok);
    EXPECT_EQ(list("Pop").at(0).Intro, 7);
    EXPECT_EQ(list("Rock").at(0).Outro, 10);
    EXPECT_EQ(list("Schlager").size(), 1u);
    EXPECT_EQ(dataFiles(), (std::vector<std::string>{"Dateiliste.dat", "DateilistePop.dat", "DateilisteRock.dat",
                                                     "DateilisteSchlager.dat"}));
}

// While the scan walks, the lists the players read stay the old, whole ones,
// and marks written into them meanwhile (also into a list the scan has read
// already) are carried into the new lists.
TEST_F(Library, WhileTheScanWalksTheOldListsStayWholeAndTakeMarks) {
    for (int i = 0; i < 30; ++i) writeFile(root + "/Pop/Band_-_Lied" + std::to_string(100 + i) + ".mp3");
    writeFile(root + "/Rock/Band_-_Laut.mp3");
    ASSERT_TRUE(scan().ok);
    const std::string pop = data + "/" + listFileName("Pop");
    const std::string rock = data + "/" + listFileName("Rock");
    const std::vector<TitleRecord> oldPop = list("Pop");
    // A new title that sorts first moves every record of Pop by one.
    writeFile(root + "/Pop/Band_-_Aaa.mp3");
    std::size_t files = 0;
    bool checked = false;
    ScanProgress progress;
    progress.folder = [&](const std::string& f, std::uint64_t) {
        if (f != root + "/Rock") return;
        // Pop is walked; its old list is still whole and in place.
        std::vector<TitleRecord> now;
        ASSERT_TRUE(readAllTitleRecords(pop, now));
        ASSERT_EQ(now.size(), oldPop.size());
        EXPECT_EQ(now[5].Pfad, oldPop[5].Pfad);
        // The preview marks record 5, the play log record 7; Rock not read yet.
        EXPECT_EQ(writeTitleRecordField(pop, 5, RecordField::Intro, std::int32_t{5500}, oldPop[5].Pfad),
                  FieldWrite::Written);
        EXPECT_EQ(writeTitleRecordField(pop, 7, RecordField::Gespielt, 46100.5, oldPop[7].Pfad), FieldWrite::Written);
        EXPECT_EQ(writeTitleRecordField(rock, 0, RecordField::Outro, std::int32_t{99000}), FieldWrite::Written);
        checked = true;
    };
    progress.keepGoing = [&] {
        ++files;
        return true;
    };
    LibraryScan s({data, root, false}, drives);
    const ScanResult walked = s.walk(progress);
    ASSERT_TRUE(walked.ok);
    ASSERT_TRUE(checked);
    EXPECT_EQ(files, 32u + 3u);  // after every file and every folder
    EXPECT_EQ(s.oldTitles(), 31u);
    EXPECT_EQ(list("Pop").size(), 30u);  // not swapped in yet
    ASSERT_TRUE(s.commit().ok);

    const auto newPop = list("Pop");
    ASSERT_EQ(newPop.size(), 31u);
    EXPECT_EQ(newPop[0].Titel, "Aaa");
    EXPECT_EQ(find(newPop, oldPop[5].Titel)->Intro, 5500);
    EXPECT_EQ(find(newPop, oldPop[7].Titel)->Gespielt, 46100.5);
    EXPECT_EQ(list("Rock").at(0).Outro, 99000);
    EXPECT_EQ(dataFiles(), (std::vector<std::string>{"Dateiliste.dat", "DateilistePop.dat", "DateilisteRock.dat"}));
}

// A cancelled walk, a discarded scan and one cut off by a crash (its new
// lists left behind) all leave the old lists as they were.
TEST_F(Library, ACancelledDiscardedOrCutOffScanLeavesTheOldLists) {
    writeFile(root + "/Pop/Band_-_Eins.mp3");
    writeFile(root + "/Rock/Band_-_Zwei.mp3");
    ASSERT_TRUE(scan().ok);
    mark("Pop", "Eins", 46030.5, 11, 12);
    fs::remove_all(root + "/Rock");
    writeFile(root + "/Neu/Band_-_Drei.mp3");
    const std::vector<std::string> before = dataFiles();

    ScanProgress stop;
    stop.keepGoing = [] { return false; };
    const ScanResult cancelled = scanLibrary({data, root, false}, drives, stop);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(dataFiles(), before);
    {
        LibraryScan s({data, root, false}, drives);
        ASSERT_TRUE(s.walk().ok);
        s.discard();
    }
    EXPECT_EQ(dataFiles(), before);
    {
        LibraryScan s({data, root, false}, drives);
        ASSERT_TRUE(s.walk().ok);
    }  // neither committed nor discarded
    EXPECT_EQ(dataFiles(), before);
    EXPECT_EQ(list("Pop").at(0).Intro, 11);
    // A crash while the new lists were written leaves them beside the old.
    writeFile(data + "/DateilistePop.~neu", std::string(100, 'x'));
    writeFile(data + "/DateilisteNeu.~neu", std::string(384, 'x'));
    ASSERT_TRUE(scan().ok);
    EXPECT_EQ(list("Pop").at(0).Intro, 11);
    EXPECT_EQ(list("Neu").size(), 1u);
    EXPECT_EQ(dataFiles(), (std::vector<std::string>{"Dateiliste.dat", "DateilisteNeu.dat", "DateilistePop.dat"}));
}

TEST_F(Library, ProgressNamesEveryFolderOnce) {
    writeFile(root + "/Pop/A/x.mp3");
    writeFile(driveE + "/Musik/Pop/y.mp3");
    ASSERT_TRUE(scan().ok);
    EXPECT_EQ(folders, (std::vector<std::string>{root, root + "/Pop", root + "/Pop/A", driveE + "/Musik",
                                                 driveE + "/Musik/Pop"}));
}

// A top-level folder that is there but cannot be read now (a link to a
// stick that is not plugged in; a stick pulled while its folder is walked)
// keeps its page and every mark; the other pages are new.
TEST_F(Library, AFolderThatCannotBeReadKeepsItsListAndMarks) {
    struct Case {
        const char* name;
        bool dangling;  // else the walk fails part-way, in Pop/Sub
    };
    for (const Case c : {Case{"dangling link", true}, Case{"walk fails part-way", false}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        fs::remove_all(data);
        fs::create_directories(data);
        const std::string stick = base + "/stick";
        fs::remove_all(stick);
        writeFile(stick + "/Pop/Band_-_Eins.mp3");
        writeFile(stick + "/Pop/Sub/Band_-_Zwei.mp3");
        writeFile(root + "/Rock/Band_-_Drei.mp3");
        fs::create_directory_symlink(stick + "/Pop", root + "/Pop");
        ASSERT_TRUE(scan().ok);
        ASSERT_EQ(list("Pop").size(), 2u);
        mark("Pop", "Eins", 46030.5, 11, 12);
        mark("Pop", "Zwei", 46031.5, 13, 14);
        writeFile(root + "/Rock/Band_-_Vier.mp3");

        LibraryScan scan({data, root, false}, drives);
        ScanProgress progress;
        if (c.dangling) fs::rename(stick, base + "/stick-weg");
        else progress.folder = [&](const std::string& f, std::uint64_t) {
            if (f == root + "/Pop/Sub") fs::rename(stick, base + "/stick-weg");  // pulled while walked
        };
        const ScanResult walked = scan.walk(progress);
        ASSERT_TRUE(walked.ok);
        EXPECT_TRUE(scan.goneLists().empty()) << "a folder that cannot be read is not gone";
        const ScanResult r = scan.commit();
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.keptLists, (std::vector<std::string>{"Pop"}));
        EXPECT_EQ(r.titles + r.keptTitles, 4u) << "Pop's two kept, Rock's two new";
        const auto pop = list("Pop");
        ASSERT_EQ(pop.size(), 2u);
        EXPECT_EQ(find(pop, "Eins")->Gespielt, 46030.5);
        EXPECT_EQ(find(pop, "Zwei")->Intro, 13);
        EXPECT_EQ(find(pop, "Zwei")->Outro, 14);
        EXPECT_EQ(list("Rock").size(), 2u);
        EXPECT_EQ(dataFiles(), (std::vector<std::string>{"Dateiliste.dat", "DateilistePop.dat", "DateilisteRock.dat"}));
        fs::rename(base + "/stick-weg", stick);
    }
}

// A top-level folder that is no longer there at all: its list goes only
// when the caller agrees.
TEST_F(Library, AFolderThatIsGoneLosesItsListOnlyWhenAgreed) {
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree ? "agreed" : "refused");
        fs::remove_all(root);
        fs::remove_all(data);
        fs::create_directories(data);
        writeFile(root + "/Pop/Band_-_Eins.mp3");
        writeFile(root + "/Rock/Band_-_Drei.mp3");
        ASSERT_TRUE(scan().ok);
        mark("Pop", "Eins", 46040.5, 1, 2);
        fs::remove_all(root + "/Pop");
        LibraryScan scan({data, root, false}, drives);
        ASSERT_TRUE(scan.walk().ok);
        EXPECT_EQ(scan.goneLists(), (std::vector<std::string>{"Pop"}));
        const ScanResult r = scan.commit(agree);
        ASSERT_TRUE(r.ok);
        EXPECT_TRUE(r.keptLists.empty());
        EXPECT_EQ(fs::exists(data + "/DateilistePop.dat"), !agree);
        if (!agree) {
            EXPECT_EQ(list("Pop").at(0).Gespielt, 46040.5);
        }
        EXPECT_EQ(r.keptTitles, agree ? 0u : 1u);
    }
}

#ifdef QB_SCAN_RUNNER
// A scan killed at each of its renames (the swap journal's, then one per
// list; strace ends the process there), then the start-up step: every list
// is whole and either all old or all new, marks included; nothing is left.
TEST_F(Library, ACrashAtAnyRenameOfTheSwapLeavesAllListsOldOrAllNew) {
    if (std::system("strace -qq -o /dev/null true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace (and the right to trace) is needed to end a scan at a rename";
    const auto build = [&] {
        fs::remove_all(root);
        fs::remove_all(data);
        fs::create_directories(data);
        writeFile(root + "/Band_-_Wurzel.mp3");
        const auto title = [&](const std::string& g, const char* n) {
            std::string p = root;
            p.append("/").append(g).append("/Band_-_").append(g).append(n).append(".mp3");
            writeFile(p);
        };
        for (const char* g : {"Pop", "Rock", "Jazz"}) title(g, "1");
        ASSERT_TRUE(scan().ok);
        for (const char* g : {"Pop", "Rock", "Jazz"}) mark(g, std::string(g) + "1", 46050.5, 21, 22);
        // The second scan: one more title per folder, Jazz gone, Soul new.
        for (const char* g : {"Pop", "Rock", "Soul"}) title(g, "2");
        writeFile(root + "/Band_-_Wurzel2.mp3");
        fs::remove_all(root + "/Jazz");
    };
    const std::vector<std::string> oldFiles{"Dateiliste.dat", "DateilisteJazz.dat", "DateilistePop.dat",
                                            "DateilisteRock.dat"};
    const std::vector<std::string> newFiles{"Dateiliste.dat", "DateilistePop.dat", "DateilisteRock.dat",
                                            "DateilisteSoul.dat"};
    // Renames: the journal, then the four new lists. The sixth never comes.
    // Each is followed by the start-up step, and a swap cut off half-way
    // (rename 3) also by a scan with no start between.
    struct Case {
        int at;
        bool scanAfter;
    };
    for (const Case c : {Case{1, false}, Case{2, false}, Case{3, false}, Case{4, false}, Case{5, false},
                         Case{6, false}, Case{3, true}}) {
        const int at = c.at;
        SCOPED_TRACE("killed at rename " + std::to_string(at) + (c.scanAfter ? ", then a scan" : ""));
        build();
        // Leak checking needs ptrace itself, which strace holds: off for the
        // runner in the sanitizer build.
        std::string cmd = "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "
                          "strace -f -qq -o /dev/null -e trace=rename,renameat,renameat2 "
                          "-e inject=rename,renameat,renameat2:signal=KILL:when=";
        cmd += std::to_string(at);
        cmd += " " QB_SCAN_RUNNER;
        for (const std::string& arg : {data, root, driveC, driveE}) {
            cmd += " '";
            cmd += arg;
            cmd += "'";
        }
        cmd += " 2>/dev/null";
        const int rc = std::system(cmd.c_str());
        if (at <= 5) EXPECT_NE(rc, 0) << "the scan was killed";
        else EXPECT_EQ(rc, 0);

        if (c.scanAfter) {
            // The scan finishes the swap first, then walks the same tree.
            const ScanResult r = scan();
            ASSERT_TRUE(r.ok) << r.error;
            EXPECT_EQ(r.titles, 7u);
            EXPECT_EQ(dataFiles(), newFiles);
            EXPECT_EQ(find(list("Pop"), "Pop1")->Gespielt, 46050.5);
            EXPECT_EQ(find(list("Rock"), "Rock1")->Intro, 21);
            continue;
        }
        const ListSwapRecovery rec = finishListSwap(data);
        const bool begun = at >= 2;  // the journal was in place
        EXPECT_EQ(rec.finished, begun && at <= 5);
        EXPECT_EQ(dataFiles(), begun ? newFiles : oldFiles);
        EXPECT_EQ(rec.titles, begun ? 7u : 4u);
        EXPECT_EQ(list("Pop").size(), begun ? 2u : 1u);
        EXPECT_EQ(list("Rock").size(), begun ? 2u : 1u);
        EXPECT_EQ(list("").size(), begun ? 2u : 1u);
        EXPECT_EQ(find(list("Pop"), "Pop1")->Gespielt, 46050.5);
        EXPECT_EQ(find(list("Rock"), "Rock1")->Intro, 21);
        if (!begun) {
            EXPECT_EQ(find(list("Jazz"), "Jazz1")->Outro, 22);
        }
    }
}
#endif

}  // namespace
}  // namespace qb
