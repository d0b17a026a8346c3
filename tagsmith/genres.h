#pragma once
// The genre list of the editor: 130 names, entry 0 "Pop", entry 1
// "Schlager", entries 2..127 the ID3v1 genres 0..125, 128 and 129 "Unknown".
// Each entry has one letter for the file name ('_': none).

#include <array>
#include <string_view>

namespace qb::tagsmith {

inline constexpr int kGenreCount = 130;

extern const std::array<std::string_view, kGenreCount> Genreliste;

// Character k belongs to entry k.
inline constexpr std::string_view Genrekuerzel =
    "PSBRCDDHGHJMNO_PBHGRTTAGM_OTAHVJ_TCIATG_B_RTBUAAIIEAATTFDAR__HPHPA__NAT____UJFOCRRFRF__BLO_BARRRRRJC_I__FCCCCT_G__"
    "TLLFFFB_CUTVTD__";
static_assert(Genrekuerzel.size() == kGenreCount);

// List entry of an ID3v1 genre byte; -1 (nothing) for 128 and above.
int genreIndexOfByte(int genreByte);
// ID3v1 genre byte of a list entry: nothing selected and "Pop" give 13,
// "Schlager" 82, every other entry its number - 2.
int genreByteOfIndex(int index);
// The last entry whose name equals text exactly; -1 when none does.
int genreIndexOfName(std::string_view text);
// The file-name letter of an entry, 0 when it has none.
char genreLetter(int index);

}  // namespace qb::tagsmith
