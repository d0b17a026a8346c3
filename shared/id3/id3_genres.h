#pragma once
// The ID3v1 genre names, one table for the whole suite.
//
// Id3GenreNames: the published list with its common extension, indexed by
// the genre byte 0..125 (82 is "National Folk"), spelled "AlternRock",
// "Psychadelic", "Bebob", "Acapella" and "Rock & Roll" where lists differ.
// Id3Genres: the suite's reading of a genre byte 0..127 in title lines:
// entry 82 is "Schlager", 126 and 127 are "Unknown". Tagsmith builds its
// genre list from Id3GenreNames.

#include <array>
#include <cstddef>
#include <string_view>

namespace qb {

// clang-format off: eight names a row, numbered
inline constexpr std::array<std::string_view, 126> Id3GenreNames = {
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
    "Psychedelic Rock",
    "Symphonic Rock",
    "Slow Rock",  // 88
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
    "Dance Hall",
};
// clang-format on

inline constexpr std::array<std::string_view, 128> Id3Genres = [] {
    std::array<std::string_view, 128> names{};
    for (std::size_t i = 0; i < Id3GenreNames.size(); ++i) names[i] = Id3GenreNames[i];
    names[82] = "Schlager";
    names[126] = names[127] = "Unknown";
    return names;
}();

}  // namespace qb
