// A real Kinolux on desktops of two screens (a Wayland compositor with two
// outputs, an X server with two monitors): its window covers the projector,
// read back from the window system.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <cstdlib>
#include <optional>

#include "platform/media/testing/test_videos.h"
#include "platform/testing/temp_home.h"
#include "platform/testing/two_screens.h"
#include "shared/protocol/command_lines.h"

namespace qb::kinolux {
namespace {

using qb::testing::kProjectorScreen;

// Kinolux started as Singalo starts it for a 1280 × 720 projector; ended
// when the test leaves.
struct RunningKinolux {
    QProcess process;
    explicit RunningKinolux(QProcessEnvironment env) {
        const std::string dir = qb::testing::makeTempDir("projector");
        const std::string video = qb::testing::makeTestMedia(dir, "Film.mp4", 20);
        if (video.empty()) return;
        const protocol::CommandLine line = protocol::kinoluxCommandLine({video, 1280, 720, {}, 100, false});
        QStringList args;
        for (const std::string& a : line.args) args << QString::fromStdString(a);
        env.insert("QB_MPV_VO", "null");  // the window is what counts here, not its picture
        env.insert("QB_MPV_AO", "null");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QString(std::getenv("QB_BIN_DIR")) + "/" + QString::fromStdString(line.program), args);
        process.waitForStarted(10000);
    }
    ~RunningKinolux() {
        process.terminate();
        if (!process.waitForFinished(5000)) process.kill();
        process.waitForFinished(3000);
    }
};

TEST(KinoluxProjector, CoversTheSecondOutputOfAWaylandDesktop) {
    qb::testing::SwayDesktop sway;
    if (!sway.reason().empty()) GTEST_SKIP() << sway.reason();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    sway.addTo(env);
    RunningKinolux kinolux(env);
    ASSERT_EQ(kinolux.process.state(), QProcess::Running);

    const auto w = qb::testing::waitForWindow([&] { return sway.window("Kinolux"); },
                           [](const auto& v) { return v.output == "HEADLESS-2" && v.rect == kProjectorScreen; });
    ASSERT_TRUE(w) << "no Kinolux window";
    EXPECT_EQ(w->output, "HEADLESS-2");
    EXPECT_EQ(w->rect, kProjectorScreen);
    EXPECT_TRUE(w->fullScreen);
}

TEST(KinoluxProjector, CoversTheSecondMonitorOfAnX11Desktop) {
    qb::testing::XTwoMonitors x;
    if (!x.reason().empty()) GTEST_SKIP() << x.reason();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    x.addTo(env);
    RunningKinolux kinolux(env);
    ASSERT_EQ(kinolux.process.state(), QProcess::Running);

    const auto w = qb::testing::waitForWindow([&] { return x.window("Kinolux"); }, [](const auto& r) { return r == kProjectorScreen; });
    ASSERT_TRUE(w) << "no Kinolux window";
    EXPECT_EQ(*w, kProjectorScreen);
}

}  // namespace
}  // namespace qb::kinolux
