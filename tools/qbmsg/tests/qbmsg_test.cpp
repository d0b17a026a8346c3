// qbmsg against a far side written from the frame table with plain sockets.
#include "tools/qbmsg/tests/raw_window.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace qb::testing {
namespace {

struct ToolRun {
    int exitCode = -1;
    std::string out, err;
};

// ToolRun qbmsg; whileRunning plays the far side before the tool is waited for.
ToolRun qbmsg(const QStringList& args, const std::function<void()>& whileRunning = {}) {
    // The tool is started, and then whileRunning acts as the receiving window. Only after that
    // does the helper wait for the tool to finish, because send and copydata block until the far
    // side replies.
    QProcess p;
    p.start(QStringLiteral(QBMSG_PATH), args);
    EXPECT_TRUE(p.waitForStarted(10000));
    if (whileRunning) whileRunning();
    EXPECT_TRUE(p.waitForFinished(20000));
    return {p.exitCode(), p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
}

// Pads text with NUL bytes to 255 bytes, the payload length the copydata frames are compared with;
// text must be at most 255 bytes long.
std::string zeroFilled(const std::string& text) { return text + std::string(255 - text.size(), '\0'); }

TEST(Qbmsg, PostsReachAWindowAsFrames) {
    struct Case {
        QStringList args;
        RawFrame frame;
    };
    // Each case pairs the arguments with the frame the window must read: kind 1 for a post, flags
    // 0, wParam, lParam and an empty payload. For example, midi 178 96 0 gives 178 + 256*96 =
    // 24754.
    const Case cases[] = {
        {{"post", "Orvelia", "13"}, {1, 0, 13, 0, ""}},
        {{"post", "Preview", "1", "196625"}, {1, 0, 1, 196625, ""}},
        {{"post", "Info Orvelia", "4294967295", "-2147483648"}, {1, 0, 4294967295u, INT32_MIN, ""}},
        // codes by name, for the caption they are posted to
        {{"post", "Preview", "stop"}, {1, 0, 2, 0, ""}},
        {{"post", "Orvelia", "play"}, {1, 0, 13, 0, ""}},
        {{"post", "Kinolux", "volume", "64"}, {1, 0, 46, 64, ""}},
        {{"post", "Marquesta", "closed", "1"}, {1, 0, 43, 1, ""}},
        // MIDI: status + 256 * data1 + 65536 * data2
        {{"post", "Orvelia", "midi", "145", "100", "1"}, {1, 0, 145 + 256 * 100 + 65536, 0, ""}},
        {{"post", "Preview", "midi", "178", "96", "0", "-3"}, {1, 0, 178 + 256 * 96, -3, ""}},
    };
    // Each case gets a new handle, so no two windows share a socket.
    unsigned handle = 1000;
    for (const auto& c : cases) {
        RawWindow window(c.args[1].toStdString(), ++handle);
        // The frame is read only after the tool has exited, because a post does not wait for the
        // window.
        const ToolRun run = qbmsg(c.args);  // a post does not wait for the window to read
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(window.receive(), c.frame) << c.args.join(' ').toStdString();
    }
}

TEST(Qbmsg, NamesListsTheCodesOfEachCaption) {
    const ToolRun run = qbmsg({"names"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* part : {"Preview:", "Info Orvelia:", "Scintara:", "Lumbrato:", "stop", "1000"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part;
}

TEST(Qbmsg, SendPrintsTheAnswerAndCopyDataWaitsForIt) {
    // One window serves both the send and the copydata, each answered inside whileRunning.
    RawWindow window("Scintara", 777);
    std::optional<RawFrame> got;
    ToolRun run = qbmsg({"send", "Scintara", "1000", "-42"}, [&] {
        got = window.receive();
        window.reply(-1234);
    });
    // A send arrives with flags 1, and the tool prints the reply as a signed number followed by a
    // newline.
    EXPECT_EQ(got, (RawFrame{1, 1, 1000, -42, ""}));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "-1234\n");

    // A path with a space and non-ASCII letters must arrive as its bytes, padded to 255.
    const std::string path = "/home/dj/Videos/Die Ärzte.mp4";
    run = qbmsg({"copydata", "Scintara", QString::fromStdString(path)}, [&] {
        got = window.receive();
        window.reply(1);
    });
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_TRUE(got);
    // copydata is kind 2 with flags 1: the tool waits for the reply, just as it does for a send.
    EXPECT_EQ(got->kind, 2u);
    EXPECT_EQ(got->flags, 1u);
    EXPECT_EQ(got->payload, zeroFilled(path));
}

TEST(Qbmsg, ASendWithoutAnAnswerSaysSoAndFails) {
    // The window takes the frame and goes away before answering.
    RawWindow vanishing("Scintara", 778);
    ToolRun run = qbmsg({"send", "Scintara", "1000"}, [&] {
        EXPECT_TRUE(vanishing.receive());
        vanishing.die();
    });
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("no answer"), std::string::npos) << run.err;

    // The window takes the frame and never answers: the send times out.
    RawWindow stuck("Lumbrato", 779);
    // Here the window never replies, so the tool's own timeout must end the send inside the
    // helper's 20-second wait.
    run = qbmsg({"send", "Lumbrato", "5"}, [&] { EXPECT_TRUE(stuck.receive()); });
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out, "");
}

TEST(Qbmsg, AMissingOrDeadWindowGivesExitCode1) {
    for (const QStringList& args : {QStringList{"post", "Kinolux", "3"}, QStringList{"send", "Kinolux", "3"},
                                    QStringList{"copydata", "Kinolux", "/x.mp4"}}) {
        EXPECT_EQ(qbmsg(args).exitCode, 1) << args.join(' ').toStdString();
    }
    RawWindow dead("Kinolux", 4242);
    // The socket file is left behind with no listener, and the tool must still report no window.
    dead.die();  // the file stays, nobody listens
    EXPECT_EQ(qbmsg({"post", "Kinolux", "3"}).exitCode, 1);
    // Only the exact caption matches; a caption that merely starts the same way does not.
    RawWindow other("Kinolux x", 4343);  // another caption does not count
    EXPECT_EQ(qbmsg({"post", "Kinolux", "3"}).exitCode, 1);
}

TEST(Qbmsg, WrongArgumentsShowTheUsage) {
    // The cases cover wrong word counts, an unknown verb, numbers out of range or with trailing
    // text, names unknown for the caption, a MIDI byte of 256 and extra words.
    const QStringList cases[] = {
        {},
        {"post"},
        {"post", "Orvelia"},
        {"push", "Orvelia", "13"},
        {"post", "Orvelia", "13x"},
        {"post", "Orvelia", "-1"},
        {"post", "Orvelia", "4294967296"},
        {"post", "Orvelia", "13", "2147483648"},
        {"post", "Orvelia", "13", "0", "0"},
        {"copydata", "Singalo"},
        {"listen", "Singalo", "extra"},
        {"post", "Preview", "play-title"},
        {"post", "Singalo", "volume"},  // a Kinolux name, not a Singalo one
        {"post", "Orvelia", "midi", "145", "100"},
        {"post", "Orvelia", "midi", "256", "0", "0"},
        {"post", "Orvelia", "midi", "145", "100", "1", "0", "0"},
    };
    for (const auto& args : cases) {
        const ToolRun run = qbmsg(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_NE(run.err.find("Usage: qbmsg post <caption>"), std::string::npos);
    }
}

TEST(Qbmsg, ListenPrintsWhatRawCodeSends) {
    QProcess listener;
    listener.start(QStringLiteral(QBMSG_PATH), {"listen", "Info Orvelia"});
    ASSERT_TRUE(listener.waitForReadyRead(10000));
    const std::string first = listener.readLine().toStdString();
    ASSERT_EQ(first.rfind("listening ", 0), 0u) << first;
    // The first output line is "listening <handle> ..."; the handle is the word after those first
    // 10 characters, and the socket is named "<caption>.<handle>" in the socket folder.
    const std::string handle = first.substr(10, first.find(' ', 10) - 10);
    const std::string path = socketFolder() + "/Info Orvelia." + handle;

    const int fd = rawConnect(path);
    ASSERT_GE(fd, 0);
    // Two posts in one write check that frames sent back to back are split correctly.
    ASSERT_TRUE(rawWriteAll(fd, rawEncode({1, 0, 13, 0, ""}) + rawEncode({1, 0, 145 + 256 * 100 + 65536, -5, ""})));
    ASSERT_TRUE(rawWriteAll(fd, rawEncode({1, 1, 99, 0, ""})));
    EXPECT_EQ(rawRead(fd, 4), std::string(4, '\0'));  // sends are answered with 0
    // The payload has a space, a backslash and a newline; the listener prints the backslash
    // doubled and the newline as \x0a.
    ASSERT_TRUE(rawWriteAll(fd, rawEncode({2, 1, 321, 0, zeroFilled("/a b\\c\nd.mp4")})));
    EXPECT_EQ(rawRead(fd, 4), std::string(4, '\0'));
    // A copydata with flags 0 is printed as copydata-post, followed by its empty text.
    ASSERT_TRUE(rawWriteAll(fd, rawEncode({2, 0, 5, 0, zeroFilled("")})));

    // Garbage on another connection is refused without harm to the listener.
    const int bad = rawConnect(path);
    ASSERT_GE(bad, 0);
    ASSERT_TRUE(rawWriteAll(bad, "QBM1 this is not a frame at all"));
    // The listener closes the connection that sent garbage, while the first connection keeps being
    // answered.
    EXPECT_EQ(rawRead(bad, 1), std::nullopt);
    ::close(bad);
    ASSERT_TRUE(rawWriteAll(fd, rawEncode({1, 1, 0, 0, ""})));
    EXPECT_EQ(rawRead(fd, 4), std::string(4, '\0'));
    ::close(fd);

    ::kill(static_cast<pid_t>(listener.processId()), SIGTERM);
    ASSERT_TRUE(listener.waitForFinished(10000));
    EXPECT_EQ(listener.exitCode(), 0);
    // Each line holds the kind, then wParam, then lParam or the text, in the order the frames were
    // sent.
    EXPECT_EQ(listener.readAllStandardOutput().toStdString(),
              "post 13 0\n"
              "post 91281 -5\n"
              "send 99 0\n"
              "copydata 321 /a b\\\\c\\x0ad.mp4\n"
              "copydata-post 5 \n"
              "send 0 0\n");
    struct stat st {};
    // After SIGTERM, the listener has removed its socket file.
    EXPECT_NE(::lstat(path.c_str(), &st), 0);  // the socket went with the listener
}

}  // namespace
}  // namespace qb::testing
