// Singalo on a slow or hanging share: each folder is listed once, a start
// reads no folder (the entries carry their companions), and a listing that
// does not come back keeps no handler waiting; what arrives later is shown,
// what a newer read replaced is dropped.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "singalo/tests/singalo_rig.h"

namespace qb::singalo::testing {
namespace {

using namespace std::chrono_literals;

// The file system's listing, counted per folder; folders named in `gates`
// wait until their gate opens.
struct CountingShare {
    std::mutex mutex;
    std::map<std::string, int> reads;                       // guarded by mutex
    std::map<std::string, std::shared_future<void>> gates;  // guarded by mutex
    ListFolder service() {
        return [this](const std::string& folder, std::vector<FolderEntry>& out, FolderId* self) {
            std::shared_future<void> gate;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                ++reads[folder];
                if (const auto g = gates.find(folder); g != gates.end()) gate = g->second;
            }
            if (gate.valid()) gate.wait_for(20s);
            return listFolder(folder, out, self);
        };
    }
    void hold(const std::string& folder, std::shared_future<void> gate) {
        const std::lock_guard<std::mutex> lock(mutex);
        gates[folder] = std::move(gate);
    }
    int readsOf(const std::string& folder) {
        const std::lock_guard<std::mutex> lock(mutex);
        return reads[folder];
    }
    int total() {
        const std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const auto& [folder, count] : reads) n += count;
        return n;
    }
};

TEST(SingaloSlowShare, EachEntryKnowsItsCompanionsFromTheOneListing) {
    SingaloRig rig;
    rig.file("Lied.mp3");
    rig.file("LIED.txt");
    rig.file("Lied.Lrc");  // ".lrc" comes before ".txt"
    rig.file("Lied.jpg");  // a song with lyrics shows no picture
    rig.file("Nur Text.mp3");
    rig.file("nur text.TXT");
    rig.file("Bild.wav");
    rig.file("Bild.JPG");
    rig.file("Bild.bmp");  // ".bmp" comes before ".jpg"
    rig.file("Nackt.mp3");
    rig.file("Film.mp4", 60000);
    rig.file("film.txt");
    rig.file("Film.lrc");  // no lyrics for a video
    rig.file("Stumm.avi", 60000);
    rig.file("Alleine.txt");
    CountingShare share;
    rig.listFolder = share.service();
    rig.useFolder(1);
    rig.start();
    const std::string m = rig.media + "/";
    EXPECT_EQ(share.readsOf(m), 2);  // the walk and the read of the first folder, nothing more

    const struct {
        const char* title;
        std::string lyrics, picture, marks;
    } cases[] = {
        {"Lied", m + "Lied.Lrc", "", ""},
        {"Nur Text", m + "nur text.TXT", "", ""},
        {"Bild", "", m + "Bild.bmp", ""},
        {"Nackt", "", "", ""},
        {"Film", "", "", m + "film.txt"},
        {"Stumm", "", "", ""},
        {"Alleine", "", "", ""},
    };
    for (const auto& c : cases) {
        const auto& titles = rig.form().Titles;
        const auto it = std::find_if(titles.begin(), titles.end(), [&](const TitleEntry& e) { return e.title == c.title; });
        ASSERT_NE(it, titles.end()) << c.title;
        EXPECT_EQ(it->lyrics, c.lyrics) << c.title;
        EXPECT_EQ(it->picture, c.picture) << c.title;
        EXPECT_EQ(it->marks, c.marks) << c.title;
    }

    // Starting a song with lyrics, a song with a picture and a video with
    // marks lists no folder again.
    const int before = share.total();
    TWplForm& f = rig.form();
    ASSERT_TRUE(rig.select("Lied"));
    f.PlayBitBtn.click();
    EXPECT_EQ(f.LyricsFile, m + "Lied.Lrc");
    ASSERT_TRUE(rig.select("Bild"));
    f.PlayBitBtn.click();
    EXPECT_EQ(f.StillPicture, m + "Bild.bmp");
    ASSERT_TRUE(rig.select("Film"));
    f.PlayBitBtn.click();
    EXPECT_EQ(f.VideoMarksFile, m + "film.txt");
    EXPECT_EQ(share.total(), before);

    // Lyrics timed and saved by the editor since the listing: the ".lrc"
    // beside the ".txt" is the one loaded.
    std::ofstream(m + "nur text.lrc") << "[00:01.00]Eins\n";
    ASSERT_TRUE(rig.select("Nur Text"));
    f.PlayBitBtn.click();
    EXPECT_EQ(f.LyricsFile, m + "nur text.lrc");
    EXPECT_EQ(share.total(), before);
}

