#include "tonello/library/title_item_file.h"

#include "platform/core/text.h"

namespace qb {

bool readTitleItemFile(const std::string& path, std::vector<std::string>& items) {
    std::string content;
    if (!text::readFile(path, content)) return false;
    // An editor may have put a byte-order mark in front of the first line.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    items = text::splitLines(std::string_view(content).substr(content.compare(0, kBom.size(), kBom) == 0 ? 3 : 0));
    return true;
}

bool writeTitleItemFile(const std::string& path, const std::vector<std::string>& items) {
    return text::writeCrLfLines(path, items);
}

}  // namespace qb
