#pragma once
// How the library's folder walks (the scan and the "Download" page) read a
// folder: its entries in byte order of their names, each with its kind, and
// which file names are music files. Free of widgets; any thread.

#include <string>
#include <string_view>
#include <vector>

namespace qb {

// A symbolic link counts as what it leads to. Only regular files are files:
// FIFOs, sockets, device nodes and links that lead nowhere are Other, so no
// walk lists them as titles (opening a FIFO would block the player).
enum class EntryKind { Folder, File, Other };

struct FolderEntry {
    std::string name;
    EntryKind kind = EntryKind::Other;
};

// The entries of `folder` without "." and "..", sorted by name bytes.
// False (and `out` empty) when the folder cannot be listed or its listing
// broke off (a read error part-way).
bool readFolder(const std::string& folder, std::vector<FolderEntry>& out);

// The same listing with all names in one buffer, for walks that list many
// folders (the scan): no allocation per name once the buffers have grown.
// Each name in `names` is followed by a NUL byte (cName).
struct FolderListing {
    struct Entry {
        std::size_t at = 0, size = 0;  // the name in `names`
        EntryKind kind = EntryKind::Other;
    };
    std::string names;
    std::vector<Entry> entries;
    std::string_view name(const Entry& e) const { return std::string_view(names).substr(e.at, e.size); }
    const char* cName(const Entry& e) const { return names.data() + e.at; }
};
bool readFolder(const std::string& folder, FolderListing& out);

// A name ending in ".mp3" or ".wav" in any case, with something before it.
bool isMusicFileName(std::string_view name);

}  // namespace qb
