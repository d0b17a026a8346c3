/*
 * Reads a file into the one large buffer until the buffer is full or the file ends, and keeps the
 * file's last 128 bytes apart from it. Those come from the buffer when the whole file fit, or
 * straight from the file's end when it did not. dropFront shifts the kept bytes down, so data()
 * always starts at the first byte still held.
 */
#include "tagsmith/mp3_buffer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb::tagsmith {

bool Mp3Buffer::load(const std::string& path, bool& cut) {
    length_ = 0;
    tailLength_ = 0;
    cut = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::size_t got = 0;
    while (got < kCapacity) {
        const ssize_t n = ::read(fd, data_.get() + got, kCapacity - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    // A full buffer counts as cut only if one more byte can be read: a file of exactly kCapacity
    // bytes is whole.
    if (got == kCapacity) {
        std::uint8_t more;
        cut = ::read(fd, &more, 1) == 1;
    }
    if (!cut) {
        if (got >= tail_.size()) {
            std::memcpy(tail_.data(), data_.get() + got - tail_.size(), tail_.size());
            tailLength_ = tail_.size();
        }
    } else {
        // The file's end lies beyond the buffer: read it from there.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_size >= off_t(tail_.size())) {
            std::size_t n = 0;
            while (n < tail_.size()) {
                // Each read starts at the file's size minus the bytes still missing, so a short
                // read resumes; tailLength_ stays 0 unless all 128 arrive.
                const ssize_t r = ::pread(fd, tail_.data() + n, tail_.size() - n, st.st_size - off_t(tail_.size() - n));
                if (r < 0 && errno == EINTR) continue;
                if (r <= 0) break;
                n += static_cast<std::size_t>(r);
            }
            if (n == tail_.size()) tailLength_ = n;
        }
    }
    ::close(fd);
    length_ = got;
    return true;
}

void Mp3Buffer::dropFront(std::size_t n) {
    if (n >= length_) {
        length_ = 0;
        return;
    }
    std::memmove(data_.get(), data_.get() + n, length_ - n);
    length_ -= n;
}

}  // namespace qb::tagsmith
