#pragma once
// The track list window "Text" of the tag editor. Its contents come with its
// own work; here it is the window the main window talks to: made at start,
// placed by its stored position, hidden until shown. Loading gives no lines
// yet.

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

}  // namespace qb::tagsmith
