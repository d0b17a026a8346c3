#pragma once
// Lyrics files as the karaoke display reads and the editor writes them.
//
// A timed file (".lrc") holds lines that start with time tags, a plain text
// (".txt") holds the title in its first line and the lyrics below. Files are
// read as they are found: tags of any shape [m:ss], [mm:ss.x], [mmm:ss.xxx],
// several tags on one line (the line stands at each of its times), an
// [offset:±ms] tag, word tags <mm:ss.xx> inside the text (kept in the list,
// left out of the display). Timed lines go into the list in time order, each
// with one tag in the editor's own form [mm:ss.xx], so that a file the editor
// wrote reads back line for line.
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

struct LyricsText {
    // The title from the first line of a plain text or from a "[ti:" tag,
    // as written after "[ti:" (the editor writes a blank there).
    std::optional<std::string> titleTag;
    std::vector<std::string> lines;   // the edit list
    std::vector<std::int32_t> times;  // per line, 0 for untimed lines
    int timedCount = 0;               // timed lines in the list
    int lastTimed = -1;               // index of the last timed line, -1: none
};

// Read a file's bytes (UTF-8, else Windows-1252; CR LF, LF or CR).
LyricsText readLyrics(std::string_view bytes);

// The text a list line shows: everything after its first "]" (the whole
// line when it has none), without word tags, at most 250 characters.
std::string displayText(std::string_view listLine);

// The number a display line stands for: decimal digits only, within 32 bits.
std::optional<std::int32_t> wholeNumber(std::string_view text);

// The lines the editor saves: "[ti:" + titleTag + "]", "[00:00.00]", then the
// list from line 1 on.
std::vector<std::string> lrcFileLines(const std::string& titleTag, const std::vector<std::string>& list);

// Save lines (CR LF) beside path and rename the new file over it, so that a
// crash leaves either the old or the new file whole. False on any error; the
// old file then stays as it was.
bool saveLinesBeside(const std::string& path, const std::vector<std::string>& lines);

}  // namespace qb::singalo
