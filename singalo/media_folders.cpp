/*
 * Reads folders through the POSIX directory calls and turns their entries into Singalo's folder
 * and title lists. readEntries is the one reader for all of them: it lists a folder in byte order
 * of the names, resolves links and unknown entry types with a stat, and can report the folder's
 * device and inode. walk uses that identity to visit each folder only once as it descends depth
 * first for ordnersuchen. readMediaFolder sorts files by extension, drops text companions, gathers
 * picture folders into three lists and sorts the entries without case. companionFile uses the same
 * listing to find a file of the same stem.
 */
#include "singalo/media_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "platform/core/text.h"

namespace qb::singalo {

namespace {

enum class Kind { Folder, File, Other };

struct Entry {
    std::string name;
    Kind kind = Kind::Other;
};

// Other covers devices, pipes, sockets and broken links; the callers only ever use Folder and File
// entries.
Kind kindOfMode(mode_t mode) { return S_ISDIR(mode) ? Kind::Folder : S_ISREG(mode) ? Kind::File : Kind::Other; }

// The entries of a folder (without "." and ".."), links taken as what they
// lead to; false when it cannot be read. `self` gets the folder's identity.
bool readEntries(const std::string& folder, std::vector<Entry>& out, FolderId* self = nullptr) {
    out.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    if (self) {
        struct stat st {};
        // fstat on the open handle gives the identity of the folder actually opened, even when the
        // path reached it through a link.
        if (::fstat(::dirfd(dir), &st) == 0) *self = {static_cast<std::uint64_t>(st.st_dev), st.st_ino};
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        Kind kind = e->d_type == DT_DIR ? Kind::Folder : e->d_type == DT_REG ? Kind::File : Kind::Other;
        // d_type comes free from readdir, but a link or a file system that reports DT_UNKNOWN
        // needs fstatat; flag 0 follows links, so a link to a folder counts as Folder and a broken
        // link as Other.
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st {};
            kind = ::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0 ? kindOfMode(st.st_mode) : Kind::Other;
        }
        out.push_back({std::string(n), kind});
    }
    ::closedir(dir);
    // readdir's order is unspecified; byte order here is what the walk and the picture lists rely
    // on.
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return true;
}

// The extension with its dot in upper case ("" when the name has none).
std::string upperExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // A leading dot is no extension: ".hidden" gives "", while "a.b.mp3" gives ".MP3" from the
    // last dot.
    if (dot == std::string_view::npos || dot == 0) return {};
    return text::upperLatin(name.substr(dot));
}

std::string_view stemOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // Same rule as upperExtension: ".txt" stays whole, "Song.Mp3" gives "Song".
    return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

bool isPictureName(std::string_view name, std::string_view upperExt) { return upperExtension(name) == upperExt; }

// "*.jpeg", then "*.jpg" of a picture folder (any case), each in name order.
void addPictures(const std::string& folder, std::vector<std::string>& out) {
    std::vector<Entry> entries;
    if (!readEntries(folder, entries)) return;
    // Two passes, so every JPEG file comes before every JPG file: "b.jpeg" is listed before
    // "a.jpg".
    for (const char* ext : {".JPEG", ".JPG"})
        for (const Entry& e : entries)
            if (e.kind == Kind::File && isPictureName(e.name, ext)) out.push_back(folder + e.name);
}

void walk(const std::string& folder, std::vector<FolderId>& seen, std::vector<std::string>& out, int depth) {
    std::vector<Entry> entries;
    FolderId id;
    if (!readEntries(folder, entries, &id)) return;
    // `seen` stays sorted, so a link back up (or to a walked folder) ends here.
    const auto at = std::lower_bound(seen.begin(), seen.end(), id);
    // lower_bound already ensures *at is not below id, so id not below *at means equal: this
    // folder was walked before.
    if (at != seen.end() && !(id < *at)) return;
    // Inserting at the found place keeps `seen` sorted for the next lower_bound.
    seen.insert(at, id);
    out.push_back(folder);
    // Such a folder is still listed; only its sub-folders are not walked.
    if (depth > 256) return;  // deeper than any real tree; a safety net only
    for (const Entry& e : entries) {
        if (e.kind != Kind::Folder || e.name.front() == '.') continue;
        // Picture folders are not listed as folders; readMediaFolder gathers their pictures
        // instead.
        if (text::upperLatin(e.name).find("BILDER") != std::string::npos) continue;
        walk(folder + e.name + "/", seen, out, depth + 1);
    }
}

}  // namespace

template <typename T, typename TextOf>
void sortNoCase(std::vector<T>& items, TextOf textOf) {
    // Each key is made once: comparing upper-cased copies at every step
    // would make them again and again.
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) keys.emplace_back(text::upperLatin(textOf(items[i])), i);
    // The sort is stable, so items with equal keys (such as "abc" and "ABC") keep the order they
    // came in, which for folder entries is byte order.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (const auto& k : keys) sorted.push_back(std::move(items[k.second]));
    items = std::move(sorted);
}

void sortFoldersNoCase(std::vector<std::string>& folders) {
    sortNoCase(folders, [](const std::string& s) -> const std::string& { return s; });
}

