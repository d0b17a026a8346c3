#include "tonello/library/title_search.h"

#include "platform/core/text.h"
#include "shared/id3/fold_search_text.h"
#include "tonello/library/title_item.h"
#include "tonello/library/title_page.h"

namespace qb {

std::optional<SearchWords> parseSearchText(std::string_view text) {
    const std::string key = FoldSearchText(text);
    SearchWords w;
    const std::size_t plus = key.find('+');
    if (plus == std::string::npos) {
        w.first = key;
    } else {
        w.first = key.substr(0, plus);
        w.second = key.substr(plus + 1);
    }
    if (w.first.size() < 3) return std::nullopt;
    return w;
}

bool itemMatches(const SearchWords& words, std::string_view item) {
    const std::string key = FoldSearchText(text::leftChars(item, 255));
    if (key.find(words.first) == std::string::npos) return false;
    return !words.second || key.find(*words.second) != std::string::npos;
}

int findMatch(const SearchWords& words, const std::vector<std::string>& items, int from) {
    for (int i = from < 0 ? 0 : from; i < static_cast<int>(items.size()); ++i)
        if (itemMatches(words, items[static_cast<std::size_t>(i)])) return i;
    return -1;
}

bool genrePageMatches(const SearchWords& words, const std::vector<TitleRecord>& records, int page, bool swap,
                      double now) {
    for (std::size_t k = 0; k < records.size(); ++k) {
        std::string item = libraryItem(records[k], static_cast<std::uint32_t>(k), page, swap);
        if (item.empty()) continue;
        const std::string prefix = PlayedTimeText(records[k].Gespielt, now);
        if (prefix[0] != ' ') setTitleItemPrefix(item, prefix);
        if (itemMatches(words, item)) return true;
    }
    return false;
}

}  // namespace qb
