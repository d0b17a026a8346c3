/*
 * Lists folders on the file system, walks the folder trees below the root folders and turns one
 * folder's listing into title-list entries with their companion files. The walk, the picture
 * search and readMediaFolder see the file system only through the ListFolder they are given, and
 * listFolder is the one that asks the system. walkRootFolders runs ordnersuchen over each root
 * with one shared `seen` list, sorts the folders case-insensitively and reads the first of them.
 * Entries are ordered by sortNoCase, which keeps the listing's byte order among equal upper-cased
 * texts.
 */
#include "singalo/core/media_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>

#include "platform/core/regular_file.h"
#include "platform/core/text.h"

namespace qb::singalo {

namespace {

using Kind = FolderEntry::Kind;
using Entry = FolderEntry;

// Used for links and unknown entry types, whose mode comes from following the entry with fstatat.
Kind kindOfMode(mode_t mode) { return S_ISDIR(mode) ? Kind::Folder : S_ISREG(mode) ? Kind::File : Kind::Other; }

// The extension with its dot in upper case ("" when the name has none).
std::string upperExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // A dot at position 0 is no extension, so ".hidden" gives "" here and stays whole in stemOf;
    // "song.mp3" gives ".MP3".
    if (dot == std::string_view::npos || dot == 0) return {};
    return text::upperLatin(name.substr(dot));
}

std::string_view stemOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

// The whole extension must match, so "a.jpeg" is not a ".JPG" picture.
bool isPictureName(std::string_view name, std::string_view upperExt) { return upperExtension(name) == upperExt; }

// "*.jpeg", then "*.jpg" of a picture folder (any case), each in name order.
void addPictures(const std::string& folder, std::vector<std::string>& out, const ListFolder& list) {
    std::vector<Entry> entries;
    if (!list(folder, entries, nullptr)) return;
    // All ".JPEG" files come before all ".JPG" ones, e.g. "b.jpeg", "a.jpg", "c.jpg"; a folder
    // that cannot be listed adds nothing.
    for (const char* ext : {".JPEG", ".JPG"})
        for (const Entry& e : entries)
            if (e.kind == Kind::File && isPictureName(e.name, ext)) out.push_back(folder + e.name);
}

void walk(const std::string& folder, std::vector<FolderId>& seen, std::vector<std::string>& out, int depth,
          const ListFolder& list) {
    std::vector<Entry> entries;
    FolderId id;
    // The folder's identity comes from the same listing call; an unreadable folder is neither
    // recorded in `seen` nor output.
    if (!list(folder, entries, &id)) return;
    // `seen` stays sorted, so a link back up (or to a walked folder) ends here.
    const auto at = std::lower_bound(seen.begin(), seen.end(), id);
    // After lower_bound, !(id < *at) means *at equals id.
    if (at != seen.end() && !(id < *at)) return;
    seen.insert(at, id);
    out.push_back(folder);
    // A folder this deep is still output, but its sub-folders are not walked.
    if (depth > 256) return;  // deeper than any real tree; a safety net only
    for (const Entry& e : entries) {
        if (e.kind != Kind::Folder || e.name.front() == '.') continue;
        // Picture folders are not walked; readMediaFolder turns them into picture entries instead.
        if (text::upperLatin(e.name).find("BILDER") != std::string::npos) continue;
        walk(folder + e.name + "/", seen, out, depth + 1, list);
    }
}

}  // namespace

bool listFolder(const std::string& folder, std::vector<FolderEntry>& out, FolderId* self) {
    out.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    if (self) {
        struct stat st {};
        // When fstat fails, *self keeps the value it had.
        if (::fstat(::dirfd(dir), &st) == 0) *self = {static_cast<std::uint64_t>(st.st_dev), st.st_ino};
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        Kind kind = e->d_type == DT_DIR ? Kind::Folder : e->d_type == DT_REG ? Kind::File : Kind::Other;
        // Links are followed (flags 0), so a link to a folder counts as a folder; a broken link or
        // a failing fstatat gives Other.
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st {};
            kind = ::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0 ? kindOfMode(st.st_mode) : Kind::Other;
        }
        out.push_back({std::string(n), kind});
    }
    ::closedir(dir);
    // readdir returns names in no set order; the sort gives the byte order the ListFolder contract
    // promises.
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return true;
}

template <typename T, typename TextOf>
void sortNoCase(std::vector<T>& items, TextOf textOf) {
    // Each key is made once: comparing upper-cased copies at every step
    // would make them again and again.
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) keys.emplace_back(text::upperLatin(textOf(items[i])), i);
    // Sorting indices by key with a stable sort keeps items with equal keys in their incoming
    // order.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    // The items are moved out, so `items` is only valid again after the assignment below.
    for (const auto& k : keys) sorted.push_back(std::move(items[k.second]));
    items = std::move(sorted);
}

void sortFoldersNoCase(std::vector<std::string>& folders) {
    sortNoCase(folders, [](const std::string& s) -> const std::string& { return s; });
}

std::string zeitformat(std::int64_t ms) {
    if (ms < 0) ms = 0;
    // Tenths are cut, not rounded: 83450 and 83499 both give tenths 834, that is 1 minute, (834 %
    // 600) / 10 = 23 seconds and 4 tenths, "01:23.4".
    const std::int64_t tenths = ms / 100;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld.%lld", static_cast<long long>(tenths / 600),
                  static_cast<long long>((tenths % 600) / 10), static_cast<long long>(tenths % 10));
    return buf;
}

