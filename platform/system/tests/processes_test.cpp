#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/core/text.h"
#include "platform/system/recording_processes.h"
#include "platform/system/system_processes.h"
#include "platform/testing/temp_home.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

// A program that writes its session id and then each argument on a line of
// its own into <marker>.
void writeFakeProgram(const std::string& path, const std::string& marker) {
    {
        std::ofstream out(path);
        out << "#!/bin/sh\n"
            << "{ /usr/bin/cut -d' ' -f6 /proc/$$/stat; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '"
            << marker << ".tmp'\n"
            << "/bin/mv '" << marker << ".tmp' '" << marker << "'\n";
    }
    fs::permissions(path, fs::perms::owner_all);
}

// Waits (at most a few seconds) until the program has written its marker.
std::vector<std::string> waitForMarker(const std::string& marker) {
    for (int i = 0; i < 500 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string content;
    if (!text::readFile(marker, content)) return {};
    return text::splitLines(content);
}

class PathGuard {
public:
    explicit PathGuard(const std::string& path) : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        setenv("PATH", path.c_str(), 1);
    }
    ~PathGuard() { setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

TEST(SystemProcesses, StartsFromTheOwnFolderWithArgumentsIntact) {
    const std::string own = testing::makeTempDir("own");
    const std::string marker = own + "/marker";
    writeFakeProgram(own + "/Kinolux", marker);
    SystemProcesses processes(own);
    // A Latin-1 name (0xE9 is no UTF-8) arrives byte for byte, as do quotes and shell characters.
    const std::vector<std::string> args{"/home/dj/Videos/Der \"beste\" Film.mp4", "/b=640", "", "$HOME `x` 'q' \\n",
                                        "/media/stick/Caf\xE9 Olé \xFF\xFE.mp4"};
    processes.start("Kinolux", args);

    // start() returns at once and leaves no child to reap: the program runs
    // detached, in a session of its own.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    auto lines = waitForMarker(marker);
    ASSERT_EQ(lines.size(), args.size() + 1);
    EXPECT_NE(lines[0], std::to_string(getsid(0)));
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), args);
}

TEST(SystemProcesses, OwnFolderComesBeforePath) {
    const std::string own = testing::makeTempDir("own");
    const std::string onPath = testing::makeTempDir("bin");
    writeFakeProgram(own + "/Padlink", own + "/own-marker");
    writeFakeProgram(onPath + "/Padlink", onPath + "/path-marker");
    writeFakeProgram(onPath + "/lame", onPath + "/lame-marker");
    // A file that is not executable is no program.
    { std::ofstream(own + "/lame") << "#!/bin/sh\n"; }
    PathGuard path("relative/bin::" + onPath);

    SystemProcesses processes(own);
    EXPECT_EQ(processes.locate("Padlink"), own + "/Padlink");
    EXPECT_EQ(processes.locate("lame"), onPath + "/lame");
    EXPECT_EQ(processes.locate(onPath + "/Padlink"), onPath + "/Padlink");
    EXPECT_EQ(processes.locate("Tonello_Preview"), std::nullopt);
    EXPECT_EQ(processes.locate(""), std::nullopt);

    processes.start("lame", {"--quiet"});
    EXPECT_EQ(waitForMarker(onPath + "/lame-marker").size(), 2u);
}

