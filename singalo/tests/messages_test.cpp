// Singalo steered from outside in virtual time: Kinolux's reports (length,
// position, end) from a stand-in Kinolux, Tonello's announced videos, what a
// video's end resumes, late reports of a replaced Kinolux, and the
// companions' "to the front" and "read the folder again".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/system/fixed_known_folders.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/commands.h"
#include "shared/protocol/senders.h"
#include "singalo/second_screen_forms.h"
#include "singalo/tests/singalo_rig.h"

namespace qb::singalo::testing {
namespace {

namespace fs = std::filesystem;
namespace cmd = protocol::singalo_cmd;
namespace rep = protocol::report_cmd;


// Tonello: the companion file's video as copy data, then 41 with the offset.
void announce(SingaloRig& rig, const std::string& video, std::int32_t offset) {
    // Sends the path as text with StartAnnouncedVideo and the offset to the window with Singalo's
    // caption, then runs the loop so the handlers have finished before any check.
    protocol::postWithText(rig.bus, protocol::caption::Singalo, 0, video, cmd::StartAnnouncedVideo, offset);
    rig.loop.runUntilIdle();
}

// Only starts of Kinolux count; a start of any other program in the recording is ignored.
int kinoluxStarts(const SingaloRig& rig) {
    return static_cast<int>(std::count_if(rig.starter.recording.starts.begin(), rig.starter.recording.starts.end(),
                                          [](const auto& s) { return s.program == "Kinolux"; }));
}

// A rig with an own video, an announced video and a picture entry.
struct MessagesRig : SingaloRig {
    // Film.mp4 is the own video; Clip.mp4 in the Tonello folder is what the tests announce; the
    // folder with one picture gives the entry with an empty path that startPictures chooses.
    MessagesRig() {
        own = file("Film.mp4", 60000);
        announced = file("Tonello/Clip.mp4", 20000);
        file("Zugabe.mp3");
        fs::create_directories(media + "/Party Bilder");
        std::ofstream(media + "/Party Bilder/eins.jpg") << "jpeg";
        useFolder(1);
        start();
    }
    // Fails the current test through ASSERT when no title matches, and so never clicks Play.
    void startEntry(const std::string& title) {
        ASSERT_TRUE(select(title));
        form().PlayBitBtn.click();
    }
    // Selects the entry with an empty path; if there were several, the last would stay selected.
    void startPictures() {
        for (int i = 0; i < static_cast<int>(form().Titles.size()); ++i)
            if (form().Titles[static_cast<std::size_t>(i)].path.empty()) form().TitelListBox.setItemIndex(i);
        form().PlayBitBtn.click();
    }
    // The own video plays and reports position p.
    void ownVideoAt(int p) {
        startEntry("Film");
        this->report(rep::Length, 60000);
        this->report(rep::Position, p);
    }
    std::string own, announced;
};

TEST(SingaloMessages, AVideosEndResumesOnlyWhatTheAnnouncedVideoInterrupted) {
    enum class Then { Pictures, Camera, Visual, Replay, Stopped };
    struct Case {
        const char* name;
        std::function<void(MessagesRig&)> before;  // what runs when Tonello announces its video
        Then then;                                 // after the end reached
    };
    // Each case sets up what runs when the announcement comes and what its end should bring back;
    // the operator's Stop, MIDI note 23 and a video that ran to its end all leave nothing to
    // resume.
    const Case cases[] = {
        {"pictures", [](MessagesRig& r) { r.startPictures(); }, Then::Pictures},
        {"camera", [](MessagesRig& r) { r.form().kamerastart(); }, Then::Camera},
        {"visualisation", [](MessagesRig& r) { r.form().wellestart(5); }, Then::Visual},
        {"own video at 3001 ms", [](MessagesRig& r) { r.ownVideoAt(3001); }, Then::Replay},
        {"own video at 3000 ms", [](MessagesRig& r) { r.ownVideoAt(3000); }, Then::Stopped},
        {"nothing", [](MessagesRig&) {}, Then::Stopped},
        {"pictures stopped by the operator",
         [](MessagesRig& r) {
             r.startPictures();
             r.form().StopBitBtn.click();
         },
         Then::Stopped},
        {"camera stopped by the operator",
         [](MessagesRig& r) {
             r.form().kamerastart();
             r.form().StopBitBtn.click();
         },
         Then::Stopped},
        {"visualisation stopped by MIDI note 23",
         [](MessagesRig& r) {
             r.form().wellestart(5);
             // 145 is 0x91, a MIDI note-on status byte; here it carries note 23 at velocity 100.
             r.form().fernbedienung({145, 23, 100});
         },
         Then::Stopped},
        {"own video stopped by the operator",
         [](MessagesRig& r) {
             r.ownVideoAt(9000);
             r.form().StopBitBtn.click();
         },
         Then::Stopped},
        {"own video that ran to its end",
         [](MessagesRig& r) {
             r.ownVideoAt(59000);
             r.report(rep::Closed, rep::EndReached);
         },
         Then::Stopped},
    };
    // Every case runs with each of the four end reasons; only EndReached resumes anything.
    const std::int32_t reasons[] = {rep::EndOther, rep::EndReached, rep::EndDoubleClick, rep::EndClosedByCommand};
    for (const Case& c : cases) {
        for (const std::int32_t reason : reasons) {
            SCOPED_TRACE(std::string(c.name) + ", end reason " + std::to_string(reason));
            MessagesRig rig;
            TWplForm& f = rig.form();
            c.before(rig);
            announce(rig, rig.announced, 0);
            ASSERT_TRUE(f.AnnouncedVideoRunning);
            ASSERT_EQ(rig.kinoluxArgs().front(), rig.announced);
            rig.report(rep::Length, 20000);
            // This position belongs to the announced video and must not overwrite the own video's
            // stored position.
            rig.report(rep::Position, 1000);  // the announced video's position is not the own video's
            const int starts = kinoluxStarts(rig);
            rig.report(rep::Closed, reason);
            // Any reason other than EndReached leaves the announced video counted as running and
            // starts nothing.
            if (reason != rep::EndReached) {
                // Any other end changes nothing.
                EXPECT_EQ(kinoluxStarts(rig), starts);
                EXPECT_TRUE(f.AnnouncedVideoRunning);
                EXPECT_EQ(stripAccelerator(f.TitelLabel.caption()), "Play: Clip.mp4");
                continue;
            }
            // Only an own video that was past 3000 ms comes back: at 3001 it is started again, at
            // 3000 it is not.
            const bool replay = c.then == Then::Replay;
            EXPECT_EQ(kinoluxStarts(rig), starts + (replay ? 1 : 0));
            EXPECT_EQ(f.PictureList > 0, c.then == Then::Pictures);
            EXPECT_EQ(f.BilderTimer.enabled(), c.then == Then::Pictures);
            EXPECT_EQ(f.CameraActive, c.then == Then::Camera ? 1 : 0);
            EXPECT_EQ(rig.program->KameraForm->visible(), c.then == Then::Camera);
            EXPECT_EQ(f.VisualMode, c.then == Then::Visual ? 5 : 0);
            if (c.then == Then::Visual) {
                EXPECT_TRUE(rig.program->WellenForm->visible());
            }
            EXPECT_EQ(f.StopBitBtn.enabled(), c.then != Then::Stopped);
            EXPECT_FALSE(f.AnnouncedVideoRunning);
            // The replay starts at the stored 3001 ms, and /l=0 because the announcement had
            // turned the sound off.
            if (replay) {
                EXPECT_EQ(rig.kinoluxArgs(),
                          (std::vector<std::string>{rig.own, "/b=1024", "/h=768", "/i=3001", "/l=0"}));
                EXPECT_EQ(stripAccelerator(f.TitelLabel.caption()), "Replay: Film.mp4");
            }
            // A case that ended stopped must keep nothing for the next announced video's end to
            // bring back.
            if (c.then == Then::Stopped) {
                // Nothing is left to come back after the next announced video either.
                announce(rig, rig.announced, 0);
                rig.report(rep::Length, 20000);
                const int later = kinoluxStarts(rig);
                rig.report(rep::Closed, rep::EndReached);
                EXPECT_EQ(kinoluxStarts(rig), later);
                EXPECT_FALSE(f.StopBitBtn.enabled());
            }
        }
    }
}

TEST(SingaloMessages, AnnouncementOfAMissingFileChangesOnlyTheLabel) {
    SingaloRig rig;
    const std::string song = rig.file("Lied.mp3", 60000);
    rig.useFolder(1);
    rig.start();
    TWplForm& f = rig.form();
    ASSERT_TRUE(rig.select("Lied"));
    f.PlayBitBtn.click();
    rig.advance(1000);
    const auto starts = rig.starter.recording.starts.size();
    // A path that does not exist, with an offset of -2000.
    announce(rig, rig.media + "/fehlt & weg.mp4", -2000);
    // Only the title label changes: no Kinolux starts, the song keeps playing with its sound, and
    // no announced video is recorded as running.
    EXPECT_EQ(stripAccelerator(f.TitelLabel.caption()), "Prev: fehlt & weg.mp4");
    EXPECT_EQ(rig.starter.recording.starts.size(), starts);
    EXPECT_EQ(rig.player.mode(), MediaMode::Playing);
    EXPECT_EQ(rig.player.openedPath(), song);
    EXPECT_TRUE(f.LsCheckBox.checked());
    EXPECT_FALSE(f.AnnouncedVideoRunning);
    EXPECT_EQ(f.AnnouncedIntro, 0);
    EXPECT_TRUE(f.StopBitBtn.enabled());
}

TEST(SingaloMessages, AnnouncedVideoStartsMutedWithTheBackgroundWhileKinoluxWaits) {
    struct Case {
        int offset, width, height;
        const char* startArg;
        const char* picture;  // shown while Kinolux waits (empty: none)
    };
    // The start argument is the offset plus 500, e.g. -2000 gives -1500 and -500 gives 0; a
    // negative start shows the background picture while Kinolux waits, and INT32_MAX stays
    // INT32_MAX instead of wrapping to a negative wait.
    const Case cases[] = {
        {-2000, 1024, 768, "/i=-1500", "Hintergrund.jpg"},
        {-2000, 1920, 1080, "/i=-1500", "Hintergrund_hd.jpg"},
        {-500, 1024, 768, "/i=0", ""},
        {1000, 1024, 768, "/i=1500", ""},
        {2147483647, 1024, 768, "/i=2147483647", ""},  // no overflow into a wait
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startArg + std::string(" at ") + std::to_string(c.width));
        SingaloRig rig;
        const std::string video = rig.file("Clip & Co.mp4", 20000);
        // The local app data folder points into the media folder, so the background pictures are
        // found below Quillbrook/Singalo there.
        FixedKnownFolders folders;
        const std::string data = rig.media + "/daten";
        folders.setLocalAppData(data);
        rig.services.folders = &folders;
        fs::create_directories(data + "/Quillbrook/Singalo");
        for (const char* name : {"Hintergrund.jpg", "Hintergrund_hd.jpg"})
            std::ofstream(data + "/Quillbrook/Singalo/" + name) << "jpeg";
        // The stored picture size gives /b and /h and chooses between the plain and the _hd
        // picture.
        rig.storeInteger("Bildbreite", c.width);
        rig.storeInteger("Bildhoehe", c.height);
        rig.start();
        TWplForm& f = rig.form();
        // The announcement starts the video muted: /l=0, the sound box unchecked, SoundOn 0.
        announce(rig, video, c.offset);
        EXPECT_EQ(rig.kinoluxArgs(), (std::vector<std::string>{video, "/b=" + std::to_string(c.width),
                                                                "/h=" + std::to_string(c.height), c.startArg, "/l=0"}));
        EXPECT_EQ(stripAccelerator(f.TitelLabel.caption()), "Play: Clip & Co.mp4");
        EXPECT_FALSE(f.LsCheckBox.checked());
        EXPECT_EQ(f.SoundOn, 0);
        EXPECT_TRUE(f.StopBitBtn.enabled());
        // The announced path is cleared once its video has started.
        EXPECT_TRUE(f.AnnouncedVideo.empty());
        EXPECT_TRUE(f.AnnouncedVideoRunning);
        // The picture of the projector's size, shown only while Kinolux waits.
        if (*c.picture) {
            EXPECT_EQ(f.hintergrundbild(), data + "/Quillbrook/Singalo/" + c.picture);
        }
        // The picture window is visible exactly when the case names a picture, that is, when the
        // start is negative.
        EXPECT_EQ(rig.program->BildForm->visible(), *c.picture != 0);
    }
}

TEST(SingaloMessages, PositionReportsDriveTheDisplayAdvanceAndTimeCode) {
    MessagesRig rig;
    TWplForm& f = rig.form();
    // Switches on UDP sending, which carries the "T=" time codes checked below.
    f.UDPItem.click();
    rig.startEntry("Film");
    // The film must not be the last entry, so that the advance near its end has an entry to move
    // to.
    const int film = f.TitelListBox.itemIndex();
    ASSERT_LT(film, f.TitelListBox.count() - 1);
    rig.report(rep::Length, 60000);
    EXPECT_EQ(f.DauerxLabel.caption(), "01:00.0");
    // The track bar counts tenths of a second: 60000 ms gives 600, and the position 10000 gives
    // 100.
    EXPECT_EQ(f.PlayTrackBar.max(), 600);
    // Drops the datagrams sent so far, so that only the time codes sent from here on are compared.
    rig.udp.take();
    rig.udp.got.clear();
    rig.report(rep::Position, 10000);
    EXPECT_EQ(f.PositionxLabel.caption(), "00:10.0");
    // The countdown is the length minus the position: 60000 - 10000 = 50000.
    EXPECT_EQ(f.CountdownxLabel.caption(), "00:50.0");
    EXPECT_EQ(f.PlayTrackBar.position(), 100);
    EXPECT_EQ(f.OwnVideoPosition, 10000);
    // One "T=" a quarter second, as the reports come every 100 ms.
    for (const int p : {10100, 10200, 10300, 10400}) rig.report(rep::Position, p);
    // Positions 10100 and 10200 are less than 250 ms after the last "T=" at 10000; 10300 is 300 ms
    // after it and is sent; 10400 is only 100 ms after that.
    rig.advance(10);
    EXPECT_EQ(rig.udp.take(), (std::vector<std::string>{"T=10000", "T=10300"}));
    EXPECT_EQ(f.PositionxLabel.caption(), "00:10.3");
    // The countdown follows the latest report: 60000 - 10400 = 49600.
    EXPECT_EQ(f.CountdownxLabel.caption(), "00:49.6");
    // 5 s before the end the next entry is chosen, once.
    rig.report(rep::Position, 55100);
    // At 55100 only 4900 ms are left, below 5000, so the next entry is selected.
    EXPECT_EQ(f.TitelListBox.itemIndex(), film + 1);
    f.TitelListBox.setItemIndex(film);
    rig.report(rep::Position, 56000);
    // After the operator moves the selection back, a later report does not advance it a second
    // time.
    EXPECT_EQ(f.TitelListBox.itemIndex(), film);
    EXPECT_TRUE(f.StopBitBtn.enabled());  // reports never stop playback

    // During an announced video the own video's position stays.
    announce(rig, rig.announced, 0);
    // The announced video's reports drive the labels, while OwnVideoPosition keeps the own video's
    // last value, 56000.
    rig.report(rep::Length, 20000);
    rig.report(rep::Position, 12000);
    EXPECT_EQ(f.PositionxLabel.caption(), "00:12.0");
    EXPECT_EQ(f.OwnVideoPosition, 56000);
}

TEST(SingaloMessages, LateReportsOfAReplacedKinoluxChangeNothing) {
    MessagesRig rig;
    TWplForm& f = rig.form();
    rig.ownVideoAt(20000);
    const int film = f.TitelListBox.itemIndex();
    announce(rig, rig.announced, 0);
    rig.report(rep::Length, 20000);
    rig.report(rep::Position, 5000);
    // The operator starts the own video again; the announced one's window
    // reaches its end as it closes and its last reports arrive late.
    rig.startEntry("Film");
    // Starts counted after the own video was restarted; the old window's end must not add one.
    const auto starts = kinoluxStarts(rig);
    // These reports come before the new Kinolux's length report, so they change no label, no
    // selection and no stored position.
    rig.report(rep::Position, 19500);
    rig.report(rep::Closed, rep::EndReached);
    EXPECT_EQ(kinoluxStarts(rig), starts);
    EXPECT_EQ(f.PositionxLabel.caption(), "00:00.0");
    EXPECT_EQ(f.CountdownxLabel.caption(), "00:00.0");
    EXPECT_EQ(f.TitelListBox.itemIndex(), film);  // no advance for the old window's end
    EXPECT_EQ(f.OwnVideoPosition, 0);
    EXPECT_TRUE(f.StopBitBtn.enabled());
    EXPECT_EQ(stripAccelerator(f.TitelLabel.caption()), "Film");
    // The new Kinolux's reports count from its length report on.
    rig.report(rep::Length, 60000);
    // Counted now, since the length report for the current Kinolux came first.
    rig.report(rep::Position, 4000);
    EXPECT_EQ(f.OwnVideoPosition, 4000);
    // After Stop no report counts.
    f.StopBitBtn.click();
    // After Stop, length, position and end reports all change nothing, and no start follows.
    rig.report(rep::Length, 60000);
    rig.report(rep::Position, 8000);
    rig.report(rep::Closed, rep::EndReached);
    EXPECT_EQ(f.PositionxLabel.caption(), "00:00.0");
    EXPECT_EQ(f.DauerxLabel.caption(), "00:00.0");
    EXPECT_EQ(kinoluxStarts(rig), starts);
}

TEST(SingaloMessages, FrontAndRereadKeepTheSelection) {
    SingaloRig rig;
    rig.file("A.mp3");
    rig.file("B.mp3");
    const std::string c = rig.file("C.mp3");
    rig.useFolder(1);
    rig.start();
    TWplForm& f = rig.form();
    f.hide();
    // ToFront shows the hidden main window again.
    rig.report(cmd::ToFront, 0);
    EXPECT_TRUE(f.visible());

    f.TitelListBox.setItemIndex(1);
    // A new file is added before the reread; the selected index number stays 1, so the index is
    // kept and not the entry.
    rig.file("0 Neu.mp3");
    rig.report(cmd::RereadFolder, 0);
    EXPECT_EQ(f.TitelListBox.count(), 4);
    EXPECT_EQ(f.TitelListBox.itemIndex(), 1);
    // A selection beyond the shorter list selects its last entry.
    f.TitelListBox.setItemIndex(3);
    // With three entries left, the kept index 3 is out of range and falls back to 2, the last
    // entry.
    fs::remove(c);
    rig.report(cmd::RereadFolder, 0);
    EXPECT_EQ(f.TitelListBox.count(), 3);
    EXPECT_EQ(f.TitelListBox.itemIndex(), 2);
}

}  // namespace
}  // namespace qb::singalo::testing
