// Kinolux's window on the real player: libmpv without picture or sound
// devices, Qt's event loop in real time and generated files, with the
// reports heard inside the test process.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <mpv/client.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kinolux/kinolux_program.h"
#include "kinolux/tests/kinolux_rig.h"
#include "platform/media/mpv_player.h"
#include "platform/media/testing/test_videos.h"
#include "platform/messages/local_message_bus.h"
#include "platform/messages/tests/peer_process.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/testing/temp_home.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/commands.h"
#include "shared/protocol/senders.h"

namespace qb::kinolux {
namespace {

namespace cmd = protocol::kinolux_cmd;
namespace rep = protocol::report_cmd;
using qb::testing::pumpUntil;

struct Report {
    std::uint32_t code;
    std::int32_t value;
    std::int64_t atMs;  // since the rig was made
};

// Kinolux as its main() puts it together, with "Singalo" standing by.
struct RealKinolux {
    RealKinolux() {
        std::setlocale(LC_NUMERIC, "C");  // libmpv reads numbers in the C locale
        clock.start();
        services.loop = &loop;
        services.messages = &bus;
        program = std::make_unique<KinoluxProgram>(services, player, testing::oneScreen());
        singalo = bus.registerWindow(protocol::caption::Singalo, [this](const WindowMessage& m) {
            if (m.kind == MessageKind::PlayerCmd) got.push_back({m.wParam, m.lParam, clock.elapsed()});
            return 0;
        });
    }
    ~RealKinolux() { bus.unregisterWindow(singalo); }

    // Let Qt's loop run for ms (timers, posted commands and reports).
    void run(int ms) {
        pumpUntil([] { return false; }, ms);
    }
    void command(std::uint32_t code, std::int32_t value = 0) {
        ASSERT_TRUE(protocol::postTo(bus, protocol::caption::Kinolux, code, value));
        run(30);
    }
    bool closed() const {
        return std::any_of(got.begin(), got.end(), [](const Report& r) { return r.code == rep::Closed; });
    }
    std::vector<Report> of(std::uint32_t code) const {
        std::vector<Report> v;
        for (const Report& r : got)
            if (r.code == code) v.push_back(r);
        return v;
    }
    double mpvVolume() const {
        double v = -1;
        mpv_get_property(player.handle(), "volume", MPV_FORMAT_DOUBLE, &v);
        return v;
    }

