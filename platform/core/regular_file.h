// Opening a path for reading only when it is a regular file. A music folder
// may hold a FIFO or a device node named like a title ("*.mp3", "*.ini"); an
// ordinary open of such a node waits for a writer forever. These helpers open
// without waiting, refuse anything that is not a regular file, and hand back
// a descriptor in ordinary blocking mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace qb {

// Whether path names a regular file (after following links). Never throws:
// a link loop, a folder without permission or an I/O error count as "no".
bool isRegularFile(const std::string& path);

// A descriptor for reading path (close-on-exec), or -1 when path cannot be
// opened or is not a regular file (FIFO, socket, device, folder).
int openRegularFile(const std::string& path);

// The same checks for a caller that reads the descriptor itself with
// read/pread and hands it to no one else, two system calls cheaper: the
// descriptor keeps O_NONBLOCK (reads of a regular file do not heed it; should
// one ever answer EAGAIN, clearBlockingFlag and read again), and `size` is
// the file's size when it was opened. For walks that open every file once.
int openRegularFileToRead(const std::string& path, std::uint64_t& size);
// The same for `path` relative to the folder open at `folderFd` (which may be
// an O_PATH descriptor): a walk through a folder's files so spares the kernel
// the lookup of the folder's whole path for each of them.
int openRegularFileToReadAt(int folderFd, const char* path, std::uint64_t& size);
// Makes a descriptor from openRegularFileToRead an ordinary blocking one.
bool clearBlockingFlag(int fd);

// The same as a stdio stream in binary read mode, or nullptr.
std::FILE* openRegularFileStream(const std::string& path);

// The whole content of a regular file; false when it cannot be read.
bool readRegularFile(const std::string& path, std::string& out);

// Writes n bytes as the whole new content of path (created or emptied);
// false when any write or the close fails (a disk that filled up), and then
// the file is left empty, so that no mix of old and new content remains.
bool writeWholeFile(const std::string& path, const void* data, std::size_t n);
// The same with the content of the regular file from, read in blocks.
bool copyWholeFile(const std::string& from, const std::string& to);

// Owns one descriptor and closes it at the end of its scope.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd();
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

}  // namespace qb
