// Singalo's playback in virtual time: audio in the own player, videos in a
// stand-in Kinolux, the 50 ms check with its 5 s advance and its stop before
// the end, Stop, pause, seeking and the volume.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shared/protocol/commands.h"
#include "singalo/tests/singalo_rig.h"

namespace qb::singalo::testing {
namespace {

namespace fs = std::filesystem;
namespace kcmd = protocol::kinolux_cmd;

TEST(SingaloTime, Zeitformat) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "00:00.0"}, {83450, "01:23.4"}, {6000000, "100:00.0"}, {59999, "00:59.9"}, {-20, "00:00.0"}};
    for (const auto& [ms, text] : cases) EXPECT_EQ(zeitformat(ms), text) << ms;
}

// The song lasts 20000 ms, Zweites.mp3 is the title after it, and the clock is virtual: the rig's
// advance moves time forward by the given milliseconds, added up across calls.
TEST(SingaloPlay, AudioPlaysWithCompanionsAndStopsBeforeTheEnd) {
    SingaloRig rig;
    const std::string song = rig.file("Song.MP3", 20000);
    // The lyrics file is found even though the case of its extension differs from the song's, and
    // LyricsFile keeps the name as written on disk.
    rig.file("Song.LRC");  // lyrics in another case
    rig.file("Zweites.mp3", 30000);
    rig.useFolder(1);
    rig.start();
    TWplForm& f = rig.form();
    ASSERT_TRUE(rig.select("Song"));
    f.PlayBitBtn.click();
    EXPECT_EQ(rig.player.openedPath(), song);
    EXPECT_EQ(rig.player.mode(), MediaMode::Playing);
    EXPECT_EQ(f.LyricsFile, rig.media + "/Song.LRC");
    EXPECT_FALSE(f.NextIsVolume);  // with lyrics, Next steps the text
    EXPECT_EQ(f.DauerxLabel.caption(), "00:20.0");
    // The bar counts in steps of 100 ms, so 20000 ms gives a maximum of 200 and 10 s later a
    // position of 100.
    EXPECT_EQ(f.PlayTrackBar.max(), 200);
    EXPECT_EQ(stripAccelerator(f.TitelLabel.caption()), "Song");
    EXPECT_TRUE(f.PauseBitBtn.enabled());
    EXPECT_TRUE(f.StopBitBtn.enabled());

    rig.advance(10000);
    EXPECT_EQ(f.PositionxLabel.caption().substr(0, 5), "00:10");
    EXPECT_EQ(f.PlayTrackBar.position(), 100);
    EXPECT_EQ(f.TitelListBox.itemIndex(), 0);
    // 5 s before the end the next title is selected, once.
    rig.advance(5100);
    EXPECT_EQ(f.TitelListBox.itemIndex(), 1);
    EXPECT_FALSE(f.AutoAdvance);
    // Going back to title 0 shows that the advance fires only once: 300 ms later the selection has
    // not moved again.
    f.TitelListBox.setItemIndex(0);
    rig.advance(300);
    EXPECT_EQ(f.TitelListBox.itemIndex(), 0);
    // Less than 500 ms left: stopped, the file let go.
    rig.advance(4200);
    EXPECT_EQ(rig.player.mode(), MediaMode::NotReady);
    EXPECT_FALSE(f.CheckTimer.enabled());
    EXPECT_EQ(f.DauerxLabel.caption(), "00:00.0");
    // After the stop the bar goes back to its idle maximum of 2000 and the player's position is 0.
    EXPECT_EQ(f.PlayTrackBar.max(), 2000);
    EXPECT_FALSE(f.StopBitBtn.enabled());
    EXPECT_EQ(f.caption(), "Singalo");
    EXPECT_TRUE(rig.player.positionMs() == 0);
}

