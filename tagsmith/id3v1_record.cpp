/*
 * Packs the editor's tag fields into an ID3v1.1-layout record and gives the Latin-1-limited form
 * of a tag text.
 */
#include "tagsmith/id3v1_record.h"

#include <algorithm>

#include "platform/core/text.h"
#include "tagsmith/genres.h"
#include "tagsmith/title_text.h"

namespace qb::tagsmith {

namespace {

void put(std::array<std::uint8_t, 128>& r, std::size_t at, std::size_t size, std::string_view utf8) {
    const std::string latin1 = text::utf8ToLatin1(utf8);
    // At most size converted bytes are copied, and the rest of the field keeps its zeros, so a
    // text that fills the field exactly has no terminator.
    std::copy_n(latin1.begin(), std::min(size, latin1.size()), r.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

std::array<std::uint8_t, 128> buildId3v1Record(const Id3v1Fields& f) {
    std::array<std::uint8_t, 128> r{};
    r[0] = 'T', r[1] = 'A', r[2] = 'G';
    put(r, 3, 30, f.title);
    put(r, 33, 30, f.artist);
    put(r, 63, 30, f.album);
    put(r, 93, 4, f.year);
    put(r, 97, 28, f.comment);
    r[125] = 0;
    // A track of 300, for example, keeps 300 & 0xFF = 44; a track field with no leading number
    // gives 0.
    r[126] = static_cast<std::uint8_t>(leadingNumber(f.track).value_or(0) & 0xFF);
    r[127] = static_cast<std::uint8_t>(genreByteOfIndex(f.genreIndex));
    return r;
}

std::string tagText(std::string_view utf8) { return text::latin1ToUtf8(text::utf8ToLatin1(utf8)); }

}  // namespace qb::tagsmith