TEST(SystemProcesses, AMissingProgramIsSilentlyNotStarted) {
    const std::string own = testing::makeTempDir("own");
    fs::create_directory(own + "/Tonello_Preview");  // a folder of that name is no program
    PathGuard path(own);
    SystemProcesses processes(own);
    ::testing::internal::CaptureStderr();
    processes.start("Tonello_Preview", {});
    processes.start("Padlink", {"x"});
    processes.start("/no/such/program", {});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

TEST(SystemProcesses, OwnFolderDefaultsToTheExecutablesFolder) {
    EXPECT_EQ(SystemProcesses().ownFolder(), fs::read_symlink("/proc/self/exe").parent_path().string());
}

TEST(RecordingProcesses, RecordsEveryStart) {
    RecordingProcesses p;
    p.start("Tonello_Preview", {});
    p.start("Kinolux", {"/v.mp4", "/b=640"});
    EXPECT_EQ(p.starts,
              (std::vector<RecordingProcesses::Start>{{"Tonello_Preview", {}}, {"Kinolux", {"/v.mp4", "/b=640"}}}));
}

// A shell script in the own folder; the path.
std::string writeScript(const std::string& folder, const std::string& name, const std::string& body) {
    const std::string path = folder + "/" + name;
    {
        std::ofstream out(path);
        out << "#!/bin/sh\n" << body;
    }
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

// Waits for a child in short steps, as a window would; true when it ended in time.
bool watch(ChildProcess& c) {
    for (int i = 0; i < 200; ++i)
        if (c.waitFinished(50)) return true;
    return false;
}

TEST(SystemProcesses, RunReportsExitCodeOutputAndEnvironment) {
    const std::string dir = testing::makeTempDir("run");
    writeScript(dir, "tool", "echo \"out $1 $QB_TEST_VAR\"\necho err >&2\nexit \"$2\"\n");
    SystemProcesses p(dir);
    const struct {
        std::string code;
        bool ok;
        int exit;
    } cases[] = {{"0", true, 0}, {"3", false, 3}};
    for (const auto& c : cases) {
        auto child = p.run("tool", {"a \"b\"", c.code}, {{"QB_TEST_VAR", "x"}});
        ASSERT_TRUE(child->started());
        ASSERT_TRUE(watch(*child));
        EXPECT_EQ(child->succeeded(), c.ok);
        EXPECT_EQ(child->exitCode(), c.exit);
        EXPECT_EQ(child->output(), "out a \"b\" x\nerr\n");
    }
}

// A child watched by run() gets its arguments and environment as bytes: a
// file name that is not UTF-8 reaches lame unchanged.
TEST(SystemProcesses, RunPassesArgumentsAndEnvironmentByteForByte) {
    const std::string dir = testing::makeTempDir("run");
    writeScript(dir, "tool", "for a in \"$@\"; do printf '%s|' \"$a\"; done\nprintf '%s' \"$QB_TEST_VAR\"\n");
    SystemProcesses p(dir);
    const std::vector<std::string> args{"/musik/Caf\xE9.wav", "\xC3", "ok \xE2\x82\xAC", ""};
    auto child = p.run("tool", args, {{"QB_TEST_VAR", "Gr\xFC\xDF"}});
    ASSERT_TRUE(child->started());
    ASSERT_TRUE(watch(*child));
    EXPECT_TRUE(child->succeeded());
    EXPECT_EQ(child->output(), "/musik/Caf\xE9.wav|\xC3|ok \xE2\x82\xAC||Gr\xFC\xDF");
}

TEST(SystemProcesses, RunOfAMissingOrKilledProgramIsNoSuccess) {
    const std::string dir = testing::makeTempDir("run");
    SystemProcesses p(dir);
    auto missing = p.run("no-such-program-here", {});
    EXPECT_FALSE(missing->started());
    EXPECT_TRUE(missing->waitFinished(0));
    EXPECT_FALSE(missing->succeeded());
    EXPECT_EQ(missing->exitCode(), -1);

    writeScript(dir, "selfkill", "echo half\nkill -9 $$\n");
    auto killed = p.run("selfkill", {});
    ASSERT_TRUE(watch(*killed));
    EXPECT_FALSE(killed->succeeded());
    EXPECT_EQ(killed->exitCode(), -1);
    EXPECT_EQ(killed->output(), "half\n");

    writeScript(dir, "sleeper", "exec sleep 30\n");
    auto sleeper = p.run("sleeper", {});
    EXPECT_FALSE(sleeper->waitFinished(10));
    sleeper->kill();
    EXPECT_TRUE(sleeper->waitFinished(0));
    EXPECT_FALSE(sleeper->succeeded());
}

}  // namespace
}  // namespace qb
