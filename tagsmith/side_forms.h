#pragma once
// The track list window "Text" and the wave window of the tag editor. Their
// contents come with their own work; here they are the windows the main
// window talks to: made at start, placed by their stored positions, hidden
// until shown. Their operations load nothing yet, so a WAV file gives no
// frames and a track list no lines.

#include <string>

#include "platform/controls/controls.h"
#include "platform/settings/settings_key.h"

namespace qb::tagsmith {

class TTextForm : public Form {
public:
    TTextForm();
    void FormCreate(const SettingsKey& key);
    void storeSettings(SettingsKey& key) const;

    // Load a track list from a file.
    void ladetext(const std::string& dname);
    // The selected line ("" when none) and the step to the next line.
    std::string getzeile() const;
    void nextzeile();
    int lineCount() const { return ListBox.count(); }

    qb::ListBox ListBox{this, "ListBox"};
    CheckBox AutoCheckBox{this, "AutoCheckBox", "Auto"};
};

class TWaveForm : public Form {
public:
    TWaveForm();
    void FormCreate(const SettingsKey& key);
    void storeSettings(SettingsKey& key) const;

    // Read a WAV file into the wave buffer; the number of frames read.
    long long ladewave(const std::string& dname);
    // Draw the sound and show the window.
    void waveanzeige(bool geteilt);
    // The window's OK: normalise and set start and stop.
    void OKButtonClick();

    bool waveLoaded = false;
};

}  // namespace qb::tagsmith
