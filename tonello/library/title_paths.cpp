/*
 * Finds where wanted file paths stand in the list files of a page table. It reads each list file
 * in page order into one reused buffer and cuts the buffer into fixed-size title records. Each
 * wanted path is mapped to the page and record index of the first record whose Pfad equals it. The
 * scan stops early once every wanted path has an address.
 */
#include "tonello/library/title_paths.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/core/text.h"
#include "tonello/library/list_file_names.h"
#include "tonello/library/title_record.h"

namespace qb {

namespace {
// Pfad: a length byte at offset 128, then its bytes.
constexpr std::size_t kPfadAt = 128;
}  // namespace

std::unordered_map<std::string, TitleAddress> findTitlesByPath(const std::string& dataFolder,
                                                               const std::vector<std::string>& pageTable,
                                                               const std::unordered_set<std::string>& wanted) {
    std::unordered_map<std::string, TitleAddress> found;
    if (wanted.empty()) return found;
    std::string bytes, path;
    // Pages beyond kMaxListFiles are never read, even when the table is longer.
    for (std::size_t page = 0; page < pageTable.size() && page < kMaxListFiles; ++page) {
        if (!text::readFile(dataFolder + "/" + pageTable[page], bytes)) continue;
        // A trailing partial record is ignored: for example, 800 bytes give 2 records of 384, and
        // the last 32 bytes are skipped.
        const std::size_t count = bytes.size() / kTitleRecordSize;
        for (std::size_t k = 0; k < count; ++k) {
            const char* record = bytes.data() + k * kTitleRecordSize;
            // The length byte is clamped to the field limit, so a bad byte never reads past the
            // 256-byte Pfad field.
            const std::size_t n = std::min<std::size_t>(static_cast<unsigned char>(record[kPfadAt]), kPfadMaxBytes);
            path.assign(record + kPfadAt + 1, n);
            if (wanted.count(path) == 0) continue;
            // try_emplace keeps the earlier address when the same path turns up again on a later
            // record or page.
            found.try_emplace(path, TitleAddress{static_cast<std::uint32_t>(k), static_cast<int>(page)});
        }
        // found holds only keys of wanted, so equal sizes mean every wanted path has its address.
        if (found.size() == wanted.size()) break;
    }
    return found;
}

}  // namespace qb
