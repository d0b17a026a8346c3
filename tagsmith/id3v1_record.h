#pragma once
// The 128-byte ID3v1 record a tag-only save writes, and the tag text both
// ways of saving write: characters outside ISO-8859-1 become "?".

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qb::tagsmith {

struct Id3v1Fields {
    std::string title, artist, album, year, comment, track;  // UTF-8, as the fields show them
    int genreIndex = -1;                                     // list entry, -1: none
};

// "TAG", title, artist, album (30 bytes each), year (4), comment (28), a zero,
// the track number (the number at the start of the track field, lowest 8 bits)
// and the genre byte. Text as ISO-8859-1, cut to the field, the rest zero.
std::array<std::uint8_t, 128> buildId3v1Record(const Id3v1Fields& f);

// The text as the tag holds it, back in UTF-8: what lame is given.
std::string tagText(std::string_view utf8);

}  // namespace qb::tagsmith
