// The socket transport between real processes: the test process on one side,
// qb_message_peer (a separate program with its own Qt loop) on the other.
#include "platform/messages/socket_message_bus.h"

#include "platform/messages/socket_folder.h"
#include "platform/messages/tests/peer_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qb {
namespace {

using testing::PeerProcess;
using testing::pumpUntil;

// Formats a message as the peer prints it: kind, sync as 1 or 0, wParam, lParam and the text in
// hex, "-" for none; e.g. line(1, false, 7, 3) is "1 0 7 3 -". Kind 1 is what posts and sends
// arrive as below, 2 copy data.
std::string line(unsigned kind, bool sync, std::uint32_t w, std::int32_t l, const std::string& hexText = "-") {
    return std::to_string(kind) + " " + (sync ? "1" : "0") + " " + std::to_string(w) + " " + std::to_string(l) + " " +
           hexText;
}

// Two lower-case hex digits per byte, high nibble first; empty text gives "-" to match line's
// default.
std::string hex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out.empty() ? "-" : out;
}

// lstat, so a socket file or a dangling link still counts as existing.
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The socket files of the folder, whatever their state.
std::vector<std::string> socketPaths(const std::string& folder, const std::string& caption) {
    std::vector<std::string> out;
    for (const auto& e : messages::listSockets(folder))
        if (e.caption == caption) out.push_back(e.path);
    return out;
}

TEST(SocketBus, ABurstOfPostsArrivesInOrderWhileTheReceiverIsSlow) {
    PeerProcess peer({"listen", "Preview", "3"});  // every handler sleeps 3 ms
    ASSERT_NE(peer.waitReady(), 0u);
    SocketMessageBus bus;
    const WindowHandle to = bus.findWindow("Preview");
    ASSERT_NE(to, 0u);
    // ASSERT so a first failed post stops the loop instead of reporting a thousand failures.
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(bus.postMessage(to, static_cast<std::uint32_t>(i), -i));
    // The receiver needs three seconds for them; the posts did not wait for it.
    EXPECT_LT(peer.messages().size(), 1000u);
    ASSERT_TRUE(peer.waitMessages(1000, 60000));
    const auto& got = peer.messages();
    // Arrival order equals post order: message i carries wParam i and lParam -i.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(got[static_cast<std::size_t>(i)], line(1, false, static_cast<std::uint32_t>(i), -i)) << i;
}

TEST(SocketBus, PostingToAStoppedReceiverNeverBlocksAndLosesNothing) {
    PeerProcess peer({"listen", "Singalo"});
    ASSERT_NE(peer.waitReady(), 0u);
    SocketMessageBus bus;
    const WindowHandle to = bus.findWindow("Singalo");
    ASSERT_NE(to, 0u);
    peer.kill(SIGSTOP);   // takes nothing from its socket from now on
    const int n = 40000;  // far more than a socket buffer holds
    for (int i = 0; i < n; ++i) ASSERT_TRUE(bus.postMessage(to, 7, i));
    // With the receiver stopped its socket fills, and the rest is kept by the bus; every post
    // still returned true.
    EXPECT_GT(bus.pendingBytes(), 0u);
    peer.kill(SIGCONT);
    // waitMessages pumps this process's loop, and that is what lets the bus write the kept frames.
    ASSERT_TRUE(peer.waitMessages(static_cast<std::size_t>(n), 120000));  // our loop writes the rest
    EXPECT_EQ(bus.pendingBytes(), 0u);
    const auto& got = peer.messages();
    for (int i = 0; i < n; ++i) ASSERT_EQ(got[static_cast<std::size_t>(i)], line(1, false, 7, i)) << i;
}

TEST(SocketBus, ASendReturnsTheResultOfTheReceiversHandler) {
    PeerProcess peer({"listen", "Info Orvelia", "200"});
    ASSERT_NE(peer.waitReady(), 0u);
    SocketMessageBus bus;
    const WindowHandle to = bus.findWindow("Info Orvelia");
    ASSERT_NE(to, 0u);
    ASSERT_TRUE(bus.postMessage(to, 5, 1));
    EXPECT_EQ(bus.sendMessage(to, 99, 5), 16);  // 3 * 5 + 1, computed over there
    // 3 * -7 + 1 = -20, so a negative lParam survives the round trip both ways.
    EXPECT_EQ(bus.sendMessage(to, 99, -7), -20);
    ASSERT_TRUE(peer.waitMessages(3));
    EXPECT_EQ(peer.messages()[0], line(1, false, 5, 1));  // the earlier post ran first
    EXPECT_EQ(peer.messages()[1], line(1, true, 99, 5));
    EXPECT_EQ(peer.messages()[2], line(1, true, 99, -7));
}