TEST(SingaloPlay, LongPathsAndArrowsInNamesPlayTheirOwnFile) {
    SingaloRig rig;
    // A folder deep enough for a path of more than 300 bytes.
    std::string deep;
    // Six directories, named by the letters a to f, 48 letters each and 49 bytes with the slash,
    // give 294 bytes before the media folder and the file name.
    for (int i = 0; i < 6; ++i) deep += std::string(48, 'a' + static_cast<char>(i)) + "/";
    const std::string longSong = rig.file(deep + "Lang.mp3", 20000);
    ASSERT_GT(longSong.size(), 300u);
    const std::string arrow = rig.file("Vorne > Hinten.mp3", 20000);
    // The title must open the file with the arrow in its name, not this one.
    rig.file("Vorne.mp3", 20000);  // what the text before " > " would name
    rig.useFolder(1);
    rig.start();
    TWplForm& f = rig.form();

    ASSERT_TRUE(rig.select("Vorne > Hinten"));
    f.PlayBitBtn.click();
    EXPECT_EQ(rig.player.openedPath(), arrow);
    EXPECT_EQ(rig.player.mode(), MediaMode::Playing);
    // The status bar shows the full path of the file that plays.
    EXPECT_EQ(f.StatusBar1.panelText(0), arrow);

    // "&" shows as written in the label (no shortcut letter).
    rig.file("Tanz_&_Liebe.mp3", 20000);
    // The folder is read again so the file added after start appears in the list.
    f.ordnerlesen(rig.media + "/");
    // The underscores in the file name show as spaces in the title list, and the "&" stays.
    ASSERT_TRUE(rig.select("Tanz & Liebe"));
    f.PlayBitBtn.click();
    EXPECT_EQ(stripAccelerator(f.TitelLabel.caption()), "Tanz & Liebe");

    // Folder entries end in "/", so the long file's folder is looked up by its parent path plus a
    // slash, then read.
    f.OrdnerListBox.setItemIndex(f.OrdnerListBox.items().indexOf(fs::path(longSong).parent_path().string() + "/"));
    f.ordnerlesen(f.OrdnerListBox.items()[f.OrdnerListBox.itemIndex()]);
    f.TitelListBox.selectItem(0);
    // Selecting the title shows its full path in the status bar before Play.
    EXPECT_EQ(f.StatusBar1.panelText(0), longSong);
    f.PlayBitBtn.click();
    EXPECT_EQ(rig.player.openedPath(), longSong);
    EXPECT_EQ(rig.player.mode(), MediaMode::Playing);
}

TEST(SingaloPlay, ARefusedFileSaysSoAndStopsCleanly) {
    SingaloRig rig;
    const fs::path broken = fs::path(rig.media) / "Kaputt.mp3";
    // The file only holds a few bytes of text, so the player refuses to open it.
    std::ofstream(broken) << "no sound";  // not known to the player: it refuses
    rig.useFolder(1);
    rig.start();
    TWplForm& f = rig.form();
    f.PlayBitBtn.click();
    EXPECT_NE(f.StatusBar1.panelText(0).find("Kaputt.mp3"), std::string::npos);
    // The message names the file and contains "nicht", and everything is left as after a stop.
    EXPECT_NE(f.StatusBar1.panelText(0).find("nicht"), std::string::npos);
    EXPECT_FALSE(f.CheckTimer.enabled());
    EXPECT_FALSE(f.StopBitBtn.enabled());
    EXPECT_FALSE(f.AutoAdvance);
    EXPECT_TRUE(f.TitelLabel.caption().empty());
    // Time moving on starts nothing again.
    rig.advance(1000);  // nothing left running
    EXPECT_EQ(rig.player.mode(), MediaMode::NotReady);
}

TEST(SingaloPlay, APlayerThatStopsEarlySaysSo) {
    SingaloRig rig;
    rig.file("A.mp3", 60000);
    rig.useFolder(1);
    rig.start();
    TWplForm& f = rig.form();
    f.PlayBitBtn.click();
    rig.advance(2000);
    rig.player.stop();  // the player gives up in the middle
    // The next check within these 100 ms sees that the player is no longer playing, and reports it
    // with the title.
    rig.advance(100);
    EXPECT_EQ(f.StatusBar1.panelText(0), "Die Wiedergabe wurde abgebrochen: A");
    EXPECT_FALSE(f.CheckTimer.enabled());
    EXPECT_EQ(rig.player.mode(), MediaMode::NotReady);
}

TEST(SingaloPlay, StopDuringATitleSelectsTheNextUnlessTheListWasClicked) {
    struct Case {
        bool clickFirst;
        int expected;
    } cases[] = {{false, 1}, {true, 0}};
    for (const Case& c : cases) {
        SingaloRig rig;
        rig.file("A.mp3", 60000);
        rig.file("B.mp3", 60000);
        rig.useFolder(1);
        rig.start();
        TWplForm& f = rig.form();
        f.PlayBitBtn.click();
        rig.advance(2000);
        if (c.clickFirst) f.TitelListBox.selectItem(0);
        f.StopBitBtn.click();
        EXPECT_EQ(f.TitelListBox.itemIndex(), c.expected) << c.clickFirst;
        EXPECT_EQ(rig.player.mode(), MediaMode::NotReady);
    }
}

