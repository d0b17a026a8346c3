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

// A name ending in ".mp3" or ".wav" in any case, with something before it.
bool isMusicFileName(std::string_view name);

}  // namespace qb