TEST(SocketBus, CopyDataArrivesCutBeforeTheCommandThatFollows) {
    PeerProcess peer({"listen", "Singalo", "20"});
    ASSERT_NE(peer.waitReady(), 0u);
    SocketMessageBus bus;
    const WindowHandle to = bus.findWindow("Singalo");
    ASSERT_NE(to, 0u);
    std::string umlauts;
    for (int i = 0; i < 150; ++i) umlauts += "ä";  // 300 bytes
    const std::string odd = "a" + umlauts;         // 301 bytes: the cut falls inside an "ä"
    ASSERT_TRUE(bus.postMessage(to, 8, 0));
    // The second argument travels as wParam of the copy data message, which arrives synchronous
    // with lParam 0.
    ASSERT_TRUE(bus.sendCopyData(to, 4711, umlauts));
    ASSERT_TRUE(bus.postMessage(to, 41, 500));
    ASSERT_TRUE(bus.sendCopyData(to, 4711, odd));
    ASSERT_TRUE(bus.postMessage(to, 41, 0));
    ASSERT_TRUE(bus.sendCopyData(to, 4711, ""));
    ASSERT_TRUE(peer.waitMessages(6));
    // umlauts is cut at 254 bytes; odd at 253, because a cut at 254 would keep only the first byte
    // of the last character, so the cut backs off to a whole character.
    const std::vector<std::string> expected = {
        line(1, false, 8, 0),    line(2, true, 4711, 0, hex(umlauts.substr(0, 254))),
        line(1, false, 41, 500), line(2, true, 4711, 0, hex(odd.substr(0, 253))),
        line(1, false, 41, 0),   line(2, true, 4711, 0, "-"),
    };
    EXPECT_EQ(peer.messages(), expected);
}

TEST(SocketBus, ADeadWindowIsNotFoundAndItsSocketIsRemovedByTheNextOne) {
    SocketMessageBus bus;
    PeerProcess peer({"listen", "Kinolux"});
    ASSERT_NE(peer.waitReady(), 0u);
    ASSERT_NE(bus.findWindow("Kinolux"), 0u);
    const auto paths = socketPaths(bus.folder(), "Kinolux");
    ASSERT_EQ(paths.size(), 1u);
    // SIGKILL gives the peer no chance to remove its socket file.
    peer.kill(SIGKILL);
    ASSERT_TRUE(peer.waitFinished());
    EXPECT_TRUE(exists(paths[0]));  // nobody cleaned up after it
    // The file is still there, but a socket nobody listens at is not reported as a window.
    EXPECT_EQ(bus.findWindow("Kinolux"), 0u);
    EXPECT_FALSE(bus.postMessage(bus.findWindow("Kinolux"), 3, 0));
    // Registering a window here clears abandoned sockets from the folder, which is why the dead
    // peer's file is gone afterwards.
    const WindowHandle mine = bus.registerWindow("Orvelia", [](const WindowMessage&) { return 0; });
    ASSERT_NE(mine, 0u);
    EXPECT_FALSE(exists(paths[0]));
    EXPECT_EQ(socketPaths(bus.folder(), "Orvelia").size(), 1u);
}

TEST(SocketBus, TheNewestOfTwoWindowsWithOneCaptionIsFound) {
    PeerProcess first({"listen", "Info Orvelia"});
    const unsigned h1 = first.waitReady();
    ASSERT_NE(h1, 0u);
    PeerProcess second({"listen", "Info Orvelia"});
    const unsigned h2 = second.waitReady();
    ASSERT_NE(h2, 0u);
    PeerProcess other({"listen", "Orvelia"});  // a caption that ends the same is another window
    ASSERT_NE(other.waitReady(), 0u);
    SocketMessageBus bus;
    // h2 is the handle the second peer reported, so the newer of the two windows wins.
    EXPECT_EQ(bus.findWindow("Info Orvelia"), h2);
    EXPECT_EQ(bus.findWindow("Info"), 0u);
    second.kill(SIGKILL);
    ASSERT_TRUE(second.waitFinished());
    EXPECT_EQ(bus.findWindow("Info Orvelia"), h1);  // the dead newer one does not count
}

