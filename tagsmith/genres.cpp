#include "tagsmith/genres.h"

namespace qb::tagsmith {

// clang-format off: eight names a row, numbered
const std::array<std::string_view, kGenreCount> Genreliste = {
    "Pop",
    "Schlager",
    "Blues",
    "Classic Rock",
    "Country",
    "Dance",
    "Disco",
    "Funk",
    "Grunge",
    "Hip-Hop",  // 0
    "Jazz",
    "Metal",
    "New Age",
    "Oldies",
    "Other",
    "Pop",
    "R&B",
    "Rap",  // 8
    "Reggae",
    "Rock",
    "Techno",
    "Industrial",
    "Alternative",
    "Ska",
    "Death Metal",
    "Pranks",  // 16
    "Soundtrack",
    "Euro-Techno",
    "Ambient",
    "Trip-Hop",
    "Vocal",
    "Jazz+Funk",
    "Fusion",
    "Trance",  // 24
    "Classical",
    "Instrumental",
    "Acid",
    "House",
    "Game",
    "Sound Clip",
    "Gospel",
    "Noise",  // 32
    "AlternRock",
    "Bass",
    "Soul",
    "Punk",
    "Space",
    "Meditative",
    "Instrumental Pop",
    "Instrumental Rock",  // 40
    "Ethnic",
    "Gothic",
    "Darkwave",
    "Techno-Industrial",
    "Electronic",
    "Pop-Folk",
    "Eurodance",
    "Dream",  // 48
    "Southern Rock",
    "Comedy",
    "Cult",
    "Gangsta",
    "Top 40",
    "Christian Rap",
    "Pop/Funk",
    "Jungle",  // 56
    "Native American",
    "Cabaret",
    "New Wave",
    "Psychadelic",
    "Rave",
    "Showtunes",
    "Trailer",
    "Lo-Fi",  // 64
    "Tribal",
    "Acid Punk",
    "Acid Jazz",
    "Polka",
    "Retro",
    "Musical",
    "Rock & Roll",
    "Hard Rock",  // 72
    "Folk",
    "Folk-Rock",
    "National Folk",
    "Swing",
    "Fast Fusion",
    "Bebob",
    "Latin",
    "Revival",  // 80
    "Celtic",
    "Bluegrass",
    "Avantgarde",
    "Gothic Rock",
    "Progressive Rock",
    "Psychedelic Rock",  // 88
    "Symphonic Rock",
    "Slow Rock",  // 94
    "Big Band",
    "Chorus",
    "Easy Listening",
    "Acoustic",
    "Humour",
    "Speech",
    "Chanson",
    "Opera",  // 96
    "Chamber Music",
    "Sonata",
    "Symphony",
    "Booty Bass",
    "Primus",
    "Porn Groove",
    "Satire",
    "Slow Jam",  // 104
    "Club",
    "Tango",
    "Samba",
    "Folklore",
    "Ballad",
    "Power Ballad",
    "Rhythmic Soul",
    "Freestyle",  // 112
    "Duet",
    "Punk Rock",
    "Drum Solo",
    "Acapella",
    "Euro-House",
    "Dance Hall",  // 120
    "Unknown",
    "Unknown",
};
// clang-format on

int genreIndexOfByte(int genreByte) {
    if (genreByte < 0 || genreByte >= 128) return -1;
    return genreByte + 2;
}

int genreByteOfIndex(int index) {
    if (index <= 0 || index >= kGenreCount) return 13;
    if (index == 1) return 82;
    return index - 2;
}

int genreIndexOfName(std::string_view text) {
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
