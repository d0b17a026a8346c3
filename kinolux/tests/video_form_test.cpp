// Kinolux's window headless, in virtual time.
#include <gtest/gtest.h>

#include <fstream>

#include "kinolux/tests/kinolux_rig.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/commands.h"

namespace qb::kinolux {
namespace {

using testing::KinoluxRig;
using testing::Listener;
namespace cmd = protocol::kinolux_cmd;
namespace rep = protocol::report_cmd;

// Each case starts a fresh rig with a 120000 ms clip plus its switches, then checks window, player
// and the single Length report. Letters work in either case: "/b" with "/H" sizes, "/i" or "/I"
// starts, "/p" or "/P" pauses.
TEST(VideoForm, CommandLineSetsWindowAndStart) {
    struct Case {
        const char* name;
        std::vector<std::string> switches;
        Rect bounds;
        std::int64_t position;  // where the player stands after the start
        bool playing;
        double volume;
    };
    // Volume traces setVolumeOf: 64 × 512 = 32768 of 65535. A paused start leaves the mode Open,
    // not Paused, since play is never called. Malformed values and unknown switches fall back to
    // the defaults.
    const Case cases[] = {
        {"defaults", {}, {0, 0, 640, 360}, 0, true, 1.0},
        {"size", {"/b=1280", "/H=720"}, {0, 0, 1280, 720}, 0, true, 1.0},
        {"start", {"/i=90000"}, {0, 0, 640, 360}, 90000, true, 1.0},
        {"start with sign", {"/I=+5000"}, {0, 0, 640, 360}, 5000, true, 1.0},
        {"volume", {"/l=64"}, {0, 0, 640, 360}, 0, true, 32768.0 / 65535},
        {"paused", {"/P"}, {0, 0, 640, 360}, 0, false, 1.0},
        {"bad numbers keep the defaults", {"/b=12a", "/h=", "/i=x1", "/l=-"}, {0, 0, 640, 360}, 0, true, 1.0},
        {"unknown switches are ignored", {"/x=5", "hallo", "/pause"}, {0, 0, 640, 360}, 0, true, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KinoluxRig rig;
        Listener singalo(rig.bus, protocol::caption::Singalo);
        // The media file leads and the switches follow; the second argument of file() is the
        // length the Length report then carries.
        std::vector<std::string> args{rig.file("clip.mp4", 120000)};
        args.insert(args.end(), c.switches.begin(), c.switches.end());
        rig.start(args);
        TVideoForm& f = rig.form();
        EXPECT_TRUE(f.visible());
        // Compared as left, top, right, bottom; every case expects the window at 0, 0 on the
        // default rig.
        EXPECT_EQ((Rect{f.left(), f.top(), f.left() + f.width(), f.top() + f.height()}), c.bounds);
        EXPECT_EQ(f.borderStyle(), BorderStyle::None);
        EXPECT_EQ(f.formStyle(), FormStyle::StayOnTop);
        EXPECT_EQ(rig.player.positionMs(), c.position);
        EXPECT_EQ(rig.player.mode(), c.playing ? MediaMode::Playing : MediaMode::Open);
        EXPECT_NEAR(rig.player.volume(), c.volume, 1e-9);
        EXPECT_EQ(singalo.values(rep::Length), std::vector<std::int32_t>{120000});
    }
}

// windowOrigin puts the window at the second screen's top-left corner, here x = 1920, and the size
// switches still apply.
TEST(VideoForm, TwoMonitorsPutTheWindowOnTheSecond) {
    KinoluxRig rig(testing::twoScreens());
    rig.start({rig.file("clip.mp4", 10000), "/b=1280", "/h=720"});
    EXPECT_EQ(rig.form().left(), 1920);
    EXPECT_EQ(rig.form().top(), 0);
    EXPECT_EQ(rig.form().width(), 1280);
    EXPECT_EQ(rig.form().height(), 720);
}

// No arguments, a missing path and a directory all fail isRegularFile in FormShow. The close is
// posted, so 50 ms runs it; EndReason stays 0 and the Kinolux caption is gone.
TEST(VideoForm, WithoutAFileItClosesWithReasonZero) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{}, {"/tmp/does/not/exist.mp4", "/b=800"}, {"/tmp"}}) {
        KinoluxRig rig;
        Listener singalo(rig.bus, protocol::caption::Singalo);
        rig.start(args);
        rig.loop.advance(50);
        EXPECT_TRUE(rig.closed());
        EXPECT_EQ(singalo.got, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{rep::Closed, 0}}));
        EXPECT_EQ(rig.bus.findWindow(protocol::caption::Kinolux), 0u);
    }
}