TEST(SocketBus, TheFolderIsPrivate) {
    SocketMessageBus bus;
    ASSERT_NE(bus.registerWindow("Preview", [](const WindowMessage&) { return 0; }), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(bus.folder().c_str(), &st), 0);
    // Only the owner may read, write or enter, and no special bits beyond 0777 are set.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    // With XDG_RUNTIME_DIR set, the default folder lies directly under it.
    EXPECT_EQ(bus.folder(), std::string(std::getenv("XDG_RUNTIME_DIR")) + "/quillbrook");
}

TEST(SocketBus, PostsKeptAtTheEndAreStillDelivered) {
    // The peer posts far more than a socket holds and ends at once; the test
    // reads nothing until it has ended its posting.
    std::vector<std::pair<std::uint32_t, std::int32_t>> got;
    SocketMessageBus bus;
    const WindowHandle mine = bus.registerWindow("Orvelia", [&](const WindowMessage& m) {
        got.emplace_back(m.wParam, m.lParam);
        return 0;
    });
    ASSERT_NE(mine, 0u);
    const int n = 30000;
    PeerProcess peer({"post", "Orvelia", QString::number(n)});
    // waitLineBlocking does not run the loop, so this process reads nothing while the peer posts;
    // the peer's socket fills and it has frames kept when it ends.
    const std::string posted = peer.waitLineBlocking("POSTED ");
    ASSERT_FALSE(posted.empty());
    EXPECT_GT(std::stoul(posted.substr(7)), 0u);  // some frames were still waiting in the sender
    // After the n numbered posts the peer sends one with wParam 3; once that has arrived,
    // everything before it has too.
    ASSERT_TRUE(pumpUntil([&] { return !got.empty() && got.back().first == 3; }, 30000));
    ASSERT_TRUE(peer.waitFinished());
    EXPECT_EQ(peer.exitCode(), 0);
    ASSERT_EQ(got.size(), static_cast<std::size_t>(n) + 1);
    // Post i carries wParam 100000 + i and lParam i, e.g. i = 4 gives (100004, 4).
    for (int i = 0; i < n; ++i) ASSERT_EQ(got[static_cast<std::size_t>(i)], std::make_pair(100000u + i, i)) << i;
}

TEST(SocketBus, GarbageDropsOnlyThatConnection) {
    PeerProcess peer({"listen", "Preview"});
    ASSERT_NE(peer.waitReady(), 0u);
    SocketMessageBus bus;
    const WindowHandle to = bus.findWindow("Preview");
    ASSERT_NE(to, 0u);
    const auto paths = socketPaths(bus.folder(), "Preview");
    ASSERT_EQ(paths.size(), 1u);

    // Each malformed frame goes over a fresh connection straight to the peer's socket file,
    // bypassing the bus.
    const std::string badFrames[] = {
        std::string("XXXXXXXXXXXXXXXXXXXXXXXX"),
        std::string("QBM1\x01\0\0\0\0\0\0\0\x0d\0\0\0\0\0\0\0\x10\0\0\0", 24) + std::string(16, 'x'),  // n = 16
        std::string("QBM1\x02\0\0\0\x01\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 24),    // copy data, n = 0
        std::string("QBM1\x01\0\0\0\0\0\0\0\x0d\0\0\0\0\0\0\0\0\0\0\x80", 24),  // n huge
    };
    for (const auto& bad : badFrames) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, paths[0].c_str(), sizeof addr.sun_path - 1);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(::write(fd, bad.data(), bad.size()), static_cast<ssize_t>(bad.size()));
        char c;
        EXPECT_EQ(::read(fd, &c, 1), 0);  // the receiver hangs up on it
        ::close(fd);
    }
    // 3 * 2 + 1 = 7: the handler still answers after the bad connections were dropped.
    EXPECT_EQ(bus.sendMessage(to, 13, 2), 7);  // still answering
    ASSERT_TRUE(peer.waitMessages(1));
    // Only the send reached the handler; none of the malformed frames did.
    EXPECT_EQ(peer.messages().size(), 1u);
    EXPECT_EQ(peer.messages()[0], line(1, true, 13, 2));
}

