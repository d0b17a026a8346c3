// A library scan in a process of its own, for the tests that end it at a
// chosen system call: qb_scan_runner DATA ROOT MOUNTPOINT... scans ROOT
// among the given mount points into DATA and exits 0 when it went well.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/system/fixed_drives.h"
#include "tonello/library/library_scan.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: qb_scan_runner DATA ROOT MOUNTPOINT...\n");
        return 2;
    }
    std::vector<std::string> mounts(argv + 3, argv + argc);
    qb::FixedDrives drives(mounts);
    const qb::ScanResult r = qb::scanLibrary({argv[1], argv[2], false}, drives);
    if (!r.ok) std::fprintf(stderr, "%s\n", r.error.c_str());
    return r.ok ? 0 : 1;
}
