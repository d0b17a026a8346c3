#pragma once
// Singalo's media folders without any window: the walk below the root
// folders (ordnersuchen), the entries of one folder (ordnerlesen), the
// display titles and the time texts. Free of widgets; any thread.
//
// Paths end in "/" for folders. Names and paths are file-name bytes (UTF-8
// as the system writes them); case rules act on Latin-1 letters and ASCII.

#include <cstdint>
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

// ordnersuchen: the folders to list for one root folder (ending in "/"), depth first in
// byte order of the names: the root, then each sub-folder whose name does
// not start with "." and whose upper-cased name does not contain "BILDER".
// A folder reached a second time (through a link) is not walked again;
// `seen` carries that knowledge across the roots. A root that cannot be
// read adds nothing.
struct FolderId {
    std::uint64_t device = 0, inode = 0;
    bool operator<(const FolderId& o) const { return device != o.device ? device < o.device : inode < o.inode; }
};
void ordnersuchen(const std::string& root, std::vector<FolderId>& seen, std::vector<std::string>& out);

// Sorted as the list boxes sort (case-insensitive, stable).
void sortFoldersNoCase(std::vector<std::string>& folders);

// One entry of the title list. A media or text entry carries the full path
// of its file (never cut); a picture entry ("000 Bilder", "ZZZ Bilder",
// "AAA Bilder") carries none and names its picture list (1, 2, 3).
struct TitleEntry {
    std::string text;   // as the list shows it: the padded title + " > " + path, or the picture entry
    std::string title;  // the display title (no padding)
    std::string path;   // empty for a picture entry
    int pictureList = 0;
};

struct FolderContent {
    std::vector<TitleEntry> entries;  // in the list's order (case-insensitive, stable)
    std::vector<std::string> pictures[3];  // full paths of the "000", "ZZZ" and "AAA" picture folders
};

// Reads one folder (ending in "/"). Accepted files: ".wav", ".mp3", ".avi",
// ".mp4", ".wma", ".wmv", ".mpg", ".mpeg", ".txt" in any case, regular files
// (also through links). A ".txt" beside a media file of the same name (any
// case) is that file's companion and not listed. Picture folders add their
// entry when they hold "*.jpeg"/"*.jpg" pictures (any case).
FolderContent readMediaFolder(const std::string& folder);

// A title as the time code and the label name it: trailing blanks removed
// while it is longer than 3 characters.
std::string trimTitle(std::string title);

// A text for a label caption that shows as written ("&" is no shortcut).
std::string literalCaption(const std::string& text);

// The entry's text of a media file: its title padded with blanks to 120
// characters, " > ", the path.
std::string entryText(const std::string& title, const std::string& path);

// A file beside `path` with the same name and one of the extensions (in any
// case, tried in the order given, each extension with its dot); empty when
// there is none.
std::string companionFile(const std::string& path, const std::vector<std::string>& extensions);

}  // namespace qb::singalo
