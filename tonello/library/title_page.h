#pragma once
// The pages of the title selection, free of widgets: a genre page per list
// file, then "Download", "Titelliste" and "Interpretenliste". These functions
// build the title items a page shows, in the order the title list shows them;
// the main window puts them into its list box in one go.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tonello/library/title_record.h"

namespace qb {

// The name of a page as the page list shows it: the list-file name from its
// 11th character on (after "Dateiliste"), at most 35 characters, without its
// last four characters (".dat").
std::string pageListName(std::string_view listFileName);

// The caption form of a page name: "1_Schlager" shows as "Schlager" (a name
// whose second character is "_" loses its first two characters).
std::string pageCaptionName(std::string_view pageName);

// The six-character prefix of a title item for a title started at `played`:
// "hh:mm " when now − played is below 0.9 day, else six blanks.
std::string PlayedTimeText(double played, double now);

// The library item of one record: six blanks, first name + " - " + second
// name + " / " + genre (the title first when titleFirst), the address and the
// path. Empty when the address has no item form.
std::string libraryItem(const TitleRecord& r, std::uint32_t record, int page, bool titleFirst);

// Stable sort in the list boxes' order (case-insensitive, equal texts keep
// their order of adding); each key is folded once.
void sortTitleItems(std::vector<std::string>& items);

// A genre page: every record (numbered from 0) as an item, artist first
// unless swap; with chartsOnly only those whose path contains "Charts".
// Sorted, then each item whose record was played within 0.9 day gets the
// played-time prefix in place (the order stays).
std::vector<std::string> genrePageItems(const std::vector<TitleRecord>& records, int page, bool swap, bool chartsOnly,
                                        double now);

// The items of one list file for the overview pages (no chart filter, no
// prefix, unsorted): the title first for "Titelliste", else the artist.
void appendOverviewItems(const std::vector<TitleRecord>& records, int page, bool titleFirst,
                         std::vector<std::string>& out);

// The download items of a folder and its sub-folders (those whose name does
// not begin with "."): "DL" + four blanks + folder + "/" + file name for every
// regular file (also through a link) ending in ".mp3" or ".wav" in any case;
// FIFOs, sockets, devices and dangling links are left out. A folder reached twice (through
// a link) is walked once; a missing folder adds nothing. Unsorted.
void appendDownloadItems(const std::string& folder, std::vector<std::string>& out);

// The index a letter button jumps to in a title list of `count` items, where
// firstChar(k) is the first character of the display text of item k (column
// 7). letter is ' ' for the button "0" (always 0) or 'A'..'Z': the first item
// whose first character, a..z taken as upper case, is not below the letter,
// never further than the third-last item (count − 3). A character above "z" (an accented
// or other special letter) counts as the digit 0 behind the first item.
int letterIndex(int count, char letter, const std::function<std::uint32_t(int)>& firstChar);

// The first character (code point) of the display text of an item, 0 when
// the item is shorter.
std::uint32_t itemFirstChar(std::string_view item);

}  // namespace qb
