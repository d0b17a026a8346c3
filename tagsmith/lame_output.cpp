#include "tagsmith/lame_output.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "tagsmith/mp3_tags.h"

namespace qb::tagsmith {

namespace {

constexpr std::size_t kHead = 64;  // the header sits after the side information: at most 4 + 2 + 32 bytes in
constexpr std::int64_t kTag = 128;

std::uint32_t be32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

bool readAt(int fd, std::uint8_t* p, std::size_t n, off_t at) {
    while (n > 0) {
        const ssize_t r = ::pread(fd, p, n, at);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
        at += r;
    }
    return true;
}

}  // namespace

std::int64_t statedSoundBytes(const std::uint8_t* head, std::size_t n) {
    // Side information of 9, 17 or 32 bytes (and a CRC of 2) after the
    // 4-byte frame header: the tag starts at one of a few places.
    for (std::size_t at = 4; at + 16 <= n && at <= 40; ++at) {
        if (std::memcmp(head + at, "Info", 4) != 0 && std::memcmp(head + at, "Xing", 4) != 0) continue;
        const std::uint32_t flags = be32(head + at + 4);
        if (!(flags & 2)) return -1;  // no byte count
        const std::size_t bytesAt = at + 8 + ((flags & 1) ? 4 : 0);
        if (bytesAt + 4 > n) return -1;
        return be32(head + bytesAt);
    }
    return -1;
}

bool wholeEncodedMp3(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(kHead + kTag)) return false;
    std::uint8_t head[kHead];
    std::uint8_t tag[3];
    if (!readAt(fd, head, kHead, 0) || !readAt(fd, tag, 3, st.st_size - kTag)) return false;
    if (!startsWithFrame(head, kHead) || std::memcmp(tag, "TAG", 3) != 0) return false;
    const std::int64_t stated = statedSoundBytes(head, kHead);
    return stated < 0 || stated == static_cast<std::int64_t>(st.st_size) - kTag;
}

}  // namespace qb::tagsmith
