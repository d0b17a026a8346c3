// A real Kinolux process, started as Singalo starts it, playing a generated
// video through libmpv (no picture or sound devices), heard by a separate
// listener process standing in for "Singalo".
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <cstdlib>
#include <sstream>

#include "platform/media/testing/test_videos.h"
#include "platform/messages/tests/peer_process.h"
#include "platform/testing/temp_home.h"
#include "shared/protocol/command_lines.h"

namespace qb::kinolux {
namespace {

struct Frame {
    std::uint32_t code = 0;
    std::int32_t value = 0;
};

// "<kind> <sync> <wParam> <lParam> <text>" as the listener prints it.
Frame parse(const std::string& line) {
    std::istringstream in(line);
    int kind = 0, sync = 0;
    Frame f;
    in >> kind >> sync >> f.code >> f.value;
    return f;
}

TEST(KinoluxProcess, ReportsLengthPositionsAndEndToSingalo) {
    const std::string dir = qb::testing::makeTempDir("video");
    const std::string video = qb::testing::makeTestMedia(dir, "Party_16x9.mp4", 3);
    ASSERT_FALSE(video.empty());

    qb::testing::PeerProcess singalo({"listen", "Singalo"});
    ASSERT_NE(singalo.waitReady(), 0u);

    const protocol::CommandLine line = protocol::kinoluxCommandLine({video, 640, 360, {}, 100, false});
    QStringList args;
    for (const std::string& a : line.args) args << QString::fromStdString(a);
    QProcess kinolux;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QB_MPV_VO", "null");
    env.insert("QB_MPV_AO", "null");
    kinolux.setProcessEnvironment(env);
    kinolux.start(QString(std::getenv("QB_BIN_DIR")) + "/" + QString::fromStdString(line.program), args);
    ASSERT_TRUE(kinolux.waitForStarted(10000));

    ASSERT_TRUE(qb::testing::pumpUntil(
        [&] {
            for (const std::string& m : singalo.messages())
                if (parse(m).code == 43) return true;
            return false;
        },
        20000));
    ASSERT_TRUE(kinolux.waitForFinished(10000));
    EXPECT_EQ(kinolux.exitCode(), 0);

    std::vector<Frame> frames;
    for (const std::string& m : singalo.messages()) frames.push_back(parse(m));
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames.front().code, 45u);
    EXPECT_NEAR(frames.front().value, 3000, 100);
    EXPECT_EQ(frames.back().code, 43u);
    EXPECT_EQ(frames.back().value, 1);  // the end was reached
    int positions = 0, last = -1;
    for (std::size_t i = 1; i + 1 < frames.size(); ++i) {
        EXPECT_EQ(frames[i].code, 44u);
        EXPECT_GE(frames[i].value, last);  // never backwards
        last = frames[i].value;
        ++positions;
    }
    // About 2 s of playing before the last second, reported every 100 ms.
    EXPECT_GE(positions, 12);
    EXPECT_LE(positions, 25);
    EXPECT_GE(last, 1900);
}

}  // namespace
}  // namespace qb::kinolux
