/*
 * Answers which directory entry a path reaches by listing the parent folder afresh on each call,
 * sorting the names, and comparing them either exactly by binary search or with capitals ignored
 * through text::upperLatin. existingEntry falls back to lstat when no listed name matches.
 * sameFileOtherCapitals first checks the names and the listing, then compares the lstat results of
 * both paths.
 */
#include "tagsmith/name_on_disk.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

#include "platform/core/text.h"

namespace fs = std::filesystem;

namespace qb::tagsmith {

namespace {

// The names of the entries of folder, sorted; empty when it cannot be read.
std::vector<std::string> entryNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // A bare file name has an empty parent path, so the current directory is listed.
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
    // A read error ends the loop and keeps the names gathered so far.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) names.push_back(it->path().filename().string());
    // Sorting lets listed search by bisection and makes existingEntry take the first capitals-only
    // match in sorted order.
    std::sort(names.begin(), names.end());
    return names;
}

bool listed(const std::vector<std::string>& names, const std::string& name) {
    return std::binary_search(names.begin(), names.end(), name);
}

}  // namespace

bool equalButCapitals(const std::string& a, const std::string& b) { return text::upperLatin(a) == text::upperLatin(b); }

bool listedExactly(const std::string& path) {
    const fs::path p(path);
    return listed(entryNames(p.parent_path()), p.filename().string());
}

std::string existingEntry(const std::string& path) {
    const fs::path p(path);
    const std::string name = p.filename().string();
    const std::vector<std::string> names = entryNames(p.parent_path());
    if (listed(names, name)) return path;
    for (const std::string& n : names)
        if (equalButCapitals(n, name)) return (p.parent_path() / n).string();
    // lstat does not follow a symbolic link, so a dangling link still counts as existing.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? path : std::string();
}

bool sameFileOtherCapitals(const std::string& from, const std::string& to) {
    const fs::path a(from), b(to);
    if (a.parent_path() != b.parent_path() || a.filename() == b.filename() ||
        !equalButCapitals(a.filename().string(), b.filename().string()))
        return false;
    const std::vector<std::string> names = entryNames(a.parent_path());
    // An empty listing gives no evidence, and an exact listing of `to` means it is a separate
    // entry; both cases answer false.
    if (names.empty() || listed(names, b.filename().string())) return false;
    struct stat sa {
    }, sb{};
    if (::lstat(from.c_str(), &sa) != 0 || ::lstat(to.c_str(), &sb) != 0 || sa.st_dev != sb.st_dev) return false;
    if (sa.st_ino == sb.st_ino) return true;
    // This runs when the inodes differ: size, modification time to the nanosecond and file type
    // must all match.
    return sa.st_size == sb.st_size && sa.st_mtim.tv_sec == sb.st_mtim.tv_sec &&
           sa.st_mtim.tv_nsec == sb.st_mtim.tv_nsec && (sa.st_mode & S_IFMT) == (sb.st_mode & S_IFMT);
}

}  // namespace qb::tagsmith
