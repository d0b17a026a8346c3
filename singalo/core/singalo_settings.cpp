/*
 * Describes every stored setting once, as a table of rows, and drives the constructor, the reader
 * and the writer from that table. Each row names the stored value, points at an int or string
 * member, and gives a default plus either a range or a text check. Reading takes a value only when
 * it is present with the row's type and passes the check; otherwise s keeps what it held. The two
 * picture-size rows take their upper bound from the limit passed in at read time.
 */
#include "singalo/core/singalo_settings.h"

#include <algorithm>
#include <cctype>

#include "platform/core/datetime.h"
#include "platform/core/text.h"

namespace qb::singalo {

using S = SingaloSettings;

namespace {
bool pauseTextValid(const std::string& t) { return pauseSeconds(t) > 0; }
}  // namespace

// Rows such as Height give a default of 0 below their minimum of 1. A stored 0 is therefore
// refused, while the 0 default stands for "as designed".
const std::vector<SingaloSettingRow> kSingaloSettingRows = {
    {"Top", &S::top, 10},
    {"Left", &S::left, 10},
    {"Height", &S::height, 0, 1},
    {"Width", &S::width, 0, 1},
    {"Ordner1", &S::ordner1, ""},
    {"Ordner2", &S::ordner2, ""},
    {"Ordner3", &S::ordner3, ""},
    {"Ordner4", &S::ordner4, ""},
    {"Pause", &S::pause, " 5 s", 0, 0, pauseTextValid},
    {"Blendmodus", &S::blendmodus, 1, 0, 2},
    {"Blendpause", &S::blendpause, 200, 1},
    {"Schrittweite", &S::schrittweite, 20, 1, 100},
    // The upper ends come from the projector limit (readSingaloSettings).
    {"Bildbreite", &S::bildbreite, 1024, 1},
    {"Bildhoehe", &S::bildhoehe, 768, 1},
    {"Schriftgr", &S::schriftgr, 40, 1, 1000},
    {"EditTop", &S::editTop, 10},
    {"EditLeft", &S::editLeft, 10},
    {"EditHeight", &S::editHeight, 0, 1},
    {"EditWidth", &S::editWidth, 0, 1},
    {"VZTop", &S::vzTop, 10},
    {"VZLeft", &S::vzLeft, 10},
    {"VZHeight", &S::vzHeight, 0, 1},
    {"VZWidth", &S::vzWidth, 0, 1},
    {"Lautstaerke", &S::lautstaerke, 127, 0, 127},
    {"Textverzoegerung", &S::textverzoegerung, 0, -500, 500},
};

// Trace: " 5 s" keeps " 5", loses the blank and gives 5; "10 s" gives 10. When digitsNumber yields
// no value, the result is 0.
int pauseSeconds(const std::string& text) {
    // The first two characters: blanks before the number, anything after it.
    std::string_view two = std::string_view(text).substr(0, 2);
    while (!two.empty() && two.front() == ' ') two.remove_prefix(1);
    // When the text is all digits, end is npos and substr keeps all of it.
    const std::size_t end = two.find_first_not_of("0123456789");
    return text::digitsNumber(two.substr(0, end)).value_or(0);
}

SingaloSettings::SingaloSettings() {
    for (const SingaloSettingRow& row : kSingaloSettingRows) {
        // Each row must pair an int member with an int default and a string member with a text
        // default, or std::get throws.
        if (const auto* f = std::get_if<int S::*>(&row.field)) this->*(*f) = std::get<int>(row.fallback);
        else this->*std::get<std::string S::*>(row.field) = std::get<const char*>(row.fallback);
    }
}

ScreenSize projectorLimit(const ScreenList& screens) {
    const ScreenSize largest = largestScreen(screens);
    // Width and height are raised separately. A largest screen of 1280 × 1200 gives 1920 × 1200;
    // one of 2560 × 1440 gives itself.
    return {std::max(largest.width, 1920), std::max(largest.height, 1080)};
}

void readSingaloSettings(const SettingsKey& key, SingaloSettings& s, ScreenSize limit) {
    for (const SingaloSettingRow& row : kSingaloSettingRows) {
        if (const auto* f = std::get_if<int S::*>(&row.field)) {
            int max = row.max;
            // The table's max for these two rows is ignored in favour of the projector limit.
            if (*f == &S::bildbreite) max = limit.width;
            else if (*f == &S::bildhoehe) max = limit.height;
            int v = 0;
            // A value that is unreadable or outside min..max leaves the previous value in place.
            if (key.readInteger(row.name, v) && v >= row.min && v <= max) s.*(*f) = v;
        } else {
            std::string v;
            // Rows without validText take any stored string.
            if (key.readString(row.name, v) && (!row.validText || row.validText(v)))
                s.*std::get<std::string S::*>(row.field) = std::move(v);
        }
    }
}

void setSingaloSettings(SettingsKey& key, const SingaloSettings& s, double now) {
    for (const SingaloSettingRow& row : kSingaloSettingRows) {
        if (const auto* f = std::get_if<int S::*>(&row.field)) key.setInteger(row.name, s.*(*f));
        else key.setString(row.name, s.*std::get<std::string S::*>(row.field));
    }
    key.setString("Datum", formatDateTime(now));
}

std::string readUdpTarget(const SettingsKey& key) {
    std::string v;
    // Without a stored string, the result is empty.
    return key.readString("UDPZiel", v) ? v : std::string();
}

}  // namespace qb::singalo
