#pragma once
// Singalo's media folders without any window: the walk below the root
// folders (ordnersuchen), the entries of one folder (ordnerlesen), the
// display titles and the time texts. Free of widgets; any thread.
//
// Paths end in "/" for folders. Names and paths are file-name bytes (UTF-8
// as the system writes them); case rules act on Latin-1 letters and ASCII.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qb::singalo {

// mm:ss.t as Singalo shows times: minutes with at least two digits, seconds
// two, then the tenths (83450 -> "01:23.4"); below 0 shows as 0.
std::string zeitformat(std::int64_t ms);

// What an accepted file is played as, by its extension in any case.
enum class MediaClass { None, Text, Audio, Video };
MediaClass mediaClassOf(std::string_view name);

// The display title of a file name: without its extension, "_" as blanks.
std::string displayTitle(std::string_view fileName);

// One entry of a folder listing, a link taken as what it leads to.
struct FolderEntry {
    enum class Kind { Folder, File, Other };
    std::string name;
    Kind kind = Kind::Other;
};

struct FolderId {
    std::uint64_t device = 0, inode = 0;
    bool operator<(const FolderId& o) const { return device != o.device ? device < o.device : inode < o.inode; }
};

// The directory-listing service: the entries of a folder (ending in "/";
// without "." and ".."), in byte order of their names; false when it cannot
// be read. `self`, when given, gets the folder's identity. The walk and the
// folder reads call nothing else on the file system, so a slow share can be
// put in front of them (benches). Any thread.
using ListFolder = std::function<bool(const std::string& folder, std::vector<FolderEntry>& out, FolderId* self)>;
// The file system's listing.
bool listFolder(const std::string& folder, std::vector<FolderEntry>& out, FolderId* self);

// ordnersuchen: the folders to list for one root folder (ending in "/"), depth first in
// byte order of the names: the root, then each sub-folder whose name does
// not start with "." and whose upper-cased name does not contain "BILDER".
// A folder reached a second time (through a link) is not walked again;
// `seen` carries that knowledge across the roots. A root that cannot be
// read adds nothing.
void ordnersuchen(const std::string& root, std::vector<FolderId>& seen, std::vector<std::string>& out,
                  const ListFolder& list = listFolder);

// Sorted as the list boxes sort (case-insensitive, stable).
void sortFoldersNoCase(std::vector<std::string>& folders);

// One entry of the title list. A media or text entry carries the full path
// of its file (never cut); a picture entry ("000 Bilder", "ZZZ Bilder",
// "AAA Bilder") carries none and names its picture list (1, 2, 3).
// The companions are what the listing found beside the file (same name, any
// case; full paths, empty when none), so a start reads no folder again.
struct TitleEntry {
    std::string text;   // as the list shows it: the padded title + " > " + path, or the picture entry
    std::string title;  // the display title (no padding)
    std::string path;   // empty for a picture entry
    int pictureList = 0;
    std::string lyrics;   // audio: ".lrc", else ".txt"
    std::string picture;  // audio without lyrics: ".bmp", else ".jpg"
    std::string marks;    // video: ".txt" (the video marks)
};

struct FolderContent {
    std::vector<TitleEntry> entries;  // in the list's order (case-insensitive, stable)
    std::vector<std::string> pictures[3];  // full paths of the "000", "ZZZ" and "AAA" picture folders
};

// Reads one folder (ending in "/"). Accepted files: ".wav", ".mp3", ".avi",
// ".mp4", ".wma", ".wmv", ".mpg", ".mpeg", ".txt" in any case, regular files
// (also through links). A ".txt" beside a media file of the same name (any
// case) is that file's companion and not listed. Picture folders add their
// entry when they hold "*.jpeg"/"*.jpg" pictures (any case). Each media
// entry gets its companions from the same listing.
FolderContent readMediaFolder(const std::string& folder, const ListFolder& list = listFolder);

// A title as the time code and the label name it: trailing blanks removed
// while it is longer than 3 characters.
std::string trimTitle(std::string title);

// A text for a label caption that shows as written ("&" is no shortcut).
std::string literalCaption(const std::string& text);

// The entry's text of a media file: its title padded with blanks to 120
// characters, " > ", the path.
std::string entryText(const std::string& title, const std::string& path);

// The lyrics to load for an audio entry: what its listing found, except
// that a ".lrc" the lyrics editor has saved beside a ".txt" since then
// counts (one look at that one file, no listing).
std::string currentLyrics(const TitleEntry& entry);

// Everything the title list shows, read in one go off the user-interface
// thread: the folders below the roots (sorted as the folder list sorts) and
// the content of the first of them.
struct FolderWalk {
    std::vector<std::string> folders;
    FolderContent first;
};
FolderWalk walkRootFolders(const std::vector<std::string>& roots, const ListFolder& list = listFolder);

}  // namespace qb::singalo