TEST(SingaloPlay, SeekWhilePausedStaysPaused) {
    SingaloRig rig;
    rig.file("A.mp3", 60000);
    rig.useFolder(1);
    rig.start();
    TWplForm& f = rig.form();
    f.PlayBitBtn.click();
    rig.advance(1000);
    f.PauseBitBtn.click();
    EXPECT_EQ(rig.player.mode(), MediaMode::Paused);
    // Holding the bar sets SeekDragging. Releasing it seeks to position × 100 ms, here 300 → 30000
    // ms.
    f.PlayTrackBar.mouseDown(MouseButton::Left, 0, 0, 0);
    EXPECT_TRUE(f.SeekDragging);
    f.PlayTrackBar.setPosition(300);
    f.PlayTrackBar.mouseUp(MouseButton::Left, 0, 0, 0);
    EXPECT_EQ(rig.player.positionMs(), 30000);
    EXPECT_EQ(rig.player.mode(), MediaMode::Paused);
    // While paused, the position stays at 30000 ms. The second Pause click resumes, and 1 s later
    // the position is 31000 ms.
    rig.advance(1000);
    EXPECT_EQ(rig.player.positionMs(), 30000);
    f.PauseBitBtn.click();
    rig.advance(1000);
    EXPECT_EQ(rig.player.positionMs(), 31000);
    // While the bar is held the display leaves it alone.
    f.PlayTrackBar.mouseDown(MouseButton::Left, 0, 0, 0);
    f.PlayTrackBar.setPosition(500);
    rig.advance(1000);
    // The checks during that second do not overwrite the held bar's 500.
    EXPECT_EQ(f.PlayTrackBar.position(), 500);
}

TEST(SingaloPlay, VideosGoToKinoluxWithTheirArguments) {
    SingaloRig rig;
    const std::string video = rig.file("Film.mp4", 60000);
    rig.file("Film.txt");  // its marks
    rig.storeInteger("Bildbreite", 1280);
    rig.storeInteger("Bildhoehe", 720);
    rig.useFolder(1);
    rig.start();
    TWplForm& f = rig.form();
    // The volume bar is inverted: position 27 gives level 127 − 27 = 100, passed as "/l=100" after
    // the width and height read from the settings.
    f.LsTrackBar.setPosition(27);
    f.PlayBitBtn.click();
    EXPECT_EQ(rig.kinoluxArgs(), (std::vector<std::string>{video, "/b=1280", "/h=720", "/l=100"}));
    EXPECT_EQ(f.CurrentVideo, video);
    EXPECT_EQ(f.VideoMarksFile, rig.media + "/Film.txt");
    EXPECT_TRUE(f.PauseBitBtn.enabled());
    ASSERT_TRUE(rig.starter.kinolux);
    f.PauseBitBtn.click();
    f.PlayTrackBar.mouseDown(MouseButton::Left, 0, 0, 0);
    f.PlayTrackBar.setPosition(123);
    f.PlayTrackBar.mouseUp(MouseButton::Left, 0, 0, 0);
    rig.loop.runUntilIdle();
    // Kinolux gets Pause with value 0, and Seek with 123 steps × 100 ms = 12300 ms.
    EXPECT_EQ(rig.starter.kinolux->values(kcmd::Pause), std::vector<std::int32_t>{0});
    EXPECT_EQ(rig.starter.kinolux->values(kcmd::Seek), std::vector<std::int32_t>{12300});
    EXPECT_EQ(rig.player.mode(), MediaMode::NotReady);  // the own player stays out of it
    f.StopBitBtn.click();
    rig.loop.runUntilIdle();
    EXPECT_EQ(rig.starter.kinolux->values(kcmd::Close), std::vector<std::int32_t>{0});

    // Sound off: a muted start.
    rig.kinoluxEnds();
    // Unchecking the sound switch makes Kinolux start with level 0.
    f.LsCheckBox.click();
    f.TitelListBox.setItemIndex(0);
    f.PlayBitBtn.click();
    EXPECT_EQ(rig.kinoluxArgs().back(), "/l=0");
}

