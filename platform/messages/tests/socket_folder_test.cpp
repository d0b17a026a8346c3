/*
 * Tests the socket folder helpers directly, without a bus: the name format of window sockets,
 * where the default folder lies, how the folder is made and guarded, and how live window sockets,
 * their owner records and abandoned ones are told apart. The fixtures are real files in temporary
 * folders: sockets bound with or without listening, hard links between a record and a window name,
 * processes that have ended, and timestamps set far back.
 */
#include "platform/messages/socket_folder.h"

#include "platform/testing/temp_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb::messages {
namespace {

// Permission and special bits of path, or -1 when it does not exist; lstat, so a link is not
// followed.
int modeOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A socket bound at path that does not listen (yet): what a window looks like
// between bind() and listen(). The descriptor is returned open.
int boundOnly(const std::string& path) {
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    EXPECT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0) << path;
    return s;
}

// The id of a process that has ended.
long goneProcess() {
    // The child exits at once and is reaped, so the returned pid names no running process.
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

void makeOld(const std::string& path) {
    const timespec times[2] = {{1000000, 0}, {1000000, 0}};  // 1970: long ago
    // AT_SYMLINK_NOFOLLOW sets the times of path itself.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

TEST(SocketFolder, NamesSplitAtTheLastDot) {
    struct Case {
        const char* name;
        bool ok;
        const char* caption;
        WindowHandle handle;
    };
    // The caption is everything before the last dot, so it may hold dots and spaces; the handle
    // must be decimal, 1 to 4294967295, with no leading zero or sign.
    const Case cases[] = {
        {"Info Orvelia.4711002", true, "Info Orvelia", 4711002},
        {"a.b c.17", true, "a.b c", 17},
        {"Orvelia.1999999999", true, "Orvelia", 1999999999},
        {"Orvelia.4294967295", true, "Orvelia", 4294967295u},
        {"Orvelia.4294967296", false, "", 0},
        {"Orvelia.0", false, "", 0},
        {"Orvelia.007", false, "", 0},
        {"Orvelia.", false, "", 0},
        {"Orvelia", false, "", 0},
        {".12", false, "", 0},
        {"Orvelia.12x", false, "", 0},
        {"Orvelia.-12", false, "", 0},
    };
    for (const auto& c : cases) {
        const auto parsed = parseSocketFileName(c.name);
        ASSERT_EQ(parsed.has_value(), c.ok) << c.name;
        if (!c.ok) continue;
        EXPECT_EQ(parsed->caption, c.caption);
        EXPECT_EQ(parsed->handle, c.handle);
        // Formatting the parsed parts gives the very same name back.
        EXPECT_EQ(socketFileName(parsed->caption, parsed->handle), c.name);
    }
}

TEST(SocketFolder, DefaultFolderFollowsTheRuntimeFolder) {
    const std::string saved = std::getenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(defaultSocketFolder(), saved + "/quillbrook");
    ::setenv("XDG_RUNTIME_DIR", "relative/run", 1);
    // A relative runtime folder is ignored like an unset one; the fallback sits in /tmp and
    // carries the effective uid.
    EXPECT_EQ(defaultSocketFolder(), "/tmp/quillbrook-" + std::to_string(::geteuid()));
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(defaultSocketFolder(), "/tmp/quillbrook-" + std::to_string(::geteuid()));
    ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

TEST(SocketFolder, IsCreatedPrivateAndAWrongModeIsRepaired) {
    const std::string base = qb::testing::makeTempDir("folder");
    const std::string folder = base + "/quillbrook";
    // umask 0777 would strip every permission bit from a plain mkdir, yet the folder must still
    // come out 0700.
    const mode_t old = ::umask(0777);  // a strict umask must not leave it unusable
    // With false as second argument a missing folder is not created.
    EXPECT_FALSE(prepareSocketFolder(folder, false));
    EXPECT_EQ(modeOf(folder), -1);
    ASSERT_TRUE(prepareSocketFolder(folder, true));
    ::umask(old);
    EXPECT_EQ(modeOf(folder), 0700);

    // A mode that is too open is set back to 0700, whether or not creation is allowed.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    EXPECT_TRUE(prepareSocketFolder(folder, true));
    EXPECT_EQ(modeOf(folder), 0700);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    EXPECT_TRUE(prepareSocketFolder(folder, false));
    EXPECT_EQ(modeOf(folder), 0700);
}

TEST(SocketFolder, RefusesALinkAFileAndAForeignFolder) {
    const std::string base = qb::testing::makeTempDir("folder");
    const std::string real = base + "/real";
    ASSERT_TRUE(prepareSocketFolder(real, true));
    const std::string link = base + "/link";
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    std::string error;
    // A link is refused even when it points to a good folder, and error tells why.
    EXPECT_FALSE(prepareSocketFolder(link, true, &error));
    EXPECT_FALSE(error.empty());

    const std::string file = base + "/file";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_FALSE(prepareSocketFolder(file, true));

    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
    const std::string foreign = base + "/foreign";
    ASSERT_EQ(::mkdir(foreign.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(foreign.c_str(), 0777), 0);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    error.clear();
    EXPECT_FALSE(prepareSocketFolder(foreign, true, &error));
    EXPECT_NE(error.find("another user"), std::string::npos);
    EXPECT_EQ(modeOf(foreign) & 0777, 0777);  // left as it is: not ours to change
}

TEST(SocketFolder, AWindowSocketAppearsListeningBesideItsOwnerRecord) {
    const std::string folder = testing::makeTempDir("sock");
    const std::string path = folder + "/Info Orvelia.4711";
    // Besides binding and listening at path, listenSocket adds an owner record: a second name for
    // the same inode that holds the handle and this pid.
    const int fd = listenSocket(path);
    ASSERT_GE(fd, 0);
    int c = -1;
    EXPECT_EQ(connectSocket(path, c), ConnectResult::Connected) << "listening as soon as the name is there";
    ::close(c);
    const std::string record = folder + "/" + ownerRecordName(4711, ::getpid());
    struct stat a {
    }, b{};
    ASSERT_EQ(::lstat(path.c_str(), &a), 0);
    ASSERT_EQ(::lstat(record.c_str(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_EQ(listSockets(folder).size(), 1u) << "the record is no window";
    // A second window can never take over the name.
    EXPECT_EQ(listenSocket(path), -1);
    // The first window keeps listening after the refused second one.
    EXPECT_EQ(connectSocket(path, c), ConnectResult::Connected);
    ::close(c);
    ::close(fd);
    // Both names go, the window's and its record's.
    removeSocket(path);
    EXPECT_FALSE(exists(path));
    EXPECT_FALSE(exists(record));
}

TEST(SocketFolder, OnlySocketsWhoseOwnerIsGoneAreRemoved) {
    const std::string folder = testing::makeTempDir("sock");
    // Another program's window caught between bind() and listen().
    const std::string binding = folder + "/Kinolux.12";
    const int bindingFd = boundOnly(binding);
    // A window whose process is gone, with its record.
    const std::string gone = folder + "/Singalo.13";
    const std::string goneRecord = folder + "/" + ownerRecordName(13, goneProcess());
    ::close(boundOnly(goneRecord));
    // The window name is hard-linked to its record as listenSocket does, so the owner's pid can be
    // read from the folder.
    ASSERT_EQ(::link(goneRecord.c_str(), gone.c_str()), 0);
    // A window of a live process that does not listen: its owner is there.
    const std::string live = folder + "/Tagsmith.14";
    const std::string liveRecord = folder + "/" + ownerRecordName(14, ::getppid());
    ::close(boundOnly(liveRecord));
    ASSERT_EQ(::link(liveRecord.c_str(), live.c_str()), 0);
    // A record whose window never got its name, of a process that is gone.
    const std::string halfway = folder + "/" + ownerRecordName(15, goneProcess());
    ::close(boundOnly(halfway));
    // A socket without record from long ago that nobody listens at.
    const std::string old = folder + "/Preview.16";
    ::close(boundOnly(old));
    // With no record and no listener, only its age tells this socket from one still being made.
    makeOld(old);

    // Kept: the fresh bound socket without a record, and the live process's pair; removed: the
    // gone process's pair, its lone record, and the old socket.
    removeAbandonedSockets(folder);
    EXPECT_TRUE(exists(binding)) << "a window being made is not taken for a dead one";
    EXPECT_FALSE(exists(gone));
    EXPECT_FALSE(exists(goneRecord));
    EXPECT_TRUE(exists(live));
    EXPECT_TRUE(exists(liveRecord));
    EXPECT_FALSE(exists(halfway));
    EXPECT_FALSE(exists(old));
    ::close(bindingFd);
}

}  // namespace
}  // namespace qb::messages
