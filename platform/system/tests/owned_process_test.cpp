// Owned children: the arguments arrive byte for byte, a kill or the owner's
// end ends them, and the system ends them when their starter is killed.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/core/text.h"
#include "platform/system/owned_process.h"
#include "platform/system/system_processes.h"
#include "platform/testing/temp_home.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

// Gone, or ended and waiting to be reaped by someone else.
bool ended(long pid) {
    std::string stat;
    std::string path = "/proc/";
    path.append(std::to_string(pid)).append("/stat");
    if (!text::readFile(path, stat)) return true;
    // The state letter follows the last ')' and a space. rfind is used because the command name in
    // parentheses may itself contain ')'. An unreadable stat file means the process is gone.
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

// Checks done before each 10 ms sleep and gives up once ms have passed, so 5000 allows about 500
// checks.
bool waitUntil(const std::function<bool()>& done, int ms) {
    for (int waited = 0; !done(); waited += 10) {
        if (waited >= ms) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(OwnedProcess, ArgumentsArriveByteForByte) {
    const std::string dir = qb::testing::makeTempDir("owned");
    const std::string marker = dir + "/args";
    {
        std::ofstream out(dir + "/zeige");
        // The script writes to .tmp and then renames it, so the marker appears only with its full
        // content.
        out << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << marker << ".tmp'\n"
            << "/bin/mv '" << marker << ".tmp' '" << marker << "'\n";
    }
    fs::permissions(dir + "/zeige", fs::perms::owner_all);
    // The arguments include a Latin-1 byte, an empty argument and shell characters. None may be
    // altered, dropped or expanded.
    const std::vector<std::string> args = {dir + "/Caf\xE9 Film.mp4", "/b=1024", "", "\"x\" $HOME"};
    std::unique_ptr<OwnedProcess> p = SystemProcesses(dir).startOwned("zeige", args);
    ASSERT_NE(p->pid(), 0);
    ASSERT_TRUE(waitUntil([&] { return fs::exists(marker); }, 5000));
    std::string got;
    ASSERT_TRUE(text::readFile(marker, got));
    std::string expected;
    // The empty argument shows up as an empty line, hence "\n\n".
    expected.append(args[0]).append("\n").append(args[1]).append("\n\n").append(args[3]).append("\n");
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(waitUntil([&] { return !p->running(); }, 5000));
}

TEST(OwnedProcess, AKillOrTheOwnersEndEndsIt) {
    std::unique_ptr<OwnedProcess> killed = startOwnedProcess("/bin/sleep", {"30"});
    std::unique_ptr<OwnedProcess> dropped = startOwnedProcess("/bin/sleep", {"30"});
    const long droppedPid = dropped->pid();
    ASSERT_TRUE(killed->running());
    ASSERT_TRUE(dropped->running());
    killed->kill();
    EXPECT_TRUE(waitUntil([&] { return !killed->running(); }, 2000));
    dropped.reset();
    // Checked with no wait: the process must be gone, or a zombie, by the time reset returns.
    EXPECT_TRUE(ended(droppedPid));
    // A program that is not there never runs.
    std::unique_ptr<OwnedProcess> missing = SystemProcesses("/nonexistent").startOwned("no-such-program-qb", {});
    EXPECT_EQ(missing->pid(), 0);
    EXPECT_FALSE(missing->running());
}

TEST(OwnedProcess, TheSystemEndsItWhenItsStarterIsKilled) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t starter = ::fork();
    ASSERT_GE(starter, 0);
    if (starter == 0) {
        // The starter: owns a child, tells its pid, waits to be killed.
        ::close(fds[0]);
        std::unique_ptr<OwnedProcess> child = startOwnedProcess("/bin/sleep", {"30"});
        const long pid = child->pid();
        // The pid travels to the test through the pipe as the raw bytes of a long.
        if (::write(fds[1], &pid, sizeof pid) != sizeof pid) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(fds[1]);
    long child = 0;
    ASSERT_EQ(::read(fds[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
    ::close(fds[0]);
    ASSERT_GT(child, 0);
    // The child still runs while its starter lives.
    EXPECT_FALSE(ended(child));
    ::kill(starter, SIGKILL);
    ::waitpid(starter, nullptr, 0);
    // SIGKILL runs no destructor in the starter, so only the system can end the child here.
    // ended() also counts a zombie, since the test is not the child's parent.
    EXPECT_TRUE(waitUntil([&] { return ended(child); }, 3000)) << "the child outlived its starter";
    // Stops the sleep 30 if it outlived its starter.
    if (!ended(child)) ::kill(static_cast<pid_t>(child), SIGKILL);
}

}  // namespace
}  // namespace qb
