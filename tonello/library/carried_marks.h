#pragma once
// The marks a rescan carries from an old list into its new one: for each
// Interpret and Titel (byte-equal), Gespielt, Intro and Outro of the FIRST
// old record with those names.
//
// The old list is read once, a few hundred records at a time into one small
// buffer, and only what the carry needs is kept: each record's names (as one
// key), its marks and the key's hash, with an open-addressing table over the
// keys. So a look-up costs one compare (the old order) or one hash and, as a
// rule, one compare, and the
// kept table is about a sixth of the list's size.
//
// sameAs() tells, with the same kind of read, whether a list still holds the
// names and marks that were read before, record by record: then carrying
// from it now gives the very bytes carrying from it then gave.
//
// Owned by one thread (the scan's); no locking inside.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

class CarriedMarks {
public:
    // Reads the whole records of the open list (from its start; a read error
    // ends it there, as if the file ended) in place of what was read before.
    // False, and nothing read, when fd is no regular file.
    bool read(int fd);
    // Whether the open list holds the names and marks read before, in the
    // same order and number. A list that cannot be examined counts as same
    // (there is nothing newer to carry from).
    bool sameAs(int fd) const;
    // Copies the marks of the first old record whose names equal those of
    // the encoded `record` into it; a record without such an old one stays
    // as it is. A rescan meets the old titles mostly in their old order, so
    // the record behind the last one found is tried before the table.
    void carryInto(std::uint8_t* record);

    std::size_t records() const { return hashes_.size(); }

private:
    using Marks = std::array<std::uint8_t, 16>;  // Gespielt, then Intro and Outro

    void clear();
    void add(const std::uint8_t* record);
    void index();
    // The slot of `key` (hash `h`) in table_, or of the free slot where it
    // would go.
    std::size_t slotOf(std::string_view key, std::uint64_t h) const;
    std::string_view keyOf(std::size_t k) const { return std::string_view(keys_).substr(starts_[k], starts_[k + 1] - starts_[k]); }

    std::string keys_;                  // every record's key, one after the other
    std::vector<std::uint32_t> starts_;  // where key k begins; one more at the end
    std::vector<std::uint64_t> hashes_;  // of key k
    std::vector<Marks> marks_;           // of record k
    std::vector<std::uint32_t> table_;   // record number + 1 of the first with a key; 0 = free
    std::vector<bool> first_;            // record k is the first with its key
    std::size_t next_ = 0;               // the old record tried first by carryInto
};

}  // namespace qb
