/*
 * Opens paths only when they name regular files, and reads and writes whole files.
 * openRegularFileToReadAt opens without waiting and checks the opened descriptor; the other
 * openers and readRegularFile build on it, and openRegularFile also drops O_NONBLOCK. Writes go
 * through openForWriting and writeAll, then finishWrite, which empties the target on failure and
 * closes it.
 */
#include "platform/core/regular_file.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    // The error_code form reports an error as false instead of throwing.
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

int openRegularFileToRead(const std::string& path, std::uint64_t& size) {
    // AT_FDCWD resolves a relative path against the working folder, the same as a plain open.
    return openRegularFileToReadAt(AT_FDCWD, path.c_str(), size);
}

int openRegularFileToReadAt(int folderFd, const char* path, std::uint64_t& size) {
    // O_NONBLOCK makes the open of a FIFO without a writer return at once;
    // O_NOCTTY keeps a terminal device from becoming ours.
    int fd;
    do {
        fd = ::openat(folderFd, path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st {};
    // The check runs on the opened descriptor, so it applies to the node actually opened and not
    // to whatever the path names later.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    // The size is taken at open time; later growth is not seen.
    size = static_cast<std::uint64_t>(st.st_size);
    return fd;
}

bool clearBlockingFlag(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

int openRegularFile(const std::string& path) {
    std::uint64_t size = 0;
    const int fd = openRegularFileToRead(path, size);
    if (fd < 0) return -1;
    // Reads of a regular file never wait anyway; clearing the flag keeps the
    // descriptor ordinary for every reader it is handed to.
    if (!clearBlockingFlag(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::FILE* openRegularFileStream(const std::string& path) {
    const int fd = openRegularFile(path);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "rb");
    // When fdopen fails, the descriptor is still ours and is closed; on success the stream owns
    // it.
    if (!f) ::close(fd);
    return f;
}

bool readRegularFile(const std::string& path, std::string& out) {
    // UniqueFd closes the descriptor on every return.
    UniqueFd fd(openRegularFile(path));
    if (!fd) return false;
    out.clear();
    char buf[16384];
    for (;;) {
        const ssize_t r = ::read(fd.get(), buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        // On a read error, out keeps the bytes read so far, but the result is false.
        if (r < 0) return false;
        if (r == 0) return true;
        out.append(buf, static_cast<std::size_t>(r));
    }
}

namespace {

bool writeAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        // A write of 0 bytes is taken as failure, so the loop cannot spin forever.
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Ends a whole-file write: closes fd; on failure empties the file.
bool finishWrite(int fd, bool ok) {
    // A failed write leaves the file emptied, so no partial content remains.
    if (!ok && ::ftruncate(fd, 0) != 0) ok = false;  // emptied where that still works
    // A failing close also fails the whole write.
    return ::close(fd) == 0 && ok;
}

int openForWriting(const std::string& path) {
    // O_TRUNC empties an existing file; new files get mode 0644 before the umask.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
}

}  // namespace

bool writeWholeFile(const std::string& path, const void* data, std::size_t n) {
    const int fd = openForWriting(path);
    if (fd < 0) return false;
    return finishWrite(fd, writeAll(fd, static_cast<const char*>(data), n));
}

bool copyWholeFile(const std::string& from, const std::string& to) {
    UniqueFd in(openRegularFile(from));
    if (!in) return false;
    const int fd = openForWriting(to);
    if (fd < 0) return false;
    // The 1 MiB buffer is on the heap, not on the stack.
    std::unique_ptr<char[]> buf(new char[1 << 20]);
    bool ok = true;
    for (;;) {
        const ssize_t r = ::read(in.get(), buf.get(), 1 << 20);
        if (r < 0 && errno == EINTR) continue;
        // 0 is the end of the source and counts as success; a negative value is a read error.
        if (r <= 0) {
            ok = r == 0;
            break;
        }
        if (!writeAll(fd, buf.get(), static_cast<std::size_t>(r))) {
            ok = false;
            break;
        }
    }
    return finishWrite(fd, ok);
}

UniqueFd::~UniqueFd() {
    // A negative value means no descriptor is owned.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace qb
