#pragma once
// The stored settings of the main player (key "Software\Quillbrook\Orvelia").
//
// Each value is taken at start-up only when it is stored with the expected
// type; otherwise the default stays. At close every value is written back
// (the sound card of the preview, "PreviewSD", is not ours to write here).

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "platform/settings/settings_key.h"

namespace qb::tonello {

inline constexpr const char* kSettingsKey = "Software\\Quillbrook\\Orvelia";

struct PlayerSettings {
    PlayerSettings();  // every field at its row's default
    int top;
    int left;
    int height;
    int width;
    int ueberblend;   // position of UeberblendScrollBar (2..60)
    int lautstaerke;  // position of LsTrackBar (0 loudest .. 127 silent)
    bool zufall;
    bool takeover;
    int takeoverls;    // position of TOLSTrackBar (10..90)
    bool suchmethode;  // false: from file names, true: from ID3 tags
    std::string musikordner;
    std::string musikspeichernordner;
    std::string playlist;
    int anzahl;
    std::string lied;
    double start;  // date-time the last started title began
    bool lautheit;     // equal loudness of the decks ("Lautheit angleichen")
    int ziellautheit;  // its target in LUFS (-23..-8)
};

// One stored value: its name in the key, the field it fills (whose type is the
// stored type: int an integer, bool a boolean, std::string a string, double a
// date-time) and its default. Reading and writing walk these rows, so a new
// value is one row here (and its field).
struct PlayerSettingRow {
    const char* name;
    std::variant<int PlayerSettings::*, bool PlayerSettings::*, std::string PlayerSettings::*, double PlayerSettings::*>
        field;
    std::variant<int, bool, const char*, double> fallback;
    std::size_t maxChars = 0;   // a string is written cut to this many characters (0: whole)
    bool mustBeFolder = false;  // a string is taken only when it names an existing folder
};

extern const std::vector<PlayerSettingRow> kPlayerSettingRows;

// Fills s from the key; values of another type than expected are ignored.
// A stored "Musikordner" is taken only when that folder exists.
void readPlayerSettings(const SettingsKey& key, PlayerSettings& s);

// Sets every value of s and "Datum" (the moment now, as text) on the key.
// The caller writes the key.
void setPlayerSettings(SettingsKey& key, const PlayerSettings& s, double now);

}  // namespace qb::tonello
