#include "tonello/library/music_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace qb {

namespace {

EntryKind kindOfMode(mode_t mode) {
    return S_ISDIR(mode) ? EntryKind::Folder : S_ISREG(mode) ? EntryKind::File : EntryKind::Other;
}

}  // namespace

bool readFolder(const std::string& folder, std::vector<FolderEntry>& out) {
    out.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (!e) break;
        const std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        EntryKind kind = e->d_type == DT_DIR   ? EntryKind::Folder
                         : e->d_type == DT_REG ? EntryKind::File
                                               : EntryKind::Other;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            // Through the link (a dangling one stays Other).
            struct stat st {};
            kind = ::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0 ? kindOfMode(st.st_mode) : EntryKind::Other;
        }
        out.push_back({std::string(n), kind});
    }
    // A listing that broke off (an I/O error, a drive pulled) is no listing.
    const int err = errno;
    ::closedir(dir);
    if (err != 0) {
        out.clear();
        return false;
    }
    std::sort(out.begin(), out.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return true;
}

bool isMusicFileName(std::string_view name) {
    if (name.size() <= 4) return false;
    std::string ext(name.substr(name.size() - 4));
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return ext == ".MP3" || ext == ".WAV";
}

}  // namespace qb
