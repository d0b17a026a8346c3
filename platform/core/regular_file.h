// Opening a path for reading only when it is a regular file. A music folder
// may hold a FIFO or a device node named like a title ("*.mp3", "*.ini"); an
// ordinary open of such a node waits for a writer forever. These helpers open
// without waiting, refuse anything that is not a regular file, and hand back
// a descriptor in ordinary blocking mode.
#pragma once

#include <cstdio>
#include <string>

namespace qb {

// Whether path names a regular file (after following links). Never throws:
// a link loop, a folder without permission or an I/O error count as "no".
bool isRegularFile(const std::string& path);

// A descriptor for reading path (close-on-exec), or -1 when path cannot be
// opened or is not a regular file (FIFO, socket, device, folder).
int openRegularFile(const std::string& path);

// The same as a stdio stream in binary read mode, or nullptr.
std::FILE* openRegularFileStream(const std::string& path);

// The whole content of a regular file; false when it cannot be read.
bool readRegularFile(const std::string& path, std::string& out);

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
