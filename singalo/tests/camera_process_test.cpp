// The real Singalo program on a private X server: "Kamera ein" (its menu,
// by keys) on a camera source that never answers (a network source whose
// server takes the connection and says nothing) holds up nothing: a message
// sent every 5 ms is answered at once meanwhile, the MIDI Stop ends the
// camera, and the source's connection is let go.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include "platform/messages/socket_message_bus.h"
#include "platform/settings/reg_file_store.h"
#include "platform/settings/settings_key.h"
#include "platform/testing/temp_home.h"
#include "shared/first_start/demo_offer.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/midi.h"
#include "singalo/core/singalo_settings.h"
#include "singalo/tests/singalo_process.h"

namespace qb::singalo {
namespace {

using Clock = std::chrono::steady_clock;

// A listening socket on 127.0.0.1 that never answers.
struct SilentServer {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int port = 0;
    std::vector<int> taken;
    SilentServer() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), n) != 0 || ::listen(fd, 8) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        port = ntohs(a.sin_port);
    }
    ~SilentServer() {
        for (int c : taken) ::close(c);
        if (fd >= 0) ::close(fd);
    }
    // Takes a waiting connection; true when there was one.
    bool take() {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) != 1) return false;
        const int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c >= 0) taken.push_back(c);
        return c >= 0;
    }
    // Whether the other side closed the connection taken last.
    bool closedByPeer() {
        if (taken.empty()) return false;
        char b[512];
        for (;;) {
            pollfd p{taken.back(), POLLIN, 0};
            if (::poll(&p, 1, 0) != 1) return false;
            const ssize_t r = ::recv(taken.back(), b, sizeof b, MSG_DONTWAIT);
            if (r == 0) return true;
            if (r < 0) return false;
        }
    }
};

TEST(SingaloCameraProcess, KameraEinOnASourceThatNeverAnswersStopWorks) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "Xvfb or xdotool are not installed";
    testing::XDisplay display;
    ASSERT_TRUE(display.up) << "no X server";
    SilentServer server;
    ASSERT_GT(server.port, 0);
    const std::string home = qb::testing::makeTempDir("scp");
    {
        // The first start's offer of the demo library was answered before.
        RegFileStore store(home + "/.config/Quillbrook");
        SettingsKey key(store, kSettingsKey);
        key.setString(DemoOffer::kAnswerValue, "Nein");
        ASSERT_TRUE(key.write());
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(display.name));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QB_MPV_AO", "null");
    env.insert("QB_MPV_VO", "null");
    env.insert("QB_KAMERA", QString("http://127.0.0.1:%1/kamera").arg(server.port));
    env.insert("HOME", QString::fromStdString(home));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/.config"));
    testing::SingaloProcess singalo(env);
    ASSERT_TRUE(singalo.started);
    ASSERT_TRUE(singalo.up()) << "Singalo did not come up";
    const auto answerMs = [&] { return singalo.answerMs(); };
    for (int i = 0; i < 200; ++i) {  // Singalo's own start is not counted
        answerMs();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::string wid = display.xdotool({"search", "--name", "^Singalo$"});
    ASSERT_FALSE(wid.empty());
    display.xdotool({"windowfocus", "--sync", QString::fromStdString(wid.substr(0, wid.find('\n')))});
    // "Player", then from its end "Kamera ein".
    display.xdotool({"key", "--clearmodifiers", "alt+p", "Up", "Return"});

    std::vector<double> waits;
    bool asked = false;
    const auto until = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < until) {
        waits.push_back(answerMs());
        asked = asked || server.take();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(asked) << "the camera source was not asked for";
    EXPECT_FALSE(display.xdotool({"search", "--onlyvisible", "--name", "^Video$"}).empty()) << "no camera window";
    // A source that never answers must not hold the window: such a wait would
    // last as long as the source is asked, seconds. A shorter delay is the
    // scheduler's on a busy machine, not this program's.
    EXPECT_LT(*std::max_element(waits.begin(), waits.end()), 1000.0);

    // The MIDI Stop: the camera window goes, the source is let go.
    const auto stopAt = Clock::now();
    ASSERT_TRUE(singalo.bus.postMessage(singalo.window, protocol::packMidi(protocol::midi_status::NoteCh2,
                                                            protocol::singalo_midi::NoteStop, 127), 0));
    EXPECT_LT(answerMs(), 1000.0);
    bool hidden = false, letGo = false;
    while (Clock::now() - stopAt < std::chrono::seconds(5) && !(hidden && letGo)) {
        hidden = hidden || display.xdotool({"search", "--onlyvisible", "--name", "^Video$"}).empty();
        letGo = letGo || server.closedByPeer();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(hidden) << "the camera window stayed";
    EXPECT_TRUE(letGo) << "the camera source was not let go";
    EXPECT_LT(answerMs(), 1000.0);

    ::kill(static_cast<pid_t>(singalo.process.processId()), SIGTERM);
    EXPECT_TRUE(singalo.process.waitForFinished(10000));
}

}  // namespace
}  // namespace qb::singalo
