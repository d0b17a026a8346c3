/*
 * Turns title records into the items of the selection pages and helps move through them.
 * genrePageItems builds one item per record, using the record's index as its address, sorts the
 * items case-insensitively, then writes the played-time prefix from each item's record. The
 * overview and download functions only append items. letterIndex, fed with itemFirstChar, finds
 * where a letter button jumps.
 */
#include "tonello/library/title_page.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <set>
#include <utility>

#include "platform/core/datetime.h"
#include "platform/core/text.h"
#include "tonello/library/music_folder.h"
#include "tonello/library/title_item.h"

namespace qb {

std::string pageListName(std::string_view listFileName) {
    std::string_view name = listFileName;
    // "DateilistePop.dat" becomes "Pop.dat" after the first ten characters, then "Pop"; four or
    // fewer remaining characters give an empty name.
    name = name.substr(text::leftChars(name, 10).size());
    name = text::leftChars(name, 35);
    const std::size_t chars = text::charCount(name);
    return std::string(text::leftChars(name, chars >= 4 ? chars - 4 : 0));
}

std::string pageCaptionName(std::string_view pageName) {
    const std::vector<std::string_view> cs = text::chars(text::leftChars(pageName, 2));
    // Cuts the first character's byte size plus one for "_", three bytes for "Ü_Schlager"; "_"
    // alone has no second character and stays.
    if (cs.size() == 2 && cs[1] == "_") return std::string(pageName.substr(cs[0].size() + 1));
    return std::string(pageName);
}

std::string PlayedTimeText(double played, double now) {
    // Times are day numbers, 0.9 day being 21 h 36 min, and a NaN difference also fails the test:
    // at 20:00, a title played 21 h 35 min before shows "22:25 ".
    if (!(now - played < 0.9)) return std::string(kNoTimePrefix);
    const CivilTime t = decodeDateTime(played);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d ", t.hour, t.minute);
    return buf;
}

std::string libraryItem(const TitleRecord& r, std::uint32_t record, int page, bool titleFirst) {
    const std::string display =
        titleFirst ? titleDisplayText(r.Titel, r.Interpret, r.Genre) : titleDisplayText(r.Interpret, r.Titel, r.Genre);
    return buildTitleItem(kNoTimePrefix, display, record, page, r.Pfad);
}

void sortTitleItems(std::vector<std::string>& items) {
    // The same order as text::lessNoCase, with each key made once.
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) keys.emplace_back(text::upperLatin(items[i]), i);
    // Compares the upper-cased texts bytewise; the kept index orders equal keys and lets items be
    // moved rather than copied.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> sorted;
    sorted.reserve(items.size());
    for (auto& k : keys) sorted.push_back(std::move(items[k.second]));
    items = std::move(sorted);
}

std::vector<std::string> genrePageItems(const std::vector<TitleRecord>& records, int page, bool swap, bool chartsOnly,
                                        double now) {
    std::vector<std::string> items;
    items.reserve(records.size());
    for (std::size_t k = 0; k < records.size(); ++k) {
        const TitleRecord& r = records[k];
        if (chartsOnly && r.Pfad.find("Charts") == std::string::npos) continue;
        // k stays the index into records even where chartsOnly skips records, so each address
        // leads back to its record.
        std::string item = libraryItem(r, static_cast<std::uint32_t>(k), page, swap);
        if (!item.empty()) items.push_back(std::move(item));
    }
    sortTitleItems(items);
    for (std::string& item : items) {
        const std::optional<TitleAddress> a = titleItemAddress(item);
        if (!a || a->record >= records.size()) continue;
        const std::string prefix = PlayedTimeText(records[a->record].Gespielt, now);
        // The prefix has six columns like the blanks, so the sorted order stays; a blank prefix is
        // already in place.
        if (prefix[0] != ' ') setTitleItemPrefix(item, prefix);
    }
    return items;
}

void appendOverviewItems(const std::vector<TitleRecord>& records, int page, bool titleFirst,
                         std::vector<std::string>& out) {
    for (std::size_t k = 0; k < records.size(); ++k) {
        std::string item = libraryItem(records[k], static_cast<std::uint32_t>(k), page, titleFirst);
        if (!item.empty()) out.push_back(std::move(item));
    }
}

namespace {

void walk(const std::string& folder, std::vector<std::string>& out, std::set<std::pair<dev_t, ino_t>>& seen) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    // stat follows links, so a folder reached through a link has its target's device and inode; a
    // pair seen before is not read again, which also stops link loops.
    if (!seen.emplace(st.st_dev, st.st_ino).second) return;
    // The same reading of a folder as the scan's: only regular files (also
    // through links) are titles.
    std::vector<FolderEntry> entries;
    if (!readFolder(folder, entries)) return;
    for (const FolderEntry& e : entries) {
        if (e.kind == EntryKind::Folder) {
            if (e.name[0] != '.') walk(folder + "/" + e.name, out, seen);
        } else if (e.kind == EntryKind::File && isMusicFileName(e.name)) {
            out.push_back(buildDownloadItem(folder + "/" + e.name));
        }
    }
}

}  // namespace

void appendDownloadItems(const std::string& folder, std::vector<std::string>& out) {
    if (folder.empty()) return;
    std::set<std::pair<dev_t, ino_t>> seen;
    walk(folder, out, seen);
}

std::uint32_t itemFirstChar(std::string_view item) {
    const std::string_view rest = item.substr(text::leftChars(item, 6).size());
    if (rest.empty()) return 0;
    const auto b = static_cast<unsigned char>(rest[0]);
    if (b < 0x80) return b;
    // A multi-byte character: its code point (an invalid byte stands for itself).
    int n = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    if (n == 0 || rest.size() <= static_cast<std::size_t>(n)) return b;
    // The mask keeps the lead byte's payload bits: "Ä" as C3 84 gives (0x03 << 6) | 0x04 = 196.
    std::uint32_t cp = b & (0x3Fu >> n);
    for (int i = 1; i <= n; ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(rest[static_cast<std::size_t>(i)]) & 0x3Fu);
    return cp;
}

int letterIndex(int count, char letter, const std::function<std::uint32_t(int)>& firstChar) {
    if (count <= 0 || letter == ' ') return 0;
    auto upper = [](std::uint32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
    int index = 0;
    std::uint32_t c = firstChar(0);
    // Items starting A, B, C, D, E with letter 'D' stop at index 2, count − 3, before reaching D;
    // with fewer than four items the index stays 0. Only the characters of later items above 'z'
    // count as '0'.
    while (index < count - 3 && upper(c) < static_cast<std::uint32_t>(letter)) {
        ++index;
        c = firstChar(index);
        if (c > 'z') c = '0';
    }
    return index;
}

}  // namespace qb
