/*
 * Splits one track-list line into a TrackLine, counting characters rather than bytes. text::chars
 * supplies the characters. The first two characters give the track number, and the first " - "
 * separates artist from title. Any other line becomes the album. join cuts each text field to 30
 * characters.
 */
#include "tagsmith/track_line.h"

#include <vector>

#include "platform/core/text.h"
#include "tagsmith/title_text.h"

namespace qb::tagsmith {

namespace {

// Stops at `to`, at the end of cs, or after maxChars characters, whichever comes first, so
// join(cs, 3, 50, 30) yields at most cs[3..32].
std::string join(const std::vector<std::string_view>& cs, std::size_t from, std::size_t to, std::size_t maxChars) {
    std::string s;
    for (std::size_t i = from; i < to && i < cs.size() && i - from < maxChars; ++i) s += cs[i];
    return s;
}

bool isDigit(std::string_view c) { return c.size() == 1 && c[0] >= '0' && c[0] <= '9'; }

}  // namespace

TrackLine parseTrackLine(std::string_view line) {
    TrackLine r;
    const std::vector<std::string_view> cs = text::chars(line);
    if (cs.size() <= 7) return r;
    const bool numberOk = (isDigit(cs[0]) || cs[0] == " ") && isDigit(cs[1]);
    const int number = numberOk ? (isDigit(cs[0]) ? (cs[0][0] - '0') * 10 : 0) + (cs[1][0] - '0') : 0;
    std::size_t dash = std::string::npos;  // character index of the first " - "
    for (std::size_t i = 0; i + 2 < cs.size(); ++i)
        if (cs[i] == " " && cs[i + 1] == "-" && cs[i + 2] == " ") {
            dash = i;
            break;
        }
    // Example "07 Artist - Title": the number is 7 and the dash is at 9, so the artist is cs[3..9)
    // = "Artist" and the title starts at 12; "00 ..." gives number 0 and falls through to album.
    if (number > 0 && dash != std::string::npos && dash >= 4) {
        r.kind = TrackLine::Kind::Track;
        r.track = zweistellig(number);
        r.artist = join(cs, 3, dash, 30);
        r.title = join(cs, dash + 3, cs.size(), 30);
        return r;
    }
    r.kind = TrackLine::Kind::Album;
    std::size_t from = 0, to = cs.size();
    if (cs.front() == "<") from = 1;
    if (to > from && cs[to - 1] == ">") --to;
    r.album = join(cs, from, to, 30);
    return r;
}

}  // namespace qb::tagsmith
