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
    // The folded key of an item covers its text up to the first " / ", which
    // always lies within prefix + first + " - " + second + " / " (names are
    // at most 31 bytes each, far inside the 83 display characters and the
    // 255 searched ones). So that part alone gives the same key as the whole
    // item, without building the item.
    std::string head;
    for (std::size_t k = 0; k < records.size(); ++k) {
        const TitleRecord& r = records[k];
        if (k > 99'999'999 || page < 0 || page > 99) break;  // no item form
        head.assign(PlayedTimeText(r.Gespielt, now));
        head.append(swap ? r.Titel : r.Interpret).append(" - ").append(swap ? r.Interpret : r.Titel).append(" / ");
        const std::string key = FoldSearchText(head);
        if (key.find(words.first) == std::string::npos) continue;
        if (!words.second || key.find(*words.second) != std::string::npos) return true;
    }
    return false;
}

}  // namespace qb