TEST(SocketBus, MessagesToOwnWindowsSkipTheSocket) {
    SocketMessageBus bus;
    std::vector<std::uint32_t> got;
    const WindowHandle mine = bus.registerWindow("Kinolux", [&](const WindowMessage& m) {
        got.push_back(m.wParam);
        return static_cast<std::int32_t>(m.wParam) + 1;
    });
    ASSERT_EQ(bus.findWindow("Kinolux"), mine);
    EXPECT_TRUE(bus.postMessage(mine, 44, 0));
    EXPECT_TRUE(got.empty());                      // a post waits for the loop
    EXPECT_EQ(bus.sendMessage(mine, 46, 64), 47);  // a send cannot wait for ourselves
    ASSERT_TRUE(pumpUntil([&] { return got.size() == 2; }, 5000));
    // The send ran at once, so 46 is recorded before the earlier post 44.
    EXPECT_EQ(got, (std::vector<std::uint32_t>{46, 44}));
    bus.unregisterWindow(mine);
    EXPECT_EQ(bus.findWindow("Kinolux"), 0u);
    // Unregistering also removes the window's socket file.
    EXPECT_TRUE(socketPaths(bus.folder(), "Kinolux").empty());
    EXPECT_FALSE(bus.postMessage(mine, 44, 0));
}

TEST(SocketBus, AMissingWindowIsReportedAndNothingIsKept) {
    SocketMessageBus bus;
    EXPECT_EQ(bus.findWindow("Scintara"), 0u);
    EXPECT_FALSE(bus.postMessage(0, 1000, 5));
    EXPECT_FALSE(bus.postMessage(1234567, 1000, 5));
    EXPECT_EQ(bus.sendMessage(1234567, 1000, 5), 0);
    EXPECT_FALSE(bus.sendCopyData(1234567, 1, "x"));
    // Failed posts leave nothing kept for later delivery.
    EXPECT_EQ(bus.pendingBytes(), 0u);
    // A receiver that starts later does not get them either.
    PeerProcess peer({"listen", "Scintara"});
    ASSERT_NE(peer.waitReady(), 0u);
    // 3 * 0 + 1 = 1, and the messages list shows this send alone reached the new peer.
    EXPECT_EQ(bus.sendMessage(bus.findWindow("Scintara"), 1000, 0), 1);
    ASSERT_TRUE(peer.waitMessages(1));
    EXPECT_EQ(peer.messages(), std::vector<std::string>{line(1, true, 1000, 0)});
}

TEST(SocketBus, ASendToAWindowThatDiesUnansweredReturnsZero) {
    PeerProcess peer({"listen", "Padlink", "60000"});  // never answers in time
    ASSERT_NE(peer.waitReady(), 0u);
    SocketMessageBus::Options opt;
    opt.sendTimeoutMs = 300;
    SocketMessageBus bus(opt);
    const WindowHandle to = bus.findWindow("Padlink");
    ASSERT_NE(to, 0u);
    // After 300 ms the send gives up and returns 0, the same value a handler answering 0 would
    // give.
    EXPECT_EQ(bus.sendMessage(to, 5, 9), 0);  // gave up
    peer.kill(SIGKILL);
    ASSERT_TRUE(peer.waitFinished());
    // With the peer gone, a send returns 0, a post fails and the caption is no longer found.
    EXPECT_EQ(bus.sendMessage(to, 5, 9), 0);
    EXPECT_FALSE(bus.postMessage(to, 5, 9));
    EXPECT_EQ(bus.findWindow("Padlink"), 0u);
}

TEST(SocketBus, AReplyThatCameTooLateIsNotTakenForTheNextOne) {
    PeerProcess peer({"listen", "Padlink", "400"});  // alive, but each answer takes 0.4 s
    ASSERT_NE(peer.waitReady(), 0u);
    SocketMessageBus::Options opt;
    opt.sendTimeoutMs = 600;
    SocketMessageBus bus(opt);
    const WindowHandle to = bus.findWindow("Padlink");
    ASSERT_NE(to, 0u);
    ASSERT_TRUE(bus.postMessage(to, 5, 0));  // the send below waits behind it: 0.8 s in all
    // The post and this send together need 0.8 s, more than the 600 ms allowed.
    EXPECT_EQ(bus.trySendMessage(to, 5, 1), std::nullopt) << "timed out";
    // The late answer (3 * 1 + 1) arrives on the connection meanwhile.
    ASSERT_TRUE(pumpUntil([&] { return peer.messages().size() >= 2; }, 10000));
    // Runs the loop 300 ms more so the late answer has surely arrived before the next send.
    pumpUntil([] { return false; }, 300);
    // The next sends on the same connection get their own answers.
    EXPECT_EQ(bus.trySendMessage(to, 5, 2), 7);
    EXPECT_EQ(bus.trySendMessage(to, 5, 3), 10);
}

}  // namespace
}  // namespace qb
