/*
 * Binds each stored setting name to a PlayerSettings field, its default and its string rules in
 * one table. The constructor, readPlayerSettings and setPlayerSettings all walk that table, using
 * std::visit on the member pointer so the field's own type picks the readValue or setValue
 * overload. The usual order is to construct, which sets the defaults, then read, which overwrites
 * only the values that were read successfully, and at close call setPlayerSettings, which sets
 * every row plus "Datum".
 */
#include "tonello/player/player_settings.h"

#include <filesystem>
#include <system_error>
#include <type_traits>

#include "platform/core/datetime.h"
#include "platform/core/text.h"

namespace qb::tonello {

using S = PlayerSettings;

// Each default must hold exactly the field's type: the "Start" row needs 0.0 and not 0, because
// std::get<double> on an int default throws std::bad_variant_access. String defaults are given as
// const char*. "Lied" is cut to 255 characters when written, and "Musikordner" is accepted only if
// it names an existing folder.
const std::vector<PlayerSettingRow> kPlayerSettingRows = {
    {"Top", &S::top, 0},
    {"Left", &S::left, 0},
    {"Height", &S::height, 580},
    {"Width", &S::width, 800},
    {"Ueberblend", &S::ueberblend, 10},
    {"Lautstaerke", &S::lautstaerke, 64},
    {"Zufall", &S::zufall, false},
    {"Takeover", &S::takeover, false},
    {"Takeoverls", &S::takeoverls, 51},
    {"Suchmethode", &S::suchmethode, false},
    {"Musikordner", &S::musikordner, "", 0, true},
    {"Musikspeichernordner", &S::musikspeichernordner, ""},
    {"Playlist", &S::playlist, ""},
    {"Anzahl", &S::anzahl, 0},
    {"Lied", &S::lied, "", 255},
    {"Start", &S::start, 0.0},
    {"Lautheit", &S::lautheit, false},
    {"Ziellautheit", &S::ziellautheit, -14},
};

namespace {

template <typename T>
T fallbackOf(const PlayerSettingRow& row) {
    // String defaults sit in the variant as const char* and become a std::string only here.
    if constexpr (std::is_same_v<T, std::string>) return std::get<const char*>(row.fallback);
    else return std::get<T>(row.fallback);
}

// The stored type of a field's type (see PlayerSettingRow).
bool readValue(const SettingsKey& key, const PlayerSettingRow& row, int& v) { return key.readInteger(row.name, v); }
bool readValue(const SettingsKey& key, const PlayerSettingRow& row, bool& v) { return key.readBool(row.name, v); }
// A double field is stored as a date-time value.
bool readValue(const SettingsKey& key, const PlayerSettingRow& row, double& v) { return key.readDateTime(row.name, v); }
bool readValue(const SettingsKey& key, const PlayerSettingRow& row, std::string& v) {
    std::string text;
    if (!key.readString(row.name, text)) return false;
    std::error_code ec;
    // An empty path or one that is not a folder leaves the field unchanged. The error_code
    // overload makes a failing check count as "not a folder" instead of throwing.
    if (row.mustBeFolder && (text.empty() || !std::filesystem::is_directory(text, ec))) return false;
    v = std::move(text);
    return true;
}
void setValue(SettingsKey& key, const PlayerSettingRow& row, int v) { key.setInteger(row.name, v); }
void setValue(SettingsKey& key, const PlayerSettingRow& row, bool v) { key.setBool(row.name, v); }
void setValue(SettingsKey& key, const PlayerSettingRow& row, double v) { key.setDateTime(row.name, v); }
void setValue(SettingsKey& key, const PlayerSettingRow& row, const std::string& v) {
    // With maxChars 0 the whole string is written. Otherwise text::leftChars keeps only the first
    // maxChars characters.
    key.setString(row.name, row.maxChars ? std::string(text::leftChars(v, row.maxChars)) : v);
}

}  // namespace

PlayerSettings::PlayerSettings() {
    // decltype(this->*field) is an lvalue reference, so remove_reference_t yields the field's type
    // and selects the matching fallbackOf.
    for (const PlayerSettingRow& row : kPlayerSettingRows)
        std::visit([&](auto field) { this->*field = fallbackOf<std::remove_reference_t<decltype(this->*field)>>(row); },
                   row.field);
}

void readPlayerSettings(const SettingsKey& key, PlayerSettings& s) {
    // The bool result is ignored, so a missing or wrongly typed value keeps whatever the field
    // already held.
    for (const PlayerSettingRow& row : kPlayerSettingRows)
        std::visit([&](auto field) { readValue(key, row, s.*field); }, row.field);
}

void setPlayerSettings(SettingsKey& key, const PlayerSettings& s, double now) {
    for (const PlayerSettingRow& row : kPlayerSettingRows)
        std::visit([&](auto field) { setValue(key, row, s.*field); }, row.field);
    // "Datum" has no row in the table, so it is set here after all the rows.
    key.setString("Datum", formatDateTime(now));
}

}  // namespace qb::tonello