MediaClass mediaClassOf(std::string_view name) {
    // Only the extension decides; a name without one, or with only a leading dot, is None.
    const std::string ext = upperExtension(name);
    if (ext == ".TXT") return MediaClass::Text;
    if (ext == ".WAV" || ext == ".WMA" || ext == ".MP3") return MediaClass::Audio;
    if (ext == ".AVI" || ext == ".MP4" || ext == ".WMV" || ext == ".MPG" || ext == ".MPEG") return MediaClass::Video;
    return MediaClass::None;
}

std::string displayTitle(std::string_view fileName) {
    // Only the last extension goes: "My_Song.live.mp3" gives "My Song.live".
    std::string t(stemOf(fileName));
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
        // "A&B" becomes "A&&B".
        if (c == '&') out += '&';
    }
    return out;
}

std::string entryText(const std::string& title, const std::string& path) {
    std::string t = title;
    const std::size_t n = text::charCount(t);
    // Padding counts characters: a 5-character title gets 115 blanks, one of 120 or more gets
    // none.
    if (n < 120) t.append(120 - n, ' ');
    return t + " > " + path;
}

void ordnersuchen(const std::string& root, std::vector<FolderId>& seen, std::vector<std::string>& out,
                  const ListFolder& list) {
    if (root.empty()) return;
    walk(root.back() == '/' ? root : root + "/", seen, out, 0, list);
}

FolderContent readMediaFolder(const std::string& folderIn, const ListFolder& list) {
    FolderContent c;
    if (folderIn.empty()) return c;
    // The trailing "/" lets folder + name form each path below.
    const std::string folder = folderIn.back() == '/' ? folderIn : folderIn + "/";
    std::vector<Entry> entries;
    if (!list(folder, entries, nullptr)) return c;

    // The files by their upper-cased names: the companions of the media
    // files come from here (the first in byte order when several differ in
    // case only).
    std::map<std::string, const std::string*> filesByUpperName;
    for (const Entry& e : entries)
        if (e.kind == Kind::File) filesByUpperName.emplace(text::upperLatin(e.name), &e.name);
    const auto companion = [&](const std::string& upperStem, std::initializer_list<const char*> extensions) {
        // The first extension in the given order that exists wins.
        for (const char* ext : extensions) {
            const auto it = filesByUpperName.find(upperStem + ext);
            if (it != filesByUpperName.end()) return folder + *it->second;
        }
        return std::string();
    };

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
            const int which = e.name.find("00") != std::string::npos   ? 1
                              : e.name.find("ZZ") != std::string::npos ? 2
                                                                       : 3;
            // "00" and "ZZ" are matched case-sensitively, so "zz Bilder" lands in list 3; a second
            // folder of the same kind appends to the same list.
            std::vector<std::string>& pictures = c.pictures[which - 1];
            addPictures(folder + e.name + "/", pictures, list);
            // A picture folder without pictures adds no entry.
            if (!pictures.empty()) {
                TitleEntry t;
                t.text = t.title = kPictureEntry[which - 1];
                t.pictureList = which;
                c.entries.push_back(std::move(t));
            }
            continue;
        }
        if (e.kind != Kind::File) continue;
        const MediaClass m = mediaClassOf(e.name);
        if (m == MediaClass::None) continue;
        // A text that shares its stem with an audio or video file only serves as that file's
        // companion.
        if (m == MediaClass::Text && mediaStems.contains(text::upperLatin(stemOf(e.name)))) continue;
        TitleEntry t;
        t.title = displayTitle(e.name);
        t.path = folder + e.name;
        t.text = entryText(t.title, t.path);
        const std::string upperStem = text::upperLatin(stemOf(e.name));
        if (m == MediaClass::Audio) {
            // ".lrc" is taken before ".txt"; only an audio file without lyrics looks for a ".bmp",
            // then a ".jpg".
            t.lyrics = companion(upperStem, {".LRC", ".TXT"});
            if (t.lyrics.empty()) t.picture = companion(upperStem, {".BMP", ".JPG"});
        } else if (m == MediaClass::Video) {
            t.marks = companion(upperStem, {".TXT"});
        }
        c.entries.push_back(std::move(t));
    }
    // The text starts with the padded title, so entries order by title first, then by path;
    // picture entries by their fixed names.
    sortNoCase(c.entries, [](const TitleEntry& e) -> const std::string& { return e.text; });
    return c;
}

std::string currentLyrics(const TitleEntry& entry) {
    if (upperExtension(entry.lyrics) != ".TXT") return entry.lyrics;
    // The editor writes the same name with ".lrc" (tedit_form.cpp).
    std::string lrc = entry.lyrics.substr(0, entry.lyrics.size() - 4) + ".lrc";
    return isRegularFile(lrc) ? lrc : entry.lyrics;
}

FolderWalk walkRootFolders(const std::vector<std::string>& roots, const ListFolder& list) {
    FolderWalk w;
    std::vector<FolderId> seen;
    // The shared `seen` lists a folder reachable from two roots only once, under the first root
    // that reaches it.
    for (const std::string& root : roots) ordnersuchen(root, seen, w.folders, list);
    sortFoldersNoCase(w.folders);
    // The first folder after sorting need not be the first root.
    if (!w.folders.empty()) w.first = readMediaFolder(w.folders.front(), list);
    return w;
}

}  // namespace qb::singalo
