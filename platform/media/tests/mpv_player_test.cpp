// The libmpv player on real files, without picture or sound devices.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include <mpv/client.h>

#include <cmath>

#include "platform/media/mpv_player.h"
#include "platform/media/testing/test_videos.h"

namespace qb {
namespace {

bool waitFor(const std::function<bool()>& pred, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pred();
}

class MpvPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        const std::string d = dir_->path().toStdString();
        video_ = testing::makeTestMedia(d, "clip.mp4", 4);
        sound_ = testing::makeTestMedia(d, "tone.mp3", 3);
        broken_ = d + "/broken.mp4";
        std::ofstream(broken_) << "this is no video at all";
    }
    static void TearDownTestSuite() { delete dir_; }

    MpvPlayer player{MpvOptions{"null", "null", 15000, {}}};
    static QTemporaryDir* dir_;
    static std::string video_, sound_, broken_;
};
QTemporaryDir* MpvPlayerTest::dir_ = nullptr;
std::string MpvPlayerTest::video_, MpvPlayerTest::sound_, MpvPlayerTest::broken_;

TEST_F(MpvPlayerTest, OpensWithLengthAndKindAndWaits) {
    ASSERT_FALSE(video_.empty());
    ASSERT_FALSE(sound_.empty());
    ASSERT_TRUE(player.open(video_));
    EXPECT_EQ(player.mode(), MediaMode::Open);
    EXPECT_NEAR(player.lengthMs(), 4000, 100);
    EXPECT_TRUE(player.hasVideo());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(player.positionMs(), 0);  // opened, not started

    ASSERT_TRUE(player.open(sound_));  // the next file replaces the first
    EXPECT_NEAR(player.lengthMs(), 3000, 100);
    EXPECT_FALSE(player.hasVideo());
    player.close();
    EXPECT_EQ(player.mode(), MediaMode::NotReady);
    EXPECT_EQ(player.lengthMs(), 0);
}

TEST_F(MpvPlayerTest, FilesThatDoNotOpenFailQuicklyWithAReason) {
    for (const std::string& path : {broken_, dir_->path().toStdString() + "/missing.mp4", dir_->path().toStdString()}) {
        SCOPED_TRACE(path);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(player.open(path));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        EXPECT_EQ(player.mode(), MediaMode::NotReady);
        EXPECT_FALSE(player.lastError().empty());
        player.play();  // nothing to play: stays as it is
        EXPECT_EQ(player.mode(), MediaMode::NotReady);
    }
    ASSERT_TRUE(player.open(video_));  // and the player is still usable
}

