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

// The process's one inotify instance and what its queue told so far.
struct Instance {
    int fd = -1;
    bool failed = false;            // it could not be made
    std::uint64_t overflows = 0;    // events were lost this often
    std::vector<int> changed;       // watch descriptors that had events

    bool ready() {
        if (fd < 0 && !failed) {
            fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            failed = fd < 0;
        }
        return fd >= 0;
    }

    void drain() {
        alignas(inotify_event) char buf[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;  // nothing more queued (EAGAIN)
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                if (e->mask & IN_Q_OVERFLOW) ++overflows;
                else changed.push_back(e->wd);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
    }

    bool hasChanged(int wd) const { return std::find(changed.begin(), changed.end(), wd) != changed.end(); }
};

Instance& instance() {
    static Instance i;
    return i;
}

}  // namespace

ListChangeWatch::~ListChangeWatch() {
    Instance& in = instance();
    if (mine_.empty() || in.fd < 0) return;
    in.drain();
    for (const int wd : mine_) {
        ::inotify_rm_watch(in.fd, wd);  // its IN_IGNORED tells a watch of another that shared it
        in.changed.erase(std::remove(in.changed.begin(), in.changed.end(), wd), in.changed.end());
    }
}

ListChangeWatch::Token ListChangeWatch::watch(int fd, const std::string& path) {
    Token t;
    Instance& in = instance();
    if (!in.ready()) return t;
    struct stat open {}, named{};
    if (!isLocalFileSystem(fd) || ::fstat(fd, &open) != 0) return t;
    const int wd = ::inotify_add_watch(in.fd, path.c_str(), kEvents);
    if (wd < 0) return t;
    mine_.push_back(wd);
    // The watch is on the file the name holds now: it must be the open one.
    if (::stat(path.c_str(), &named) != 0 || named.st_dev != open.st_dev || named.st_ino != open.st_ino) return t;
    // A file watched already (by another scan) starts fresh only if nothing
    // is known against it.
    in.drain();
    if (in.hasChanged(wd)) return t;
    t.wd = wd;
    t.dev = open.st_dev;
    t.ino = open.st_ino;
    t.overflows = in.overflows;
    return t;
}

bool ListChangeWatch::unchanged(const Token& token, int fdNow) {
    Instance& in = instance();
    if (token.wd < 0 || in.fd < 0) return false;
    struct stat now {};
    if (::fstat(fdNow, &now) != 0 || now.st_dev != token.dev || now.st_ino != token.ino) return false;
    in.drain();
    return in.overflows == token.overflows && !in.hasChanged(token.wd);
}

}  // namespace qb