TEST(SingaloPlay, VolumeBarSoundSwitchAndTheHeldReduction) {
    SingaloRig rig;
    rig.file("A.mp3", 60000);
    rig.file("B.mp4", 60000);
    rig.useFolder(1);
    rig.start();
    TWplForm& f = rig.form();
    // With nothing stored the bar sits at 0, which is level 127. The player's gain is the level ×
    // 512 / 65535, so 127 gives about 0.992.
    EXPECT_EQ(f.LsTrackBar.position(), 0);  // nothing stored: loudest
    EXPECT_DOUBLE_EQ(rig.player.volume(), 127 * 512 / 65535.0);
    // Position 63 gives level 127 − 63 = 64, a gain of about 0.5.
    f.LsTrackBar.setPosition(63);  // half the amplitude: -6 dB
    EXPECT_DOUBLE_EQ(rig.player.volume(), 64 * 512 / 65535.0);
    // Switching the sound off sets the gain to 0 and disables the bar. Switching it on again
    // restores level 64.
    f.LsCheckBox.click();
    EXPECT_EQ(rig.player.volume(), 0.0);
    EXPECT_FALSE(f.LsTrackBar.enabled());
    f.LsCheckBox.click();
    EXPECT_DOUBLE_EQ(rig.player.volume(), 64 * 512 / 65535.0);

    // "Next/Vol" held during an audio title: -12 dB (a quarter) until released.
    f.TitelListBox.setItemIndex(0);
    f.PlayBitBtn.click();
    // An audio title without lyrics turns Next into the volume button.
    EXPECT_TRUE(f.NextIsVolume);
    // While Next is held the level is divided by VolumeDivisor, here 4: 64 / 4 = 16.
    f.NextBitBtn.mouseDown(MouseButton::Left, 0, 0, 0);
    EXPECT_DOUBLE_EQ(rig.player.volume(), 16 * 512 / 65535.0);
    f.NextBitBtn.mouseUp(MouseButton::Left, 0, 0, 0);
    f.NextBitBtn.click();
    EXPECT_DOUBLE_EQ(rig.player.volume(), 64 * 512 / 65535.0);
    // "-20 dB": an eighth.
    f.LsItem.click();
    f.Ls20RadioButton.click();
    f.LsOKButton.click();
    EXPECT_EQ(f.VolumeDivisor, 8);
    f.NextBitBtn.mouseDown(MouseButton::Left, 0, 0, 0);
    EXPECT_DOUBLE_EQ(rig.player.volume(), 8 * 512 / 65535.0);
    // A stop while held gives the volume back.
    f.StopBitBtn.click();
    EXPECT_DOUBLE_EQ(rig.player.volume(), 64 * 512 / 65535.0);

    // With Kinolux the bar and the switch go there too; the reduction only there.
    f.TitelListBox.setItemIndex(1);
    f.PlayBitBtn.click();
    ASSERT_TRUE(rig.starter.kinolux);
    // Title 1 is the video, and it starts with the current level 64.
    EXPECT_EQ(rig.kinoluxArgs().back(), "/l=64");
    // Position 27 is level 100. During the video the held Next leaves the player at 100, and the
    // reduction goes to Kinolux only.
    f.LsTrackBar.setPosition(27);
    f.NextBitBtn.mouseDown(MouseButton::Left, 0, 0, 0);
    EXPECT_DOUBLE_EQ(rig.player.volume(), 100 * 512 / 65535.0);
    f.NextBitBtn.mouseUp(MouseButton::Left, 0, 0, 0);
    f.LsCheckBox.click();
    rig.loop.runUntilIdle();
    // Kinolux receives 100 from the bar, then 100 / 8 = 12 (integer) while held, then 100 on
    // release, then 0 when the switch goes off. The player is muted too.
    EXPECT_EQ(rig.starter.kinolux->values(kcmd::Volume), (std::vector<std::int32_t>{100, 12, 100, 0}));
    EXPECT_EQ(rig.player.volume(), 0.0);
}

TEST(SingaloPlay, PictureAndTextEntries) {
    SingaloRig rig;
    // The comma expression creates the "Bilder 00" folder first and then yields the path of the
    // picture to write.
    std::ofstream((fs::create_directories(rig.media + "/Bilder 00"), rig.media + "/Bilder 00/a.jpg")) << "j";
    rig.file("Lied.txt");
    rig.useFolder(1);
    rig.start();
    TWplForm& f = rig.form();
    // The picture folder is listed as "000 Bilder".
    ASSERT_TRUE(rig.select("000 Bilder"));
    f.PlayBitBtn.click();
    // Playing the picture entry loads one picture list and shows the next picture every 5000 ms.
    EXPECT_EQ(f.PictureList, 1);
    EXPECT_TRUE(f.BilderTimer.enabled());
    EXPECT_EQ(f.BilderTimer.interval(), 5000);
    ASSERT_TRUE(rig.select("Lied"));
    f.PlayBitBtn.click();
    // A text entry clears the picture list, stops the picture timer, sets the lyrics file, and
    // enables Stop.
    EXPECT_EQ(f.PictureList, 0);
    EXPECT_FALSE(f.BilderTimer.enabled());
    EXPECT_EQ(f.LyricsFile, rig.media + "/Lied.txt");
    EXPECT_TRUE(f.StopBitBtn.enabled());
}

}  // namespace
}  // namespace qb::singalo::testing
