/*
 * Builds the hidden, sizeable track list window, restores and stores its bounds under four
 * settings values, and reads its lines: the selected one, and the next one long enough to count.
 */
#include "tagsmith/side_forms.h"

namespace qb::tagsmith {

TTextForm::TTextForm() : Form("TextForm", "Text") {
    setBorderStyle(BorderStyle::Sizeable);
    setBounds(50, 50, 400, 420);
    setVisible(false);
    ListBox.setAlign(Align::Client);
    AutoCheckBox.setBounds(8, 8, 60, 17);
    AutoCheckBox.setHint("Automatisch abarbeiten");
    AutoCheckBox.setVisible(false);
}

void TTextForm::FormCreate(const SettingsKey& key) {
    // The window's current bounds are the starting values handed to each read.
    int t = top(), l = left(), h = height(), w = width();
    key.readInteger("EditTextTop", t);
    key.readInteger("EditTextLeft", l);
    key.readInteger("EditTextHeight", h);
    key.readInteger("EditTextWidth", w);
    setBounds(l, t, w, h);
}

void TTextForm::storeSettings(SettingsKey& key) const {
    key.setInteger("EditTextTop", top());
    key.setInteger("EditTextLeft", left());
    key.setInteger("EditTextHeight", height());
    key.setInteger("EditTextWidth", width());
}

// Nothing is loaded, and the list keeps whatever lines it already has.
void TTextForm::ladetext(const std::string&) {}

std::string TTextForm::getzeile() const {
    const int i = ListBox.itemIndex();
    return i >= 0 ? ListBox.items()[i] : std::string();
}

void TTextForm::nextzeile() {
    for (int i = ListBox.itemIndex() + 1; i < ListBox.count(); ++i)
        if (ListBox.items()[i].size() > 3) {
            ListBox.setItemIndex(i);
            return;
        }
}

}  // namespace qb::tagsmith
