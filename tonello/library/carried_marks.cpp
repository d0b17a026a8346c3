#include "tonello/library/carried_marks.h"

#include <cassert>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "tonello/library/title_record.h"

namespace qb {

namespace {

// Where the carried marks lie in a record: Gespielt (88..95), then Intro and
// Outro (112..119).
constexpr std::size_t kGespieltAt = 88, kIntroOutroAt = 112, kMarkPartSize = 8;
// Records read at a time.
constexpr std::size_t kChunkRecords = 256;

// Interpret and Titel as one key, into `out` (at least 1 + 31 + 31 bytes);
// the length byte keeps the split unambiguous. Returns the key's length.
std::size_t marksKey(const std::uint8_t* record, char* out) {
    const TitleRecordMarksView r = peekTitleRecordMarks(record);
    out[0] = static_cast<char>(r.Interpret.size());
    std::memcpy(out + 1, r.Interpret.data(), r.Interpret.size());
    std::memcpy(out + 1 + r.Interpret.size(), r.Titel.data(), r.Titel.size());
    return 1 + r.Interpret.size() + r.Titel.size();
}
constexpr std::size_t kMaxKey = 1 + kInterpretMaxBytes + kTitelMaxBytes;

std::uint64_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

// Hands each whole record of the open regular file to `each` (from its start,
// in pieces, through one buffer); stops early when `each` returns false. A
// read error ends the records there. False when fd is no regular file.
template <class Each>
bool forEachRecord(int fd, Each&& each) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    constexpr std::size_t kChunk = kChunkRecords * kTitleRecordSize;
    const auto buf = std::make_unique_for_overwrite<std::uint8_t[]>(kChunk);
    std::size_t fill = 0;
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buf.get() + fill, kChunk - fill, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the end, or an error: what was read counts
        fill += static_cast<std::size_t>(n);
        offset += n;
        const std::size_t whole = fill / kTitleRecordSize * kTitleRecordSize;
        for (std::size_t at = 0; at < whole; at += kTitleRecordSize)
            if (!each(buf.get() + at)) return true;
        std::memmove(buf.get(), buf.get() + whole, fill - whole);
        fill -= whole;
    }
    return true;
}

}  // namespace

void CarriedMarks::clear() {
    keys_.clear();
    starts_.assign(1, 0);
    hashes_.clear();
    marks_.clear();
    table_.clear();
    first_.clear();
    next_ = 0;
}

void CarriedMarks::add(const std::uint8_t* record) {
    char key[kMaxKey];
    const std::size_t n = marksKey(record, key);
    keys_.append(key, n);
    starts_.push_back(static_cast<std::uint32_t>(keys_.size()));
    hashes_.push_back(hashOf({key, n}));
    Marks m;
    std::memcpy(m.data(), record + kGespieltAt, kMarkPartSize);
    std::memcpy(m.data() + kMarkPartSize, record + kIntroOutroAt, kMarkPartSize);
    marks_.push_back(m);
}

std::size_t CarriedMarks::slotOf(std::string_view key, std::uint64_t h) const {
    const std::size_t mask = table_.size() - 1;
    for (std::size_t s = h & mask;; s = (s + 1) & mask) {
        const std::uint32_t at = table_[s];
        if (at == 0) return s;
        if (hashes_[at - 1] == h && keyOf(at - 1) == key) return s;
    }
}

void CarriedMarks::index() {
    std::size_t size = 16;
    while (size < 2 * hashes_.size()) size *= 2;  // at most half full
    table_.assign(size, 0);
    first_.assign(hashes_.size(), false);
    for (std::size_t k = 0; k < hashes_.size(); ++k) {
        std::uint32_t& slot = table_[slotOf(keyOf(k), hashes_[k])];
        if (slot == 0) {
            slot = static_cast<std::uint32_t>(k + 1);  // the first record wins
            first_[k] = true;
        }
    }
}

bool CarriedMarks::read(int fd) {
    clear();
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        const auto expected = static_cast<std::size_t>(st.st_size) / kTitleRecordSize;
        starts_.reserve(expected + 1);
        hashes_.reserve(expected);
        marks_.reserve(expected);
        keys_.reserve(expected * 24);
    }
    const bool ok = forEachRecord(fd, [&](const std::uint8_t* record) {
        add(record);
        return true;
    });
    if (!ok) clear();
    index();
    return ok;
}

bool CarriedMarks::sameAs(int fd) const {
    std::size_t k = 0;
    bool same = true;
    const bool examined = forEachRecord(fd, [&](const std::uint8_t* record) {
        char key[kMaxKey];
        const std::size_t n = marksKey(record, key);
        same = k < hashes_.size() && keyOf(k) == std::string_view(key, n) &&
               std::memcmp(marks_[k].data(), record + kGespieltAt, kMarkPartSize) == 0 &&
               std::memcmp(marks_[k].data() + kMarkPartSize, record + kIntroOutroAt, kMarkPartSize) == 0;
        ++k;
        return same;
    });
    return !examined || (same && k == hashes_.size());
}

void CarriedMarks::carryInto(std::uint8_t* record) {
    if (hashes_.empty()) return;
    char key[kMaxKey];
    const std::string_view k(key, marksKey(record, key));
    std::size_t at = next_;
    if (at >= hashes_.size() || !first_[at] || keyOf(at) != k) {
        const std::uint32_t found = table_[slotOf(k, hashOf(k))];
        if (found == 0) return;
        at = found - 1;
    }
    assert(first_[at] && keyOf(at) == k);
    next_ = at + 1;
    const Marks& m = marks_[at];
    std::memcpy(record + kGespieltAt, m.data(), kMarkPartSize);
    std::memcpy(record + kIntroOutroAt, m.data() + kMarkPartSize, kMarkPartSize);
}

}  // namespace qb
