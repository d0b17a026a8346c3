/*
 * Keeps the per-user folder of Unix stream sockets through which windows find each other. It
 * secures the folder, builds and parses "<caption>.<handle>" names, lists and probes sockets, and
 * creates and removes them. A listening socket is first bound under a hidden owner record name
 * that carries its handle and process id, and is hard-linked to its public name only after
 * listen(), so both names share one inode. removeAbandonedSockets uses that shared inode to pair a
 * public name with its record, and the record's pid to judge whether the owner lives. removeSocket
 * derives the record from getpid(), so only the creating process can remove both names.
 */
#include "platform/messages/socket_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <csignal>
#include <ctime>
#include <unistd.h>

namespace qb::messages {

namespace {

// error is optional; with a null pointer the text is dropped.
void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// An address for path. Paths too long for sun_path go through the folder's
// descriptor (/proc/self/fd/N/name); dirFd is then open and must be closed.
bool unixAddress(const std::string& path, sockaddr_un& addr, int& dirFd) {
    // Reset first so that callers can pass dirFd to closeIfOpen on every return, including false.
    dirFd = -1;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::string target = path;
    // sun_path needs room for a terminating zero, so a path exactly its size is already too long.
    if (target.size() >= sizeof addr.sun_path) {
        const auto slash = path.rfind('/');
        // A bare name without a slash has no folder to open, so it cannot be shortened.
        if (slash == std::string::npos) return false;
        // A socket directly under the root keeps "/" as its folder instead of an empty string.
        const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
        dirFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0) return false;
        // substr(slash) keeps the leading slash: with folder descriptor 7 and name "/Doc.42" the
        // target is "/proc/self/fd/7/Doc.42", which reaches the same file through the open
        // descriptor.
        target = "/proc/self/fd/" + std::to_string(dirFd) + path.substr(slash);
        // Still too long means the file name alone does not fit, so the descriptor is closed and
        // the call fails.
        if (target.size() >= sizeof addr.sun_path) {
            ::close(dirFd);
            dirFd = -1;
            return false;
        }
    }
    // Only the characters are copied; the terminating zero comes from the memset above.
    std::memcpy(addr.sun_path, target.c_str(), target.size());
    return true;
}

void closeIfOpen(int fd) {
    if (fd >= 0) ::close(fd);
}

}  // namespace

// Only an absolute XDG_RUNTIME_DIR is taken; an unset, empty or relative value falls back to a
// uid-specific folder, so two users never share one.
std::string defaultSocketFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return std::string(runtime) + "/quillbrook";
    return "/tmp/quillbrook-" + std::to_string(::geteuid());
}

bool prepareSocketFolder(const std::string& folder, bool create, std::string* error) {
    if (create) {
        // mkdir makes only the last component; a missing parent ends in ENOENT and is reported.
        if (::mkdir(folder.c_str(), 0700) == 0) {
            ::chmod(folder.c_str(), 0700);  // whatever the umask took away
        } else if (errno != EEXIST) {
            setError(error, "cannot create " + folder + ": " + std::strerror(errno));
            return false;
        }
    }
    // Work on the opened folder itself, so that a link swapped in between the
    // check and the repair cannot redirect the change.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // False with an empty text tells the caller that no folder exists yet; findWindow then
        // simply finds nothing.
        if (errno == ENOENT && !create) {
            setError(error, "");
            return false;
        }
        setError(error, folder + " is not a usable folder: " + std::strerror(errno));
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        setError(error, "cannot inspect " + folder + ": " + std::strerror(errno));
    } else if (st.st_uid != ::geteuid()) {
        setError(error, folder + " belongs to another user");
        ok = false;
    } else if ((st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
        setError(error, "cannot set mode 0700 on " + folder + ": " + std::strerror(errno));
        ok = false;
    }
    ::close(fd);
    return ok;
}

// Example: caption "My Doc" and handle 42 give "My Doc.42".
std::string socketFileName(std::string_view caption, WindowHandle handle) {
    return std::string(caption) + "." + std::to_string(handle);
}

std::optional<SocketName> parseSocketFileName(std::string_view fileName) {
    // The last dot splits, so "a.b.7" gives caption "a.b" and handle 7; a name starting with its
    // only dot, such as an owner record, has an empty caption and is rejected.
    const auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    const std::string_view digits = fileName.substr(dot + 1);
    // Ten digits at most keep the sum below 2^64; a leading zero rejects both "0" and "07".
    if (digits.empty() || digits.size() > 10 || digits[0] == '0') return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Ten digits can still exceed 32 bits (9999999999), so the range is checked after the loop.
    if (value > 0xFFFFFFFFull) return std::nullopt;
    return SocketName{std::string(fileName.substr(0, dot)), static_cast<WindowHandle>(value)};
}

