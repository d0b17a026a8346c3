/*
 * Lists a folder with opendir/readdir into one shared name buffer plus offset entries, each marked
 * as folder, file or other. It drops "." and ".." and sorts the entries by name bytes. The vector
 * overload copies that listing out name by name. isMusicFileName checks the extension on its own,
 * without touching the disk.
 */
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

bool readFolder(const std::string& folder, FolderListing& out) {
    out.names.clear();
    out.entries.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    for (;;) {
        // readdir returns null both at the end and on an error; only errno, cleared before each
        // call, tells the two apart.
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (!e) break;
        const std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        EntryKind kind = e->d_type == DT_DIR   ? EntryKind::Folder
                         : e->d_type == DT_REG ? EntryKind::File
                                               : EntryKind::Other;
        // Some filesystems report DT_UNKNOWN. Flags 0 make fstatat follow a link, and it resolves
        // relative to the open folder, not the current directory.
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            // Through the link (a dangling one stays Other).
            struct stat st {};
            kind = ::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0 ? kindOfMode(st.st_mode) : EntryKind::Other;
        }
        // The offset is taken before the append. For "a" then "bc" the buffer becomes "a\0bc\0",
        // with entries {0,1} and {2,2}.
        out.entries.push_back({out.names.size(), n.size(), kind});
        out.names.append(n);
        // The NUL after each name is what lets cName hand it straight to C calls.
        out.names.push_back('\0');
    }
    // A listing that broke off (an I/O error, a drive pulled) is no listing.
    const int err = errno;
    ::closedir(dir);
    if (err != 0) {
        out.names.clear();
        out.entries.clear();
        return false;
    }
    // Only the entries are sorted; the buffer keeps read order, so every offset stays valid.
    std::sort(out.entries.begin(), out.entries.end(),
              [&out](const FolderListing::Entry& a, const FolderListing::Entry& b) { return out.name(a) < out.name(b); });
    return true;
}

bool readFolder(const std::string& folder, std::vector<FolderEntry>& out) {
    out.clear();
    FolderListing listing;
    if (!readFolder(folder, listing)) return false;
    out.reserve(listing.entries.size());
    for (const FolderListing::Entry& e : listing.entries) out.push_back({std::string(listing.name(e)), e.kind});
    return true;
}

bool isMusicFileName(std::string_view name) {
    // ".mp3" alone (4 bytes) is refused: there must be a name before the extension.
    if (name.size() <= 4) return false;
    std::string ext(name.substr(name.size() - 4));
    // Only ASCII letters are raised, which is enough for ".Mp3" or ".wAv" to match.
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return ext == ".MP3" || ext == ".WAV";
}

}  // namespace qb
