#pragma once
// The search of the title selection, free of widgets: a search text becomes
// one or two folded words, and an item matches when the folded key of its
// first 255 characters holds both.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonello/library/title_record.h"

namespace qb {

struct SearchWords {
    std::string first;
    std::optional<std::string> second;  // the part after the first "+"
};

// The words of a search text, or nullopt when the first word folds to fewer
// than 3 characters (such a search does nothing).
std::optional<SearchWords> parseSearchText(std::string_view text);

bool itemMatches(const SearchWords& words, std::string_view item);

// The first item at or after `from` that matches, or -1.
int findMatch(const SearchWords& words, const std::vector<std::string>& items, int from);

// Whether any item of a genre page (built as genrePageItems builds it, with
// no chart filter) matches; cheaper than building the sorted page.
bool genrePageMatches(const SearchWords& words, const std::vector<TitleRecord>& records, int page, bool swap,
                      double now);

}  // namespace qb
