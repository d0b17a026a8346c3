#pragma once
// Lyrics files as the karaoke display reads and the editor writes them.
//
// A timed file (".lrc") holds lines that start with time tags, a plain text
// (".txt") holds the title in its first line and the lyrics below. Files are
// read as they are found: tags of any shape [m:ss], [mm:ss.x], [mmm:ss.xxx],
// [mm:ss:xx], [mm:ss,xx], with blanks inside the brackets, several tags on
// one line (the line stands at each of its times), ID tags in front of the
// times ([offset:±ms][00:00.17]Text), word tags <mm:ss.xx> inside the text
// (kept in the list, left out of the shown text, timing the word wipe).
// Timed lines go into the list in time order, each with one tag in the
// editor's own form [mm:ss.xx], so that a file the editor wrote reads back
// line for line. Each line is UTF-8 when it is well-formed UTF-8, else
// Windows-1252: one stray byte does not turn the rest of the file.
//
// Saving writes the file back as it was read, line for line and byte for
// byte, with only the lines the host stamped changed (their time tag) and the
// title line first; lines the reader skipped or could not time stay.
//
// Pure functions, no state: used on the user-interface thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb::singalo {

// At most this many timed lines are read; further ones are dropped.
constexpr int kMaxTimedLines = 1000;
// Lines are read up to this many characters; the display keeps 250.
constexpr std::size_t kMaxLineChars = 255;
constexpr std::size_t kMaxDisplayChars = 250;

// The editor's time tag: "[mm:ss.xx]", ten characters for times below 100
// minutes (more minutes give more digits); hundredths rounded.
std::string lrczeit(std::int64_t ms);

// Where the lines of the edit list came from, so that a save can write the
// file back as it was.
struct LyricsSource {
    struct Origin {
        int fileLine = -1;  // -1: the line the reader put in front (never shown)
        int tag = -1;       // which time tag of that file line; -1: an untimed line
    };
    std::string byteOrderMark;           // the UTF-8 mark the file began with, if any
    std::vector<std::string> fileLines;  // each line's bytes, without its line end
    std::vector<bool> windows1252;       // per file line: read as Windows-1252
    int titleLine = -1;                  // the file line the title came from, -1: none
    std::int64_t offset = 0;             // the file's [offset:] in ms (times come earlier)
    std::vector<Origin> origins;         // per list line
    std::vector<std::string> listed;     // the list as read
};

struct LyricsText {
    // The title as the editor's caption holds it: a plain text's first line,
    // or what follows "[ti:" up to "]" (with a blank when the file has one).
    std::optional<std::string> titleTag;
    std::vector<std::string> lines;   // the edit list
    std::vector<std::int32_t> times;  // per line, 0 for untimed lines
    int timedCount = 0;               // timed lines in the list
    int lastTimed = -1;               // index of the last timed line, -1: none
    LyricsSource source;
};

// Read a file's bytes (per line UTF-8, else Windows-1252; a UTF-16 file by its
// mark; CR LF, LF or CR).
LyricsText readLyrics(std::string_view bytes);

// The text a list line shows: everything after its first "]" (the whole
// line when it has none), without word tags, at most 250 characters.
std::string displayText(std::string_view listLine);

// A word tag of a shown line: from character `at` of the shown text on, the
// words are sung from `ms` on (the time as written in the file).
struct WordTag {
    std::size_t at;
    std::int64_t ms;
};
// The shown text of a list line with its word tags (empty: a line sung whole).
struct ShownLine {
    std::string text;
    std::vector<WordTag> words;
};
ShownLine shownLine(std::string_view listLine);

// How far the current line is sung at time t: the front of the wipe lies
// `fraction` of the way from character `from` to character `to` of the shown
// text; everything before it is sung. Each word (without the blanks around
// it) is wiped from its tag's time to the next tag's time; text before the
// first tag from the line's own time; the last word until lineEnd, at most
// two seconds.
struct WipeFront {
    std::size_t from = 0, to = 0;
    double fraction = 0;
    bool operator==(const WipeFront&) const = default;
};
WipeFront wipeFront(const ShownLine& line, std::int64_t lineStart, std::int64_t lineEnd, std::int64_t t);

// A list line stamped at ms: its leading time tag (if any) replaced by
// lrczeit(ms); the text and its word tags stay.
std::string stampedLine(std::string_view listLine, std::int64_t ms);

// The number a display line stands for: decimal digits only, within 32 bits.
std::optional<std::int32_t> wholeNumber(std::string_view text);

// The lines the editor saves, as bytes: "[ti: " + titleTag + "]", then
// "[00:00.00]", then the list from line 1 on. With the source it was read
// from, the file comes back line for line as it was: its lines in their
// order, byte for byte, except the title line (written first), the line in
// front and the lines whose time the host stamped (only their tag changes).
std::vector<std::string> lrcFileLines(const std::string& titleTag, const std::vector<std::string>& list);
std::vector<std::string> lrcFileLines(const std::string& titleTag, const std::vector<std::string>& list,
                                      const LyricsSource& source);

}  // namespace qb::singalo
