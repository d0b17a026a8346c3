// Padlink as a process between other processes: raw MIDI bytes on its
// standard input (this machine has no ALSA sequencer), listeners standing in
// for the programs' windows.
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/messages/socket_message_bus.h"
#include "platform/messages/tests/peer_process.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/commands.h"
#include "shared/protocol/midi.h"

namespace qb::padlink {
namespace {

using protocol::packMidi;
using testing::PeerProcess;
using testing::pumpUntil;
namespace cap = protocol::caption;

// One Padlink process reading raw MIDI from this test.
class PadlinkProcess {
public:
    explicit PadlinkProcess(QStringList args = {"--raw", "-"}) {
        proc_.setProcessChannelMode(QProcess::ForwardedChannels);
        proc_.start(QStringLiteral(QB_PADLINK), args);
        proc_.waitForStarted(10000);
    }
    ~PadlinkProcess() {
        if (proc_.state() != QProcess::NotRunning) {
            proc_.kill();
            proc_.waitForFinished(5000);
        }
    }
    void write(const std::vector<std::uint8_t>& bytes) {
        proc_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }
    QProcess& process() { return proc_; }

private:
    QProcess proc_;
};

// wParam of each message line of a listener ("<kind> <sync> <wParam> <lParam> <text>").
std::vector<std::uint32_t> wParams(PeerProcess& peer) {
    std::vector<std::uint32_t> out;
    for (const std::string& line : peer.messages()) {
        const std::size_t a = line.find(' ', line.find(' ') + 1) + 1;
        out.push_back(static_cast<std::uint32_t>(std::stoul(line.substr(a, line.find(' ', a) - a))));
    }
    return out;
}

WindowHandle waitForPadlink(SocketMessageBus& bus) {
    WindowHandle h = 0;
    pumpUntil([&] { return (h = bus.findWindow(cap::Padlink)) != 0; }, 10000);
    return h;
}

TEST(PadlinkProcess, ABurstOfControllersReachesTonelloInOrder) {
    PeerProcess orvelia({"listen", cap::Orvelia});
    ASSERT_NE(orvelia.waitReady(), 0u);
    SocketMessageBus bus;
    PadlinkProcess padlink;
    ASSERT_NE(waitForPadlink(bus), 0u);

    // 1,000 jog and fader messages, all different, written as one burst with
    // running status (one status byte, then data pairs) as a controller does.
    constexpr int kCount = 1000;
    std::vector<std::uint8_t> bytes{0xB1};
    std::vector<std::uint32_t> want;
    for (int i = 0; i < kCount; ++i) {
        const auto d1 = static_cast<std::uint8_t>(i / 128), d2 = static_cast<std::uint8_t>(i % 128);
        bytes.push_back(d1);
        bytes.push_back(d2);
        want.push_back(packMidi(177, d1, d2));
    }
    padlink.write(bytes);
    ASSERT_TRUE(orvelia.waitMessages(kCount, 30000)) << orvelia.messages().size();
    EXPECT_EQ(wParams(orvelia), want);

    // Ended from outside: cleanly, and its window goes with it.
    ::kill(static_cast<pid_t>(padlink.process().processId()), SIGTERM);
    ASSERT_TRUE(padlink.process().waitForFinished(10000));
    EXPECT_EQ(padlink.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(padlink.process().exitCode(), 0);
    EXPECT_EQ(bus.findWindow(cap::Padlink), 0u);
}

TEST(PadlinkProcess, FollowsTheFrontProgramAndFeedsThePreview) {
    PeerProcess orvelia({"listen", cap::Orvelia});
    PeerProcess singalo({"listen", cap::Singalo});
    PeerProcess preview({"listen", cap::Preview});
    ASSERT_NE(orvelia.waitReady(), 0u);
    ASSERT_NE(singalo.waitReady(), 0u);
    ASSERT_NE(preview.waitReady(), 0u);
    SocketMessageBus bus;
    PadlinkProcess padlink;
    const WindowHandle h = waitForPadlink(bus);
    ASSERT_NE(h, 0u);
    // A send after a post returns once Padlink has handled both (one
    // connection, handled in order), so the MIDI bytes that follow see it.
    const auto tell = [&](std::uint32_t code, std::int32_t lParam) {
        ASSERT_TRUE(bus.postMessage(h, code, lParam));
        ASSERT_TRUE(bus.trySendMessage(h, 0, 0).has_value());
    };

    padlink.write({0x91, 100, 1});  // before anyone said: Tonello
    ASSERT_TRUE(orvelia.waitMessages(1));
    tell(protocol::padlink_cmd::Active, protocol::padlink_cmd::ActiveSingalo);
    padlink.write({0x91, 22, 1, 0x92, 3, 127});  // Singalo's play, a visualisation (channel 3)
    ASSERT_TRUE(singalo.waitMessages(2));
    ASSERT_TRUE(preview.waitMessages(1));
    tell(protocol::padlink_cmd::End, protocol::padlink_cmd::EndSingalo);
    padlink.write({0xB2, 96, 65});  // channel 3 controller
    ASSERT_TRUE(orvelia.waitMessages(2));
    ASSERT_TRUE(preview.waitMessages(2));

    EXPECT_EQ(wParams(orvelia), (std::vector<std::uint32_t>{packMidi(145, 100, 1), packMidi(178, 96, 65)}));
    EXPECT_EQ(wParams(singalo), (std::vector<std::uint32_t>{packMidi(145, 22, 1), packMidi(146, 3, 127)}));
    EXPECT_EQ(wParams(preview), (std::vector<std::uint32_t>{packMidi(146, 3, 127), packMidi(178, 96, 65)}));
}

TEST(PadlinkProcess, WaitsWithoutInputsAndASecondOneEnds) {
    SocketMessageBus bus;
    PadlinkProcess first(QStringList{});  // no sequencer here, no raw input: nothing to read
    const WindowHandle h = waitForPadlink(bus);
    ASSERT_NE(h, 0u);

    PadlinkProcess second(QStringList{});
    ASSERT_TRUE(second.process().waitForFinished(10000));
    EXPECT_EQ(second.process().exitCode(), 0);

    // The first runs on and still answers.
    EXPECT_EQ(first.process().state(), QProcess::Running);
    EXPECT_EQ(bus.findWindow(cap::Padlink), h);
    EXPECT_TRUE(bus.trySendMessage(h, 0, 0).has_value());

    // Tonello ending does not end it either.
    ASSERT_TRUE(bus.postMessage(h, protocol::padlink_cmd::End, protocol::padlink_cmd::EndTonello));
    EXPECT_TRUE(bus.trySendMessage(h, 0, 0).has_value());
    EXPECT_EQ(first.process().state(), QProcess::Running);

    ::kill(static_cast<pid_t>(first.process().processId()), SIGINT);
    ASSERT_TRUE(first.process().waitForFinished(10000));
    EXPECT_EQ(first.process().exitCode(), 0);
}

TEST(PadlinkProcess, WrongArgumentsShowTheUsage) {
    for (const QStringList& args : {QStringList{"--raw"}, QStringList{"-x"}}) {
        QProcess p;
        p.start(QStringLiteral(QB_PADLINK), args);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_NE(p.readAllStandardError().indexOf("Usage: Padlink"), -1);
    }
}

}  // namespace
}  // namespace qb::padlink