std::string zeitformat(std::int64_t ms) {
    if (ms < 0) ms = 0;
    // The tenths are cut, not rounded: 83450 gives 834 tenths, 1 minute, 23 seconds, 4 tenths. The
    // minutes widen past 99: 6000000 gives "100:00.0".
    const std::int64_t tenths = ms / 100;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld.%lld", static_cast<long long>(tenths / 600),
                  static_cast<long long>((tenths % 600) / 10), static_cast<long long>(tenths % 10));
    return buf;
}

MediaClass mediaClassOf(std::string_view name) {
    const std::string ext = upperExtension(name);
    if (ext == ".TXT") return MediaClass::Text;
    if (ext == ".WAV" || ext == ".WMA" || ext == ".MP3") return MediaClass::Audio;
    if (ext == ".AVI" || ext == ".MP4" || ext == ".WMV" || ext == ".MPG" || ext == ".MPEG") return MediaClass::Video;
    return MediaClass::None;
}

std::string displayTitle(std::string_view fileName) {
    std::string t(stemOf(fileName));
    // "My_Song.mp3" gives "My Song".
    std::replace(t.begin(), t.end(), '_', ' ');
    return t;
}

std::string trimTitle(std::string t) {
    while (text::charCount(t) > 3 && t.back() == ' ') t.pop_back();
    return t;
}

std::string literalCaption(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        out += c;
        // "Rock & Roll" becomes "Rock && Roll".
        if (c == '&') out += '&';
    }
    return out;
}

std::string entryText(const std::string& title, const std::string& path) {
    std::string t = title;
    const std::size_t n = text::charCount(t);
    // Padding by characters, not bytes, puts the " > " of every title in the same column; a title
    // of 120 characters or more is kept whole.
    if (n < 120) t.append(120 - n, ' ');
    return t + " > " + path;
}

void ordnersuchen(const std::string& root, std::vector<FolderId>& seen, std::vector<std::string>& out) {
    if (root.empty()) return;
    // The slash lets walk append names directly; an empty root adds nothing.
    walk(root.back() == '/' ? root : root + "/", seen, out, 0);
}

FolderContent readMediaFolder(const std::string& folderIn) {
    FolderContent c;
    if (folderIn.empty()) return c;
    const std::string folder = folderIn.back() == '/' ? folderIn : folderIn + "/";
    std::vector<Entry> entries;
    if (!readEntries(folder, entries)) return c;

    // The names (upper case, without extension) of the media files: a text of
    // such a name is their companion.
    std::set<std::string> mediaStems;
    for (const Entry& e : entries) {
        if (e.kind != Kind::File) continue;
        const MediaClass m = mediaClassOf(e.name);
        if (m == MediaClass::Audio || m == MediaClass::Video) mediaStems.insert(text::upperLatin(stemOf(e.name)));
    }

    static const char* const kPictureEntry[3] = {"000 Bilder", "ZZZ Bilder", "AAA Bilder"};
    for (const Entry& e : entries) {
        if (e.kind == Kind::Folder) {
            if (e.name.front() == '.' || text::upperLatin(e.name).find("BILDER") == std::string::npos) continue;
            // Which list: by the name as written.
            const int list = e.name.find("00") != std::string::npos   ? 1
                             : e.name.find("ZZ") != std::string::npos ? 2
                                                                      : 3;
            std::vector<std::string>& pictures = c.pictures[list - 1];
            addPictures(folder + e.name + "/", pictures);
            // A picture entry uses its label as both text and title, has no path, and names its
            // list as 1, 2 or 3.
            if (!pictures.empty()) c.entries.push_back({kPictureEntry[list - 1], kPictureEntry[list - 1], {}, list});
            continue;
        }
        if (e.kind != Kind::File) continue;
        const MediaClass m = mediaClassOf(e.name);
        if (m == MediaClass::None) continue;
        // A text of the same stem as an audio or video file is that file's companion and gets no
        // entry of its own.
        if (m == MediaClass::Text && mediaStems.contains(text::upperLatin(stemOf(e.name)))) continue;
        TitleEntry t;
        t.title = displayTitle(e.name);
        t.path = folder + e.name;
        t.text = entryText(t.title, t.path);
        c.entries.push_back(std::move(t));
    }
    // The sort key is the shown text, which starts with the padded title, so the order is by title
    // and then by path.
    sortNoCase(c.entries, [](const TitleEntry& e) -> const std::string& { return e.text; });
    return c;
}

std::string companionFile(const std::string& path, const std::vector<std::string>& extensions) {
    const std::size_t slash = path.rfind('/');
    // A bare name without a slash is looked for in "./".
    const std::string folder = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string stem = text::upperLatin(stemOf(name));
    std::vector<Entry> entries;
    // An unreadable folder gives "".
    if (!readEntries(folder, entries)) return {};
    for (const std::string& ext : extensions) {
        const std::string want = stem + text::upperLatin(ext);
        for (const Entry& e : entries)
            if (e.kind == Kind::File && text::upperLatin(e.name) == want) return folder + e.name;
    }
    return {};
}

}  // namespace qb::singalo
