#pragma once
// Text rules of the tag editor: the number texts of the fields, the output
// file name built from the fields, the title data of a WAV file's name, and
// the names a save may write to. Texts are UTF-8; rules act on characters.

#include <optional>
#include <string>
#include <string_view>

namespace qb::tagsmith {

// n with at least two characters, a leading "0" for one digit (5 -> "05",
// 0 -> "00"); longer numbers in full.
std::string zweistellig(long long n);
// n with at least four characters, leading "0"s (987 -> "0987").
std::string vierstellig(long long n);

// The number a text begins with: leading blanks skipped, digits up to the
// first other character; nullopt when there is no digit.
std::optional<long long> leadingNumber(std::string_view s);

struct FileNameFields {
    std::string artist;
    std::string title;
    std::string track;       // the track field as shown, e.g. "07"
    bool withTrack = false;  // "Übern."
    bool backwards = false;  // "Rückw."
    bool oneChar = false;    // "einstellig"
    char genreLetter = 0;    // 0: none ("Genre" off, no entry, or an entry without letter)
    bool placeholder = false;
};

// The track prefix of the file name ("07_", "_C_", "" without "Übern.").
std::string trackPrefix(const FileNameFields& f);
// The output file name, or nullopt while artist or title is empty.
std::optional<std::string> buildFileName(const FileNameFields& f);
// The character translation of a raw text, runs of "_" joined and a final
// "_" dropped.
std::string translateFileName(std::string_view raw);

// Title data taken from a WAV file's name.
struct WavNameData {
    int track = 1;
    std::string artist;
    std::string title;
};
WavNameData titleFromWavName(std::string_view fileName);

// A name a save may write to or rename to: not empty, no folder part, none of
// the characters \ / : * ? " < > | and no control character.
bool saveNameAllowed(std::string_view name);

}  // namespace qb::tagsmith