std::vector<SocketEntry> listSockets(const std::string& folder) {
    std::vector<SocketEntry> out;
    DIR* dir = ::opendir(folder.c_str());
    // An unreadable or missing folder gives an empty list.
    if (!dir) return out;
    const int dfd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        // File systems that leave d_type unset report DT_UNKNOWN; those entries go on to the
        // fstatat check instead of being skipped.
        if (e->d_type != DT_SOCK && e->d_type != DT_UNKNOWN) continue;
        auto name = parseSocketFileName(e->d_name);
        if (!name) continue;
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW keeps a link to a socket out of the list; an entry removed since
        // readdir fails here and is skipped.
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(st.st_mode)) continue;
        SocketEntry entry;
        entry.path = folder + "/" + e->d_name;
        entry.caption = std::move(name->caption);
        entry.handle = name->handle;
        // Example: 2 s and 5 ns give 2000000005.
        entry.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        out.push_back(std::move(entry));
    }
    ::closedir(dir);
    // Equal times fall back to descending path, so two listings of the same folder agree.
    std::sort(out.begin(), out.end(), [](const SocketEntry& a, const SocketEntry& b) {
        if (a.mtimeNs != b.mtimeNs) return a.mtimeNs > b.mtimeNs;
        return a.path > b.path;
    });
    return out;
}

ConnectResult connectSocket(const std::string& path, int& fd) {
    // fd stays -1 unless the result is Connected.
    fd = -1;
    sockaddr_un addr{};
    int dirFd = -1;
    if (!unixAddress(path, addr, dirFd)) return ConnectResult::Unreachable;
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) {
        closeIfOpen(dirFd);
        return ConnectResult::Unreachable;
    }
    int rc;
    do {
        rc = ::connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    } while (rc != 0 && errno == EINTR);
    // Saved before closeIfOpen, whose close() may overwrite errno.
    const int err = errno;
    // The /proc path resolves through dirFd, so it may only be closed after connect.
    closeIfOpen(dirFd);
    if (rc == 0) {
        fd = s;
        return ConnectResult::Connected;
    }
    ::close(s);
    // On a non-blocking Unix socket a full queue of connections gives EAGAIN; ECONNREFUSED means
    // the file exists but nothing listens on it.
    if (err == EAGAIN || err == EINPROGRESS) return ConnectResult::Busy;
    if (err == ECONNREFUSED) return ConnectResult::Dead;
    return ConnectResult::Unreachable;
}

std::string ownerRecordName(WindowHandle handle, long pid) {
    // Example: handle 42 and pid 1234 give ".owner-42-1234"; the leading dot makes
    // parseSocketFileName reject it.
    return ".owner-" + std::to_string(handle) + "-" + std::to_string(pid);
}

