#pragma once
// Moving a file to a new name without ever replacing a file that already has
// that name. The kernel does this in one step (renameat2 with
// RENAME_NOREPLACE); where a file system does not offer it (NTFS through
// ntfs-3g, many network shares: EINVAL), a hard link to the new name (which
// fails when the name exists) followed by removing the old name does the
// same; where even links are missing (FAT), an existence check right before
// a plain rename. Across file systems the file is copied without replacing,
// then the source is removed. A name that differs only in capitals from the
// file's own name, on a file system that ignores capitals (FAT), reaches the
// file itself: that is no other file, and the file gets the new capitals.

#include <string>

namespace qb::tagsmith {

// The system calls used, replaceable so that tests can make one fail.
struct RenameCalls {
    int (*renameat2)(int, const char*, int, const char*, unsigned) = nullptr;  // nullptr: the system's
    int (*link)(const char*, const char*) = nullptr;
};

// True when from now has the name to; false (and both names as they were)
// when to names another existing file or the move fails.
bool renameNoReplace(const std::string& from, const std::string& to, const RenameCalls& calls = {});

}  // namespace qb::tagsmith
