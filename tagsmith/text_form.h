#pragma once
// The track list window "Text" of the tag editor: the lines of a track list
// (album line, then one line per title), applied line by line to the main
// window's tag fields, edited in place in the memo and saved; "Auto" and
// "Start" drive the batch run of the main window.
//
// Everything runs on the user-interface thread.

#include <string>

#include "platform/controls/controls.h"
#include "platform/services.h"
#include "platform/settings/settings_key.h"

namespace qb::tagsmith {

class TMp3Form;

class TTextForm : public Form {
public:
    explicit TTextForm(Services& services);
    void FormCreate(const SettingsKey& key);
    void storeSettings(SettingsKey& key) const;
    void setWindows(TMp3Form* main) { main_ = main; }

    // Load a track list from a file: byte-order marks for UTF-8 and UTF-16,
    // otherwise Windows-1252.
    void ladetext(const std::string& dname);
    // Write the lines (UTF-8, each ended by CR LF); false when it cannot be written.
    bool speichertext(const std::string& dname);
    // The selected line ("" when none) and the step to the next line of more
    // than 3 characters. Both switch "Edit" off first.
    std::string getzeile();
    void nextzeile();
    int lineCount() const { return ListBox.count(); }

    // Handlers.
    void CheckBoxClick();
    void ListBoxDblClick();
    void MemoDblClick();
    void AutoCheckBoxClick();
    void StartBitBtnClick();

    // The check boxes and the button sit in a strip above the lines.
    Panel TopPanel{this, "TopPanel"};
    qb::CheckBox CheckBox{&TopPanel, "CheckBox", "Edit"};
    qb::CheckBox AutoCheckBox{&TopPanel, "AutoCheckBox", "Auto"};
    BitBtn StartBitBtn{&TopPanel, "StartBitBtn", "&Start"};
    qb::Memo Memo{this, "Memo"};
    qb::ListBox ListBox{this, "ListBox"};

private:
    void editOff() { CheckBox.setChecked(false); }

    Services& services_;
    TMp3Form* main_ = nullptr;
};

}  // namespace qb::tagsmith