TEST(SingaloSlowShare, AHangingWalkKeepsNothingWaitingAndShowsWhenItArrives) {
    SingaloRig rig;
    rig.file("Lied.mp3");
    rig.file("Unter/Zweites.mp3");
    CountingShare share;
    std::promise<void> open;
    share.hold(rig.media + "/", open.get_future().share());
    rig.listFolder = share.service();
    rig.listingWaitMs = 20;  // as the program
    rig.useFolder(1);

    const auto t0 = std::chrono::steady_clock::now();
    rig.start();  // the window is made and shown while the root hangs
    TWplForm& f = rig.form();
    EXPECT_TRUE(f.visible());
    EXPECT_TRUE(f.foldersPending());
    EXPECT_EQ(f.TitelListBox.count(), 0);
    f.PlayBitBtn.click();  // nothing to play yet
    EXPECT_NE(rig.player.mode(), MediaMode::Playing);
    rig.advance(500);  // the timers and messages go on meanwhile
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 10s);

    open.set_value();
    ASSERT_TRUE(f.waitForFolders(10000));
    EXPECT_EQ(f.OrdnerListBox.count(), 2);
    EXPECT_EQ(rig.titles(), std::vector<std::string>{"Lied"});
    f.PlayBitBtn.click();
    EXPECT_EQ(rig.player.mode(), MediaMode::Playing);
}

TEST(SingaloSlowShare, ANewerReadReplacesOneThatHangsAndARereadKeepsTheList) {
    SingaloRig rig;
    rig.file("A/1.mp3");
    rig.file("B/2.mp3");
    rig.file("B/3.mp3");
    CountingShare share;
    rig.listFolder = share.service();
    rig.useFolder(1);
    rig.start();
    TWplForm& f = rig.form();
    f.ListingWaitMs = 20;
    std::promise<void> openA;
    share.hold(rig.media + "/A/", openA.get_future().share());

    f.OrdnerVorItem.click();  // A hangs
    EXPECT_TRUE(f.foldersPending());
    EXPECT_TRUE(rig.titles().empty());
    f.ListingWaitMs = 10000;
    f.OrdnerVorItem.click();  // B is read meanwhile
    EXPECT_EQ(rig.titles(), (std::vector<std::string>{"2", "3"}));
    openA.set_value();  // A's late listing changes nothing
    std::this_thread::sleep_for(50ms);
    rig.advance(100);
    EXPECT_EQ(rig.titles(), (std::vector<std::string>{"2", "3"}));

    // Message 60 while B is being read again: the list stays until the new
    // listing is there, then the selection stays within it.
    ASSERT_TRUE(rig.select("3"));
    std::filesystem::remove(rig.media + "/B/3.mp3");
    std::promise<void> openB;
    share.hold(rig.media + "/B/", openB.get_future().share());
    f.ListingWaitMs = 20;
    rig.report(60, 0);
    EXPECT_TRUE(f.foldersPending());
    EXPECT_EQ(rig.titles(), (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(f.TitelListBox.itemIndex(), 1);
    openB.set_value();
    ASSERT_TRUE(f.waitForFolders(10000));
    EXPECT_EQ(rig.titles(), std::vector<std::string>{"2"});
    EXPECT_EQ(f.TitelListBox.itemIndex(), 0);
}

}  // namespace
}  // namespace qb::singalo::testing