// openFile fails: FehlerLabel replaces the panel with the player's error and the file name, no
// Length is reported and the timer never starts.
TEST(VideoForm, AFileThePlayerCannotOpenShowsAMessageThenCloses) {
    KinoluxRig rig;
    Listener singalo(rig.bus, protocol::caption::Singalo);
    rig.start({rig.brokenFile("kaputt.mp4")});
    EXPECT_TRUE(rig.form().FehlerLabel.visible());
    EXPECT_NE(rig.form().FehlerLabel.caption().find("kaputt.mp4"), std::string::npos);
    EXPECT_NE(rig.form().FehlerLabel.caption().find("nicht"), std::string::npos);
    EXPECT_TRUE(singalo.values(rep::Length).empty());
    // PauseResume only plays from Paused, Open or Stopped, so a NotReady player stays so.
    rig.command(cmd::Pause, cmd::PauseResume);  // nothing to play
    EXPECT_EQ(rig.player.mode(), MediaMode::NotReady);
    // Just past FehlerTimer's 3000 ms, whose close reports reason 0.
    rig.loop.advance(3100);
    EXPECT_TRUE(rig.closed());
    EXPECT_EQ(singalo.values(rep::Closed), std::vector<std::int32_t>{0});
}

// The panel takes the shape the name tells; a name that names it (an
// operator's correction) also makes the player fill the panel with the
// picture, any other keeps the picture's own shape inside it.
TEST(VideoForm, PanelFitsThePicture) {
    // In a 800 × 800 window a 16:9 picture is 800 × 450 at the top; in 1280 × 720 a 4:3 one is 960
    // wide, centred at (1280 − 960) / 2 = 160; 21:9 is 1280 × 9 / 21 ≈ 548.6, so 549 high. A sound
    // file gets the whole window.
    const struct {
        const char* name;
        std::vector<std::string> size;
        Rect panel;
        bool image;
        double aspectOverride;
    } cases[] = {
        {"wide.mp4", {"/b=800", "/h=800"}, {0, 0, 800, 450}, false, 0},
        {"old.mpg", {"/b=1280", "/h=720"}, {160, 0, 1120, 720}, false, 0},
        {"song.mp3", {"/b=800", "/h=600"}, {0, 0, 800, 600}, true, 0},
        {"Party_16x9.mp4", {"/b=800", "/h=800"}, {0, 0, 800, 450}, false, 16.0 / 9.0},
        {"Show 4x3.mpg", {"/b=1280", "/h=720"}, {160, 0, 1120, 720}, false, 4.0 / 3.0},
        {"Clip_21x9.mkv", {"/b=1280", "/h=720"}, {0, 0, 1280, 549}, false, 21.0 / 9.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KinoluxRig rig;
        std::vector<std::string> args{rig.file(c.name, 60000)};
        args.insert(args.end(), c.size.begin(), c.size.end());
        rig.start(args);
        const Panel& p = rig.form().VideoPanel;
        EXPECT_EQ((Rect{p.left(), p.top(), p.left() + p.width(), p.top() + p.height()}), c.panel);
        EXPECT_EQ(rig.form().Image.visible(), c.image);
        EXPECT_DOUBLE_EQ(rig.player.aspectOverride(), c.aspectOverride);
    }
}

// openAudio ignores "/p" and always plays, but a positive start still seeks, so the player stands
// at 1000 ms.
TEST(VideoForm, SoundFilesShowTheStillPictureAndIgnorePause) {
    KinoluxRig rig;
    Listener singalo(rig.bus, protocol::caption::Singalo);
    rig.start({rig.file("song.mp3", 200000), "/p", "/i=1000"});
    EXPECT_EQ(rig.player.mode(), MediaMode::Playing);
    EXPECT_EQ(rig.player.positionMs(), 1000);
    // The still picture is 1280 × 720 whatever the window size, stretched to fill it.
    const Bitmap& still = rig.form().Image.bitmap();
    ASSERT_EQ(still.width(), 1280);
    ASSERT_EQ(still.height(), 720);
    // A drawn picture, not one colour: the dark stage and the light title differ.
    EXPECT_NE(still.pixel(10, 10), still.pixel(640, 100));
    EXPECT_TRUE(rig.form().Image.stretch());
}

// A −3000 ms start delays show() by 3000 ms, so 2950 ms is too early and 3050 is not; nothing
// opens before, and as only a positive start seeks, play begins at 0.
TEST(VideoForm, NegativeStartWaitsBeforeShowingThenPlaysFromTheStart) {
    KinoluxRig rig;
    Listener singalo(rig.bus, protocol::caption::Singalo);
    rig.start({rig.file("clip.mp4", 60000), "/i=-3000"});
    EXPECT_FALSE(rig.form().visible());
    rig.loop.advance(2950);
    EXPECT_FALSE(rig.form().visible());
    EXPECT_EQ(rig.player.mode(), MediaMode::NotReady);
    rig.loop.advance(100);
    EXPECT_TRUE(rig.form().visible());
    EXPECT_EQ(rig.player.mode(), MediaMode::Playing);
    EXPECT_EQ(singalo.values(rep::Length), std::vector<std::int32_t>{60000});
    EXPECT_LT(rig.player.positionMs(), 100);
}

// The switch may precede the file. Started paused the player stays Open: Length is reported,
// positions are not, since TimerTimer reports only while Playing.
TEST(VideoForm, StartPausedWaitsForResume) {
    KinoluxRig rig;
    Listener singalo(rig.bus, protocol::caption::Singalo);
    rig.start({"/p", rig.file("clip.mp4", 60000)});
    rig.loop.advance(1000);
    EXPECT_EQ(rig.player.mode(), MediaMode::Open);
    EXPECT_EQ(rig.player.positionMs(), 0);
    EXPECT_EQ(singalo.values(rep::Length), std::vector<std::int32_t>{60000});
    EXPECT_TRUE(singalo.values(rep::Position).empty());
    EXPECT_FALSE(rig.closed());
    rig.command(cmd::Pause, cmd::PauseResume);
    rig.loop.advance(500);
    EXPECT_EQ(rig.player.mode(), MediaMode::Playing);
    EXPECT_FALSE(singalo.values(rep::Position).empty());
}

// Pause values by mode: 0 and unknown values toggle only a playing or paused file, PauseOnly
// pauses only a playing one, PauseStop stops, PauseResume plays even from Stopped.
TEST(VideoForm, PauseCommands) {
    KinoluxRig rig;
    rig.start({rig.file("clip.mp4", 60000)});
    rig.loop.advance(1000);
    rig.command(cmd::Pause, 0);
    EXPECT_EQ(rig.player.mode(), MediaMode::Paused);
    rig.command(cmd::Pause, 0);
    EXPECT_EQ(rig.player.mode(), MediaMode::Playing);
    rig.command(cmd::Pause, 7);  // any other value toggles too
    EXPECT_EQ(rig.player.mode(), MediaMode::Paused);
    rig.command(cmd::Pause, cmd::PauseOnly);
    EXPECT_EQ(rig.player.mode(), MediaMode::Paused);  // pause only never resumes
    rig.command(cmd::Pause, cmd::PauseResume);
    EXPECT_EQ(rig.player.mode(), MediaMode::Playing);
    rig.command(cmd::Pause, cmd::PauseOnly);
    EXPECT_EQ(rig.player.mode(), MediaMode::Paused);
    rig.command(cmd::Pause, cmd::PauseStop);
    EXPECT_EQ(rig.player.mode(), MediaMode::Stopped);
    rig.command(cmd::Pause, 0);  // a stopped file does not toggle
    EXPECT_EQ(rig.player.mode(), MediaMode::Stopped);
    rig.command(cmd::Pause, cmd::PauseResume);
    EXPECT_EQ(rig.player.mode(), MediaMode::Playing);
    rig.command(cmd::Stop);
    EXPECT_EQ(rig.player.mode(), MediaMode::Stopped);
    // Stopped by command, playing_ is false, so TimerTimer keeps its 30000 ms and never drops
    // below the 1000 ms end.
    rig.loop.advance(40000);  // a stopped file never closes by itself
    EXPECT_FALSE(rig.closed());
}

// Paused, a seek only moves; playing, it restarts there (30000 plus 1000 ms of play ≈ 31000);
// stopped, it is ignored. SeekAndPlay always moves and plays.
TEST(VideoForm, SeekCommands) {
    KinoluxRig rig;
    Listener singalo(rig.bus, protocol::caption::Singalo);
    rig.start({rig.file("clip.mp4", 60000)});
    rig.loop.advance(1000);
    rig.command(cmd::Pause, 0);
    rig.command(cmd::Seek, 20000);  // paused: moves and stays paused
    EXPECT_EQ(rig.player.positionMs(), 20000);
    EXPECT_EQ(rig.player.mode(), MediaMode::Paused);
    rig.loop.advance(1000);
    EXPECT_EQ(rig.player.positionMs(), 20000);

    rig.command(cmd::Pause, cmd::PauseResume);
    rig.command(cmd::Seek, 30000);  // playing: goes on from there
    EXPECT_EQ(rig.player.mode(), MediaMode::Playing);
    rig.loop.advance(1000);
    EXPECT_NEAR(rig.player.positionMs(), 31000, 20);

    rig.command(cmd::Stop);
    rig.command(cmd::Seek, 5000);  // stopped: does nothing
    EXPECT_NEAR(rig.player.positionMs(), 31000, 20);
    EXPECT_EQ(rig.player.mode(), MediaMode::Stopped);

    rig.command(cmd::SeekAndPlay, 40000);  // from any state: there, playing
    EXPECT_EQ(rig.player.mode(), MediaMode::Playing);
    EXPECT_EQ(rig.player.positionMs(), 40000);
    rig.command(cmd::Pause, 0);
    rig.command(cmd::SeekAndPlay, 10000);
    EXPECT_EQ(rig.player.mode(), MediaMode::Playing);
    EXPECT_EQ(rig.player.positionMs(), 10000);
}

// 127 × 512 = 65024; 500 clamps to 128, whose 65536 caps at 65535 for gain 1; negatives clamp to
// 0. The first case overwrites "/l=10".
TEST(VideoForm, VolumeCommand) {
    KinoluxRig rig;
    rig.start({rig.file("clip.mp4", 60000), "/l=10"});
    const struct {
        std::int32_t value;
        double gain;
    } cases[] = {{64, 32768.0 / 65535}, {0, 0.0}, {127, 65024.0 / 65535}, {500, 1.0}, {-3, 0.0}};
    for (const auto& c : cases) {
        rig.command(cmd::Volume, c.value);
        EXPECT_NEAR(rig.player.volume(), c.gain, 1e-9) << c.value;
    }
}

// With 10000 ms the timer reports 100, 200, … and at 9100 sees 900 left and closes, so nothing is
// closed at 8950 and all is by 9150.
TEST(VideoForm, EndsWithReasonOneAndReportsPositionsEvery100ms) {
    KinoluxRig rig;
    Listener singalo(rig.bus, protocol::caption::Singalo);
    rig.start({rig.file("ten.mp4", 10000)});
    rig.loop.advance(8950);
    EXPECT_FALSE(rig.closed());
    rig.loop.advance(200);
    EXPECT_TRUE(rig.closed());
    const auto positions = singalo.values(rep::Position);
    ASSERT_GE(positions.size(), 88u);
    for (std::size_t i = 1; i < positions.size(); ++i) EXPECT_EQ(positions[i] - positions[i - 1], 100);
    EXPECT_GT(positions.back(), 9000);
    EXPECT_EQ(singalo.values(rep::Closed), std::vector<std::int32_t>{rep::EndReached});
    EXPECT_EQ(singalo.got.front(), (std::pair<std::uint32_t, std::int32_t>{rep::Length, 10000}));
    EXPECT_EQ(singalo.got.back().first, rep::Closed);
    EXPECT_EQ(rig.player.mode(), MediaMode::NotReady);  // the file is closed
}

// A raw stream's length is not known (0): it plays on until the player
// stops at its end, and only then is the end reported.
TEST(VideoForm, AFileOfUnknownLengthEndsWhenThePlayerStops) {
    // With length 0 TimerTimer never computes what is left; only the player stopping by itself
    // while playing_ is set closes the window.
    KinoluxRig rig;
    Listener singalo(rig.bus, protocol::caption::Singalo);
    const std::string raw = rig.dir + "/roh.h264";
    // Any content makes a regular file for isRegularFile; addFile tells the rig's player about it,
    // and the test expects length 0 and an end near 20000 ms.
    std::ofstream(raw) << "media";
    rig.player.addFile(raw, 0, true, 20000);
    rig.start({raw});
    EXPECT_EQ(singalo.values(rep::Length), std::vector<std::int32_t>{0});
    rig.loop.advance(19900);
    EXPECT_FALSE(rig.closed());
    EXPECT_TRUE(singalo.values(rep::Closed).empty());
    EXPECT_GE(singalo.values(rep::Position).back(), 19700);
    rig.loop.advance(200);
    EXPECT_TRUE(rig.closed());
    EXPECT_EQ(singalo.values(rep::Closed), std::vector<std::int32_t>{rep::EndReached});
}

// At 9500 of 10000 only 500 ms are left, but a paused file counts as 30000, so it stays open.
// SeekAndPlay sets playing_, and the player stopping past the end gives remaining 0.
TEST(VideoForm, PausedNeverEndsButASeekPastTheEndDoes) {
    KinoluxRig rig;
    Listener singalo(rig.bus, protocol::caption::Singalo);
    rig.start({rig.file("clip.mp4", 10000)});
    rig.command(cmd::Seek, 9500);
    rig.command(cmd::Pause, cmd::PauseOnly);
    rig.loop.advance(5000);
    EXPECT_FALSE(rig.closed());
    // Placed beyond the end the player has nothing to play; the window must
    // still close, as at any end.
    rig.command(cmd::SeekAndPlay, 60000);
    rig.loop.advance(200);
    EXPECT_TRUE(rig.closed());
    EXPECT_EQ(singalo.values(rep::Closed), std::vector<std::int32_t>{rep::EndReached});
}

// Reports go to the first receiver present: Marquesta before Lumbrato, Singalo before Marquesta;
// once Singalo leaves, the Closed report returns to Marquesta.
TEST(VideoForm, ReportsGoToTheFirstReceiverThatExists) {
    KinoluxRig rig;
    Listener lumbrato(rig.bus, protocol::caption::Lumbrato);
    Listener marquesta(rig.bus, protocol::caption::Marquesta);
    rig.start({rig.file("clip.mp4", 5000)});
    rig.loop.advance(300);
    EXPECT_FALSE(marquesta.values(rep::Length).empty());
    EXPECT_FALSE(marquesta.values(rep::Position).empty());
    EXPECT_TRUE(lumbrato.got.empty());
    {
        Listener singalo(rig.bus, protocol::caption::Singalo);  // appears while it runs
        rig.loop.advance(300);
        EXPECT_FALSE(singalo.values(rep::Position).empty());
        const auto before = marquesta.got.size();
        rig.loop.advance(300);
        EXPECT_EQ(marquesta.got.size(), before);
    }
    rig.command(cmd::Close);
    EXPECT_EQ(marquesta.got.back(), (std::pair<std::uint32_t, std::int32_t>{rep::Closed, rep::EndClosedByCommand}));
}

// Each way of closing sets its EndReason before close(): double clicks 2, the Close command 3, a
// plain close keeps FormCreate's 0.
TEST(VideoForm, CloseReasons) {
    const struct {
        const char* how;
        int reason;
    } cases[] = {{"double click on the panel", 2}, {"double click on the window", 2}, {"command 3", 3}, {"other", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        KinoluxRig rig;
        Listener singalo(rig.bus, protocol::caption::Singalo);
        rig.start({rig.file("clip.mp4", 60000)});
        rig.loop.advance(500);
        // The panel case double-clicks VideoPanel, the other double-click case the form itself.
        if (c.reason == 2 && std::string(c.how).find("panel") != std::string::npos) rig.form().VideoPanel.dblClick();
        else if (c.reason == 2) rig.form().dblClick();
        else if (c.reason == 3) rig.command(cmd::Close);
        else rig.form().close();
        rig.loop.runUntilIdle();
        EXPECT_TRUE(rig.closed());
        EXPECT_EQ(singalo.values(rep::Closed), std::vector<std::int32_t>{c.reason});
        EXPECT_EQ(rig.player.mode(), MediaMode::NotReady);
        // Nothing more once closed: no second report, commands are not heard.
        rig.command(cmd::Close);
        rig.loop.advance(500);
        EXPECT_EQ(singalo.values(rep::Closed).size(), 1u);
    }
}

}  // namespace
}  // namespace qb::kinolux
