#pragma once
// Singalo's stored settings (key "Software\Quillbrook\Singalo").
//
// At start a value is taken only when it is stored with the expected type
// and lies in its row's range; otherwise the default stays. A stored
// projector size below 1 or beyond the projector limit (the largest screen
// the desktop has, at least 1920 × 1080), a blend step of 0 and a "Pause"
// text that gives no positive number of seconds count as values of the
// wrong type. On every close request every row is written back, with
// "Datum" (written only). "UDPZiel" is read only: the user sets it by hand.

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "platform/settings/settings_key.h"
#include "platform/system/screens.h"

namespace qb::singalo {

inline constexpr const char* kSettingsKey = "Software\\Quillbrook\\Singalo";

// The design size of the main window's frame is taken when "Height" or
// "Width" are missing: 0 stands for "as designed".
struct SingaloSettings {
    SingaloSettings();  // every field at its row's default
    int top, left, height, width;
    std::string ordner1, ordner2, ordner3, ordner4;
    std::string pause;  // text of PauseComboBox
    int blendmodus, blendpause, schrittweite;
    int bildbreite, bildhoehe;
    int schriftgr;
    int editTop, editLeft, editHeight, editWidth;
    int vzTop, vzLeft, vzHeight, vzWidth;
    int lautstaerke;  // 127 - LsTrackBar position (127 loudest)
    int textverzoegerung;  // ms the lyrics come after the sound (-500..500)
};

struct SingaloSettingRow {
    const char* name;
    std::variant<int SingaloSettings::*, std::string SingaloSettings::*> field;
    std::variant<int, const char*> fallback;
    int min = -2147483647 - 1;  // integers outside min..max are not taken
    int max = 2147483647;
    bool (*validText)(const std::string&) = nullptr;  // strings: taken only when this says so
};

extern const std::vector<SingaloSettingRow> kSingaloSettingRows;

// The seconds a "Pause" text stands for: the number in its first two
// characters (" 5 s" -> 5); 0 when they hold no positive number.
int pauseSeconds(const std::string& text);

// The largest projector size taken from the settings: the widest and the
// highest of the screens, never below 1920 × 1080 (so that a size stored
// with the projector plugged in survives a start without it up to Full HD).
ScreenSize projectorLimit(const ScreenList& screens);

void readSingaloSettings(const SettingsKey& key, SingaloSettings& s, ScreenSize limit = {1920, 1080});
// Sets every row and "Datum" (the moment now, as text); the caller writes the key.
void setSingaloSettings(SettingsKey& key, const SingaloSettings& s, double now);

// "UDPZiel": "host:port" for the time code; empty when not stored as a string.
std::string readUdpTarget(const SettingsKey& key);

}  // namespace qb::singalo