namespace {

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    // No slash gives "." and a socket under the root gives "/".
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// Empty when the file name is no window socket name; the record uses this process's pid, so it
// names only a record this process made.
std::string ownRecordOf(const std::string& path) {
    const auto slash = path.rfind('/');
    const auto name = parseSocketFileName(slash == std::string::npos ? path : path.substr(slash + 1));
    if (!name) return {};
    return folderOf(path) + "/" + ownerRecordName(name->handle, static_cast<long>(::getpid()));
}

struct OwnerRecord {
    std::string name;
    WindowHandle handle = 0;
    long pid = 0;
    // inode and links come from fstatat and let a public name be matched to its record.
    ino_t inode = 0;
    nlink_t links = 0;
};

// ".owner-<handle>-<pid>" split into its numbers.
bool parseOwnerRecord(std::string_view name, OwnerRecord& r) {
    constexpr std::string_view kPrefix = ".owner-";
    if (name.substr(0, kPrefix.size()) != kPrefix) return false;
    name.remove_prefix(kPrefix.size());
    const auto dash = name.find('-');
    // Rejects an empty handle (dash at 0) and an empty pid (dash last); a second dash lands in the
    // pid part and fails the digit test.
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == name.size()) return false;
    std::uint64_t h = 0, pid = 0;
    for (char c : name.substr(0, dash)) {
        // The bound is checked before each multiply, so the value stops growing once too big and
        // cannot overflow 64 bits; the last digit's excess is caught below.
        if (c < '0' || c > '9' || h > 0xFFFFFFFFull) return false;
        h = h * 10 + static_cast<std::uint64_t>(c - '0');
    }
    for (char c : name.substr(dash + 1)) {
        if (c < '0' || c > '9' || pid > 0x7FFFFFFFull) return false;
        pid = pid * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Zero handles and zero pids are rejected, as are values pushed out of range by the final
    // digit.
    if (h == 0 || h > 0xFFFFFFFFull || pid == 0 || pid > 0x7FFFFFFFull) return false;
    r.handle = static_cast<WindowHandle>(h);
    r.pid = static_cast<long>(pid);
    return true;
}

bool processExists(long pid) {
    // kill() with signal 0 only asks; EPERM means a process of another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

void removeSocket(const std::string& path) {
    // The record name carries this process's pid, so a socket made by another process loses its
    // public name here but keeps its record.
    const std::string record = ownRecordOf(path);
    ::unlink(path.c_str());
    if (!record.empty()) ::unlink(record.c_str());
}

void removeAbandonedSockets(const std::string& folder) {
    std::vector<OwnerRecord> records;
    // First pass: collect the owner records, which must be sockets themselves since they are the
    // names the sockets were bound under.
    if (DIR* dir = ::opendir(folder.c_str())) {
        const int dfd = ::dirfd(dir);
        while (const dirent* e = ::readdir(dir)) {
            OwnerRecord r;
            if (!parseOwnerRecord(e->d_name, r)) continue;
            struct stat st {};
            if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(st.st_mode)) continue;
            r.name = folder + "/" + e->d_name;
            r.inode = st.st_ino;
            r.links = st.st_nlink;
            records.push_back(std::move(r));
        }
        ::closedir(dir);
    }
    // The realtime clock is used because st_mtim, the value compared with it, is realtime.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t nowNs = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    for (const SocketEntry& e : listSockets(folder)) {
        struct stat st {};
        // listSockets gives no inode, so it is read here to match against the records.
        if (::lstat(e.path.c_str(), &st) != 0) continue;
        const OwnerRecord* owner = nullptr;
        for (const OwnerRecord& r : records)
            if (r.handle == e.handle && r.inode == st.st_ino) owner = &r;
        if (owner) {
            // A socket with a living owner is left alone without a probe connection.
            if (!processExists(owner->pid)) ::unlink(e.path.c_str());
            continue;
        }
        // Without a record, the only test is whether connections are refused.
        int fd = -1;
        const ConnectResult c = connectSocket(e.path, fd);
        if (c == ConnectResult::Connected) ::close(fd);
        // Busy or Unreachable sockets stay; a refusing one bound 30 s ago also stays, one bound 90
        // s ago is removed.
        if (c == ConnectResult::Dead && nowNs - e.mtimeNs > 60ll * 1000000000) ::unlink(e.path.c_str());
    }
    // Records of owners that are gone, whether or not their window got its name.
    for (const OwnerRecord& r : records)
        if (!processExists(r.pid)) ::unlink(r.name.c_str());
}

int listenSocket(const std::string& path, std::string* error) {
    const std::string record = ownRecordOf(path);
    // The record name is derived from path, so path must parse as a window socket name.
    if (record.empty()) {
        setError(error, "not a window socket name: " + path);
        return -1;
    }
    ::unlink(record.c_str());  // a leftover of this very process
    sockaddr_un addr{};
    int dirFd = -1;
    // The address is the record, not the public name, which must not exist before listening.
    if (!unixAddress(record, addr, dirFd)) {
        setError(error, "socket path too long: " + path);
        return -1;
    }
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) {
        setError(error, std::string("socket: ") + std::strerror(errno));
        closeIfOpen(dirFd);
        return -1;
    }
    // bind creates the socket file at the record name and fails if a file is already there.
    if (::bind(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        setError(error, "cannot listen at " + path + ": " + std::strerror(errno));
        ::close(s);
        closeIfOpen(dirFd);
        return -1;
    }
    // bind has resolved the /proc path, so the folder descriptor is no longer needed.
    closeIfOpen(dirFd);
    // Listening first, then the name: link() never replaces an existing one.
    if (::listen(s, SOMAXCONN) != 0 || ::link(record.c_str(), path.c_str()) != 0) {
        setError(error, "cannot listen at " + path + ": " + std::strerror(errno));
        ::close(s);
        ::unlink(record.c_str());
        return -1;
    }
    // The record stays as the socket's second name until removeSocket.
    return s;
}

}  // namespace qb::messages
