#pragma once
// The titles of the demo library and how each one is composed: a style
// (instruments and patterns), a key, a tempo and a length.

#include <cstdint>
#include <string>
#include <vector>

namespace qb::demo {

enum class Style { Pop, Elektro, Lounge, Ambient };

struct DemoTitle {
    std::string folder;  // below "Quillbrook Demo", e.g. "Pop/_Charts"
    std::string track;   // "01"
    std::string artist;
    std::string title;
    std::string id3Genre;  // a name of the ID3v1 genre list
    Style style;
    int root;  // MIDI note of the key's root (in the bass octave)
    bool minor;
    double bpm;
    int bars;           // length in bars of four beats (without the ring-out)
    int introBars = 0;  // a lead-in without drums and bass, worth an intro mark
    int outroBars = 0;  // an ending without drums that fades, worth an outro mark
    std::uint32_t seed = 1;
    bool companionVideo = false;  // gets a ".ini" naming a video beside it

    // "01_Artist_-_Title.mp3": blanks as "_".
    std::string fileName() const;
    double barSeconds() const { return 240.0 / bpm; }
    double seconds() const;  // with the ring-out of the last chord
    double introSeconds() const { return introBars * barSeconds(); }
    double outroStartSeconds() const { return (bars - outroBars) * barSeconds(); }
};

// The dozen titles, in four genre folders (one with a "_Charts" folder).
const std::vector<DemoTitle>& demoTitles();

// Singalo's karaoke songs (folder "Karaoke", beside the dozen), each with its
// lyrics; one of the lines is a number (for the LED display).
struct KaraokeSong {
    DemoTitle title;
    std::vector<std::string> lines;  // one every two bars from bar 2 on
};
const std::vector<KaraokeSong>& karaokeSongs();
// The song's ".lrc" text as the lyrics editor writes it: the title tag,
// "[00:00.00]", the timed lines and an empty line that clears the display
// two bars after the last one (CR LF).
std::string karaokeLyrics(const KaraokeSong& song);

// The title as interleaved 16-bit stereo frames at 44,100 Hz.
std::vector<std::int16_t> renderTitle(const DemoTitle& t);

}  // namespace qb::demo
