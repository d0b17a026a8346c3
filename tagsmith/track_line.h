#pragma once
// The lines of a track list as the main window applies them: short lines are
// ignored, "NN?Artist - Title" sets track, artist and title, every other line
// the album ("<Best Of>" gives Best Of).

#include <string>
#include <string_view>

namespace qb::tagsmith {

struct TrackLine {
    enum class Kind { Ignored, Track, Album };
    Kind kind = Kind::Ignored;
    std::string track;   // two digits (Track)
    std::string artist;  // at most 30 characters (Track)
    std::string title;   // at most 30 characters (Track)
    std::string album;   // at most 30 characters (Album)
};

// Counts characters, not bytes: a line of 7 characters or fewer is ignored; a
// track line has a whole number above 0 in its first two characters (a leading
// blank allowed), a separator of any kind as the third, and " - " first at
// the fifth character or later.
TrackLine parseTrackLine(std::string_view line);

}  // namespace qb::tagsmith
