#include "tonello/library/list_change_watch.h"

#include <algorithm>
#include <cerrno>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace qb {

namespace {

// Every way a list's bytes or its name can change: a write (also a
// truncation), a writer closing it, its attributes, a rename or deletion.
constexpr std::uint32_t kEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;

// File systems on which every write to a file is a write on this computer.
bool isLocalFileSystem(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0xEF53UL:      // ext2, ext3, ext4
        case 0x58465342UL:  // xfs
        case 0x9123683EUL:  // btrfs
        case 0x01021994UL:  // tmpfs
        case 0xF2F52010UL:  // f2fs
            return true;
        default: return false;
    }
}

}  // namespace

ListChangeWatch::~ListChangeWatch() {
    if (fd_ >= 0) ::close(fd_);
}

ListChangeWatch::Token ListChangeWatch::watch(int fd, const std::string& path) {
    Token t;
    if (failed_) return t;
    if (fd_ < 0) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0) {
            failed_ = true;
            return t;
        }
    }
    struct stat open {}, named{};
    if (!isLocalFileSystem(fd) || ::fstat(fd, &open) != 0) return t;
    const int wd = ::inotify_add_watch(fd_, path.c_str(), kEvents);
    if (wd < 0) return t;
    // The watch is on the file the name holds now: it must be the open one.
    if (::stat(path.c_str(), &named) != 0 || named.st_dev != open.st_dev || named.st_ino != open.st_ino) return t;
    // A watch descriptor of a file watched before (its events are still
    // queued or counted) starts fresh only if nothing is known against it.
    drain();
    if (std::find(changed_.begin(), changed_.end(), wd) != changed_.end()) return t;
    t.wd = wd;
    t.dev = open.st_dev;
    t.ino = open.st_ino;
    return t;
}

void ListChangeWatch::drain() {
    alignas(inotify_event) char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // nothing more queued (EAGAIN)
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
            if (e->mask & IN_Q_OVERFLOW) overflowed_ = true;
            else changed_.push_back(e->wd);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
}

bool ListChangeWatch::unchanged(const Token& token, int fdNow) {
    if (token.wd < 0 || fd_ < 0) return false;
    struct stat now {};
    if (::fstat(fdNow, &now) != 0 || now.st_dev != token.dev || now.st_ino != token.ino) return false;
    drain();
    return !overflowed_ && std::find(changed_.begin(), changed_.end(), token.wd) == changed_.end();
}

}  // namespace qb
