#include "tagsmith/no_replace_rename.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "tagsmith/name_on_disk.h"

namespace fs = std::filesystem;

namespace qb::tagsmith {

namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;  // unknown counts as there
}

// No support for the flag, as opposed to a real refusal (EEXIST, EACCES ...).
bool unsupported(int e) { return e == EINVAL || e == ENOSYS || e == ENOTSUP || e == EOPNOTSUPP; }

bool copyNoReplace(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (!fs::copy_file(from, to, fs::copy_options::none, ec)) return false;
    fs::remove(from, ec);
    return true;
}

// A name of the folder of path that no entry has: ".Tagsmith-" and six
// random letters; "" when none was found.
std::string freeName(const std::string& path) {
    static std::mt19937 random{std::random_device{}()};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string folder = fs::path(path).parent_path().string() + "/.Tagsmith-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = folder;
        for (int i = 0; i < 6; ++i) name += letters[random() % (sizeof letters - 1)];
        if (!exists(name)) return name;
    }
    return {};
}

// from gets other capitals on a file system that ignores them, through a
// name of its own: a plain rename to the other capitals leaves kernel vfat's
// file as it was (it finds the new name to be the old file), and makes
// fusefat free the file's clusters as those of a replaced file.
bool renameCapitals(const std::string& from, const std::string& to, const RenameCalls& calls) {
    const std::string between = freeName(from);
    if (between.empty() || !renameNoReplace(from, between, calls)) return false;
    if (renameNoReplace(between, to, calls)) return true;
    renameNoReplace(between, from, calls);  // back to the name it had
    return false;
}

}  // namespace

bool renameNoReplace(const std::string& from, const std::string& to, const RenameCalls& calls) {
    auto* rename2 = calls.renameat2 ? calls.renameat2 : &::renameat2;
    auto* link = calls.link ? calls.link : &::link;
    if (rename2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return sameFileOtherCapitals(from, to) && renameCapitals(from, to, calls);
    if (errno == EXDEV) return copyNoReplace(from, to);
    if (!unsupported(errno)) return false;

    if (link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0) return true;
        ::unlink(to.c_str());  // the old name stays the only one
        return false;
    }
    if (errno == EXDEV) return copyNoReplace(from, to);
    // No hard links here: the name is checked right before the rename.
    if (errno == EEXIST || exists(to)) return sameFileOtherCapitals(from, to) && renameCapitals(from, to, calls);
    return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace qb::tagsmith
