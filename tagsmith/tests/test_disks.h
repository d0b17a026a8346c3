#pragma once
// Disks for the save tests: a small tmpfs that fills up, and a FAT image
// mounted through FUSE (fusefat), both in a mount namespace of the test
// process's own, so that they vanish with it. Each says why it cannot be
// made (no root, no /dev/fuse, a missing program); tests skip with that.

#include <string>
#include <sys/types.h>

namespace qb::tagsmith::testing {

// A tmpfs of `bytes` bytes mounted over the folder `at` (its content is
// hidden while mounted).
class SmallDisk {
public:
    SmallDisk(const std::string& at, long long bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    // Empty when mounted; else why not.
    const std::string& whyNot() const { return why_; }

private:
    std::string at_;
    std::string why_;
};

// A fresh FAT file system in an image file, mounted over the folder `at`
// by fusefat, which runs as a child of the test until the destructor
// unmounts it.
class FatStick {
public:
    FatStick(const std::string& image, const std::string& at);
    ~FatStick();
    FatStick(const FatStick&) = delete;
    FatStick& operator=(const FatStick&) = delete;
    const std::string& whyNot() const { return why_; }

private:
    std::string at_;
    std::string why_;
    pid_t driver_ = -1;
};

}  // namespace qb::tagsmith::testing
