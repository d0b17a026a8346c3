/*
 * Builds the 130-entry genre list at start-up and maps between list entries, ID3v1 genre bytes,
 * names and file-name letters.
 */
#include "tagsmith/genres.h"

#include "shared/id3/id3_genres.h"

namespace qb::tagsmith {

// Entry 0 "Pop", entry 1 "Schlager", entries 2..127 the ID3v1 genres 0..125,
// 128 and 129 "Unknown".
const std::array<std::string_view, kGenreCount> Genreliste = [] {
    std::array<std::string_view, kGenreCount> names{};
    names[0] = "Pop";
    names[1] = "Schlager";
    for (std::size_t i = 0; i < Id3GenreNames.size(); ++i) names[i + 2] = Id3GenreNames[i];
    names[128] = names[129] = "Unknown";
    return names;
}();

int genreIndexOfByte(int genreByte) {
    // Byte 0 gives entry 2 and byte 125 entry 127; bytes 126 and 127 land on the "Unknown" entries
    // 128 and 129.
    if (genreByte < 0 || genreByte >= 128) return -1;
    return genreByte + 2;
}

int genreByteOfIndex(int index) {
    if (index <= 0 || index >= kGenreCount) return 13;
    if (index == 1) return 82;
    return index - 2;
}

int genreIndexOfName(std::string_view text) {
    // Searching from the end makes a name that is listed twice resolve to its later entry.
    for (int i = kGenreCount - 1; i >= 0; --i)
        if (Genreliste[static_cast<std::size_t>(i)] == text) return i;
    return -1;
}

char genreLetter(int index) {
    if (index < 0 || index >= kGenreCount) return 0;
    const char c = Genrekuerzel[static_cast<std::size_t>(index)];
    return c == '_' ? 0 : c;
}

}  // namespace qb::tagsmith