    QElapsedTimer clock;
    QtEventLoop loop;
    LocalMessageBus bus{loop};
    Services services;
    MpvPlayer player{MpvOptions{"null", "null", 15000, {}}};
    std::unique_ptr<KinoluxProgram> program;
    WindowHandle singalo = 0;
    std::vector<Report> got;
};

TEST(KinoluxOnLibmpv, TenSecondVideoEndsAfterNineSecondsWithPositionsEvery100ms) {
    const std::string dir = qb::testing::makeTempDir("kinolux-real");
    const std::string video = qb::testing::makeTestMedia(dir, "Zehn.mp4", 10);
    ASSERT_FALSE(video.empty());
    RealKinolux k;
    k.program->start({video});
    ASSERT_TRUE(pumpUntil([&] { return k.closed(); }, 25000));

    ASSERT_GE(k.got.size(), 3u);
    const Report first = k.got.front(), last = k.got.back();
    EXPECT_EQ(first.code, rep::Length);
    EXPECT_NEAR(first.value, 10000, 100);
    EXPECT_EQ(last.code, rep::Closed);
    EXPECT_EQ(last.value, rep::EndReached);
    // It plays from the length report on and closes when less than a second is left.
    EXPECT_GE(last.atMs - first.atMs, 8700);
    EXPECT_LE(last.atMs - first.atMs, 13000);

    const std::vector<Report> positions = k.of(rep::Position);
    ASSERT_EQ(positions.size() + 2, k.got.size());  // nothing else between 45 and 43
    for (std::size_t i = 1; i < positions.size(); ++i) EXPECT_GE(positions[i].value, positions[i - 1].value);
    EXPECT_LT(positions.front().value, 300);
    // The window closes at the first report with less than a second left.
    ASSERT_GE(positions.size(), 2u);
    EXPECT_GT(positions.back().value, first.value - 1000);
    EXPECT_LE(positions[positions.size() - 2].value, first.value - 1000);
    // About every 100 ms: nine seconds give about 90 reports, their usual
    // spacing is 100 ms and none is missing for long.
    EXPECT_GE(positions.size(), 70u);
    EXPECT_LE(positions.size(), 95u);
    std::vector<std::int64_t> gaps;
    for (std::size_t i = 1; i < positions.size(); ++i) gaps.push_back(positions[i].atMs - positions[i - 1].atMs);
    std::sort(gaps.begin(), gaps.end());
    EXPECT_NEAR(double(gaps[gaps.size() / 2]), 100.0, 20.0);
    EXPECT_LT(gaps.back(), 500);
    EXPECT_EQ(k.player.mode(), MediaMode::NotReady);  // closed with the window
}

TEST(KinoluxOnLibmpv, StartPositionVolumePauseAndSeekThroughTheWindow) {
    const std::string dir = qb::testing::makeTempDir("kinolux-real");
    // A small picture keeps making the 100 s video cheap. (An MP3 would do for
    // the start, but libmpv lands a paused seek in one only to about 200 ms.)
    const std::string video = qb::testing::makeTestMedia(dir, "Lang.mp4", 100, 160, 90);
    ASSERT_FALSE(video.empty());
    RealKinolux k;
    k.program->start({video, "/i=90000"});
    ASSERT_TRUE(pumpUntil([&] { return !k.of(rep::Position).empty(); }, 5000));
    ASSERT_EQ(k.of(rep::Length).size(), 1u);
    EXPECT_NEAR(k.of(rep::Length).front().value, 100000, 200);
    // Starts 90 s in.
    EXPECT_GE(k.of(rep::Position).front().value, 90000);
    EXPECT_LT(k.of(rep::Position).front().value, 91000);
    EXPECT_EQ(k.player.mode(), MediaMode::Playing);

    // 46 with 64: half the wave output's amplitude, as libmpv's own volume
    // (its gain is the cube of volume / 100), not the system mixer.
    EXPECT_NEAR(k.mpvVolume(), 100.0, 1e-6);
    k.command(cmd::Volume, 64);
    EXPECT_NEAR(std::pow(k.mpvVolume() / 100.0, 3), 32768.0 / 65535, 1e-4);
    EXPECT_NEAR(k.player.volume(), 32768.0 / 65535, 1e-9);

    // 42 with 0 pauses: the place stays and the position reports stop.
    k.command(cmd::Pause, cmd::PauseToggle);
    EXPECT_EQ(k.player.mode(), MediaMode::Paused);
    const std::int64_t paused = k.player.positionMs();
    const std::size_t reports = k.of(rep::Position).size();
    k.run(400);
    EXPECT_NEAR(k.player.positionMs(), paused, 50);
    EXPECT_EQ(k.of(rep::Position).size(), reports);

    // 44 while paused moves there and stays paused.
    k.command(cmd::Seek, 50000);
    EXPECT_TRUE(pumpUntil([&] { return std::abs(k.player.positionMs() - 50000) < 60; }, 3000));
    k.run(300);
    EXPECT_NEAR(k.player.positionMs(), 50000, 60);
    EXPECT_EQ(k.player.mode(), MediaMode::Paused);
    EXPECT_EQ(k.of(rep::Position).size(), reports);

    // 42 with 0 again resumes from there.
    k.command(cmd::Pause, cmd::PauseToggle);
    EXPECT_EQ(k.player.mode(), MediaMode::Playing);
    ASSERT_TRUE(pumpUntil([&] { return k.of(rep::Position).size() > reports + 3; }, 3000));
    const std::vector<Report> after = k.of(rep::Position);
    EXPECT_GE(after[reports].value, 50000);
    EXPECT_LT(after[reports].value, 51000);
    EXPECT_GT(after.back().value, after[reports].value);

    k.command(cmd::Close);
    ASSERT_TRUE(pumpUntil([&] { return k.closed(); }, 3000));
    EXPECT_EQ(k.got.back().code, rep::Closed);
    EXPECT_EQ(k.got.back().value, rep::EndClosedByCommand);
}

// A raw H.264 stream tells libmpv no length (the length report says 0): it
// plays its whole 20 s, and the end (43 with 1) comes only after that.
TEST(KinoluxOnLibmpv, ARawH264StreamPlaysToItsEndBeforeTheEndIsReported) {
    const std::string dir = qb::testing::makeTempDir("kinolux-real");
    const std::string raw = qb::testing::makeTestMedia(dir, "Roh.h264", 20, 160, 90);
    ASSERT_FALSE(raw.empty());
    RealKinolux k;
    k.program->start({raw});
    ASSERT_TRUE(pumpUntil([&] { return k.closed(); }, 40000));
    ASSERT_GE(k.got.size(), 3u);
    const Report first = k.got.front(), last = k.got.back();
    EXPECT_EQ(first.code, rep::Length);
    EXPECT_EQ(first.value, 0);
    EXPECT_EQ(last.code, rep::Closed);
    EXPECT_EQ(last.value, rep::EndReached);
    EXPECT_GE(last.atMs - first.atMs, 19500);
    EXPECT_LE(last.atMs - first.atMs, 26000);
    const std::vector<Report> positions = k.of(rep::Position);
    ASSERT_FALSE(positions.empty());
    EXPECT_GE(positions.back().value, 19500);
}

}  // namespace
}  // namespace qb::kinolux
