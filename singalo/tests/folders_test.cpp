// Singalo's folders and title list on a generated tree: what is listed, how
// companions and picture folders count, links and dot folders, navigation,
// keys and the double-click arming.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/controls/keys.h"
#include "platform/core/text.h"
#include "platform/testing/temp_home.h"
#include "singalo/tests/singalo_rig.h"

namespace qb::singalo::testing {
namespace {

namespace fs = std::filesystem;

void picture(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "jpeg";
}

TEST(SingaloFolders, ListsTitlesCompanionsAndPictureFolders) {
    SingaloRig rig;
    rig.file("A_b.mp3");
    rig.file("A_b.lrc");
    rig.file("A_b.txt");          // the song's lyrics: not an entry of its own
    rig.file("SONG.MP3");         // extensions in any case
    rig.file("clip.mkv");         // not accepted
    rig.file("Notizen.txt");      // a text alone is a karaoke entry
    rig.file("V.avi", 60000);     // a video ...
    rig.file("V.txt");            // ... and its marks: not listed
    rig.file("Lied.Mpeg", 60000);
    rig.file("Ton.wma");
    rig.file("W.TXT");            // companion of a media file in another case
    rig.file("w.wav");
    picture(rig.media + "/Party BILDER 00/eins.jpg");
    picture(rig.media + "/BilderZZ/zwei.JPEG");
    picture(rig.media + "/bilder/drei.jpg");
    picture(rig.media + "/bilder/Notiz.png");  // no picture of the show
    fs::create_directories(rig.media + "/Leer Bilder ZZ");  // an empty picture folder: list 2 is not empty already
    rig.useFolder(1);
    rig.start();

    const std::vector<std::string> expected = {"000 Bilder", "A b",  "AAA Bilder", "Lied", "Notizen", "SONG",
                                               "Ton",        "V",    "w",          "ZZZ Bilder", "ZZZ Bilder"};
    EXPECT_EQ(rig.titles(), expected);
    EXPECT_EQ(rig.form().Bilder1ListBox.items().strings(), std::vector<std::string>{rig.media + "/Party BILDER 00/eins.jpg"});
    EXPECT_EQ(rig.form().Bilder2ListBox.count(), 1);
    EXPECT_EQ(rig.form().Bilder3ListBox.items().strings(), std::vector<std::string>{rig.media + "/bilder/drei.jpg"});
    // Entries keep the full path, out of view behind the padded title.
    const std::string& text = rig.form().TitelListBox.items()[1];
    EXPECT_EQ(text.substr(0, 3), "A b");
    EXPECT_EQ(text.find(" > "), 120u);
    EXPECT_EQ(text.substr(123), rig.media + "/A_b.mp3");
    // Picture folders are no folders of the list.
    EXPECT_EQ(rig.form().OrdnerListBox.items().strings(), std::vector<std::string>{rig.media + "/"});
}

TEST(SingaloFolders, WalksEachFolderOnceSkippingDotAndPictureFolders) {
    SingaloRig rig;
    rig.file("Pop/a.mp3");
    rig.file("Pop/Live/b.mp3");
    rig.file(".versteckt/c.mp3");
    rig.file("Pop/Bilder 00/d.mp3");
    fs::create_symlink(rig.media, rig.media + "/Pop/Schleife");  // a link back up
    fs::create_symlink(rig.media + "/Pop/Live", rig.media + "/zLive");  // a second way to a folder, walked later
    const std::string other = qb::testing::makeTempDir("zweiter");
    std::ofstream(other + "/z.mp3") << "x";
    rig.useFolder(1);
    rig.storeString("Ordner3", other + "/");
    rig.storeString("Ordner2", rig.media + "/weg/");  // a root that no longer exists
    rig.start();

    std::vector<std::string> folders = rig.form().OrdnerListBox.items().strings();
    const std::vector<std::string> expected = {rig.media + "/", rig.media + "/Pop/", rig.media + "/Pop/Live/",
                                               other + "/"};
    std::vector<std::string> sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end(),
              [](const std::string& a, const std::string& b) { return text::lessNoCase(a, b); });
    EXPECT_EQ(folders, sortedExpected);
}

TEST(SingaloFolders, NavigationAndFolderChoice) {
    SingaloRig rig;
    rig.file("A/1.mp3");
    rig.file("B/2.mp3");
    rig.file("C/3.mp3");
    rig.useFolder(1);
    rig.start();
    TWplForm& f = rig.form();
    ASSERT_EQ(f.OrdnerListBox.count(), 4);  // the root and A, B, C
    EXPECT_EQ(f.OrdnerListBox.itemIndex(), 0);
    EXPECT_FALSE(f.OrdnerZurueckToolButton.enabled());
    f.OrdnerZurueckItem.click();  // at the top: stays
    EXPECT_EQ(f.OrdnerListBox.itemIndex(), 0);
    f.OrdnerVorItem.click();
    EXPECT_EQ(rig.titles(), std::vector<std::string>{"1"});
    EXPECT_EQ(stripAccelerator(f.TitelLabel.caption()), rig.media + "/A/");
    f.OrdnerVorItem.click();
    f.OrdnerVorItem.click();
    EXPECT_EQ(rig.titles(), std::vector<std::string>{"3"});
    EXPECT_FALSE(f.OrdnerVorToolButton.enabled());
    f.OrdnerVorItem.click();  // at the end: stays
    EXPECT_EQ(f.OrdnerListBox.itemIndex(), 3);
    f.OrdnerAuswahlItem.click();
    EXPECT_TRUE(f.OrdnerListBox.visible());
    EXPECT_EQ(f.OrdnerListBox.bounds(), f.TitelListBox.bounds());
    f.OrdnerListBox.selectItem(2);
    f.OrdnerListBox.dblClick();
    EXPECT_FALSE(f.OrdnerListBox.visible());
    EXPECT_EQ(rig.titles(), std::vector<std::string>{"2"});
}

TEST(SingaloFolders, OpenSetsTheRootFolderOfTheFilterAndRemoveClearsThem) {
    SingaloRig rig;
    const std::string a = rig.file("A/1.mp3"), b = rig.file("B/2.mp3"), c = rig.file("C/3.mp3"),
                      d = rig.file("D/4.mp3"), e = rig.file("E/5.mp3");
    rig.start();
    TWplForm& f = rig.form();
    EXPECT_EQ(f.OrdnerListBox.count(), 0);
    EXPECT_EQ(f.TitelListBox.count(), 0);
    struct Case {
        std::string file;
        int filter;
        int slot;
    } cases[] = {{a, 1, 0}, {b, 2, 1}, {c, 3, 2}, {d, 4, 3}, {e, 5, 0}};
    for (const Case& k : cases) {
        rig.dialogs.answerOpen(k.file, k.filter);
        f.FileOpenItem.click();
        EXPECT_EQ(f.Ordner[static_cast<std::size_t>(k.slot)], fs::path(k.file).parent_path().string() + "/")
            << "filter " << k.filter;
        EXPECT_EQ(f.OpenDialog.initialDir, fs::path(k.file).parent_path().string() + "/");
    }
    EXPECT_EQ(f.OrdnerListBox.count(), 4);  // E replaced A in Ordner1
    // "Entfernen" offers the highest folder in use.
    f.FileDelItem.click();
    EXPECT_TRUE(f.EntfGroupBox.visible());
    EXPECT_TRUE(f.Ordner4CheckBox.checked());
    EXPECT_FALSE(f.Ordner3CheckBox.checked());
    f.Ordner3CheckBox.click();
    f.EntfOKButton.click();
    EXPECT_FALSE(f.EntfGroupBox.visible());
    EXPECT_TRUE(f.Ordner[2].empty());
    EXPECT_TRUE(f.Ordner[3].empty());
    EXPECT_EQ(f.OrdnerListBox.count(), 2);
    f.FileDelItem.click();
    EXPECT_TRUE(f.Ordner2CheckBox.checked());
    f.EntfAbbrButton.click();
    EXPECT_EQ(f.OrdnerListBox.count(), 2);
}

TEST(SingaloFolders, KeysClicksAndDoubleClickArming) {
    SingaloRig rig(twoScreens());
    const std::string one = rig.file("Eins.mp3");
    rig.file("Zwei.mp3");
    rig.useFolder(1);
    rig.start();
    TWplForm& f = rig.form();
    f.TitelListBox.selectItem(1);
    EXPECT_EQ(f.StatusBar1.panelText(0), rig.media + "/Zwei.mp3");

    // The first double-click after start plays (the list starts armed).
    f.TitelListBox.selectItem(0);
    f.TitelListBox.dblClick();
    EXPECT_EQ(rig.player.openedPath(), one);
    EXPECT_EQ(rig.player.mode(), MediaMode::Playing);
    f.StopBitBtn.click();
    // After a stop, the first double-click only arms the list.
    f.TitelListBox.dblClick();
    EXPECT_NE(rig.player.mode(), MediaMode::Playing);
    f.TitelListBox.dblClick();
    EXPECT_EQ(rig.player.mode(), MediaMode::Playing);
    // Leaving the list disarms it.
    f.StopBitBtn.click();
    f.TitelListBox.dblClick();  // arms
    f.TitelListBox.onExit();
    f.TitelListBox.dblClick();
    EXPECT_NE(rig.player.mode(), MediaMode::Playing);

    // Enter plays (the key is used up); Space fixes the mouse with two monitors.
    f.StopBitBtn.click();
    int k = key::Return;
    f.TitelListBox.onKeyDown(k, 0);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(rig.player.mode(), MediaMode::Playing);
    k = key::Space;
    f.TitelListBox.onKeyDown(k, 0);
    EXPECT_TRUE(f.MouseFixed);
    EXPECT_TRUE(f.MausfestLabel.visible());
    // The projector is unplugged: the mouse is free, the item disabled.
    rig.screens = oneScreen();
    f.screensChanged();
    EXPECT_FALSE(f.MouseFixed);
    EXPECT_FALSE(f.MausfestItem.enabled());
}

}  // namespace
}  // namespace qb::singalo::testing