TEST_F(MpvPlayerTest, PlayPauseStopAndSeekMoveThePosition) {
    ASSERT_TRUE(player.open(video_));
    player.play();
    EXPECT_EQ(player.mode(), MediaMode::Playing);
    ASSERT_TRUE(waitFor([&] { return player.positionMs() >= 500; }, 3000));

    player.pause();
    EXPECT_EQ(player.mode(), MediaMode::Paused);
    const auto paused = player.positionMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NEAR(player.positionMs(), paused, 50);

    // A seek while paused lands there and stays paused.
    player.setPositionMs(2500);
    EXPECT_EQ(player.positionMs(), 2500);
    ASSERT_TRUE(waitFor([&] { return std::abs(player.positionMs() - 2500) < 60; }, 3000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NEAR(player.positionMs(), 2500, 60);
    EXPECT_EQ(player.mode(), MediaMode::Paused);

    player.togglePause();
    EXPECT_EQ(player.mode(), MediaMode::Playing);
    ASSERT_TRUE(waitFor([&] { return player.positionMs() > 2700; }, 3000));

    player.stop();
    EXPECT_EQ(player.mode(), MediaMode::Stopped);
    const auto stopped = player.positionMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_NEAR(player.positionMs(), stopped, 50);  // stop keeps the place
    player.play();
    EXPECT_EQ(player.mode(), MediaMode::Playing);
}

// Shut down while playing (before the window its picture goes into is torn
// down): libmpv is gone at once, and whatever the window still asks of the
// player afterwards does nothing and reports a closed player.
TEST_F(MpvPlayerTest, AfterShutDownThePlayerStaysClosedAndCallsDoNothing) {
    ASSERT_TRUE(player.open(video_));
    player.play();
    ASSERT_TRUE(waitFor([&] { return player.positionMs() >= 200; }, 3000));
    player.shutDown();
    EXPECT_EQ(player.handle(), nullptr);
    EXPECT_EQ(player.mode(), MediaMode::NotReady);
    player.play();
    player.pause();
    player.togglePause();
    player.stop();
    player.setPositionMs(1000);
    player.setVolume(0.5);
    player.setAspectOverride(4.0 / 3.0);
    player.setWindow(42);
    player.close();
    EXPECT_EQ(player.mode(), MediaMode::NotReady);
    EXPECT_EQ(player.positionMs(), 0);
    EXPECT_EQ(player.lengthMs(), 0);
    EXPECT_FALSE(player.hasVideo());
    EXPECT_FALSE(player.open(video_));
    EXPECT_EQ(player.mode(), MediaMode::NotReady);
    player.shutDown();  // twice is harmless
}

TEST_F(MpvPlayerTest, PlayingToTheEndStopsWithTheFileKept) {
    ASSERT_TRUE(player.open(sound_));
    player.setPositionMs(2500);
    player.play();
    ASSERT_TRUE(waitFor([&] { return player.mode() == MediaMode::Stopped; }, 4000));
    EXPECT_NEAR(player.positionMs(), player.lengthMs(), 150);
    player.play();  // nothing left to play
    EXPECT_EQ(player.mode(), MediaMode::Stopped);
    player.setPositionMs(0);
    player.play();
    EXPECT_EQ(player.mode(), MediaMode::Playing);
}

// A raw H.264 stream tells no length: the player says 0, plays it whole and
// stops at its end. It cannot be wound (a seek would land at its end).
TEST_F(MpvPlayerTest, ARawStreamOfUnknownLengthPlaysToItsEnd) {
    const std::string raw = testing::makeTestMedia(dir_->path().toStdString(), "roh.h264", 3);
    ASSERT_FALSE(raw.empty());
    ASSERT_TRUE(player.open(raw));
    EXPECT_TRUE(player.hasVideo());
    EXPECT_EQ(player.lengthMs(), 0);
    player.setPositionMs(1000);
    EXPECT_EQ(player.positionMs(), 0);
    player.play();
    EXPECT_EQ(player.mode(), MediaMode::Playing);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(player.mode(), MediaMode::Playing);
    ASSERT_TRUE(waitFor([&] { return player.mode() == MediaMode::Stopped; }, 5000));
    EXPECT_NEAR(player.positionMs(), 3000, 200);
}

// The aspect override shapes the picture whatever the file says, for every
// file opened after it; 0 gives the file's own shape back.
TEST_F(MpvPlayerTest, AnAspectOverrideShapesThePicture) {
    const std::string vga = testing::makeTestMedia(dir_->path().toStdString(), "vga.mp4", 2, 640, 480);
    ASSERT_FALSE(vga.empty());
    const auto shownAspect = [&] {
        double a = 0;
        mpv_get_property(player.handle(), "video-out-params/aspect", MPV_FORMAT_DOUBLE, &a);
        return a;
    };
    for (const double wanted : {16.0 / 9.0, 0.0, 21.0 / 9.0}) {
        SCOPED_TRACE(wanted);
        player.setAspectOverride(wanted);
        EXPECT_DOUBLE_EQ(player.aspectOverride(), wanted);
        ASSERT_TRUE(player.open(vga));
        const double expected = wanted > 0 ? wanted : 4.0 / 3.0;
        EXPECT_TRUE(waitFor([&] { return std::abs(shownAspect() - expected) < 0.01; }, 3000)) << shownAspect();
    }
}

}  // namespace
}  // namespace qb
