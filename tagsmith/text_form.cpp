/*
 * Shows a track list in a list box and hands its lines to the main window: ladetext decodes and
 * splits a file, selects the first line, sends it through setzedaten and steps on with nextzeile.
 * "Edit" swaps the list box for a memo holding a copy of the lines; unchecking it copies the memo
 * lines back and selects the caret's line. getzeile, nextzeile, speichertext and ladetext uncheck
 * "Edit" first. "Auto" and "Start" drive the main window's timer and its normal step; main_ stays
 * null until setWindows, so each call into it is guarded.
 */
#include "tagsmith/text_form.h"

#include <cerrno>
#include <cstring>

#include "platform/controls/dialogs.h"
#include "platform/core/text.h"
#include "tagsmith/tmp3_form.h"

namespace qb::tagsmith {

TTextForm::TTextForm(Services& services) : Form("TextForm", "Text"), services_(services) {
    setBorderStyle(BorderStyle::Sizeable);
    setBounds(50, 50, 400, 420);
    setVisible(false);
    TopPanel.setAlign(Align::Top);
    TopPanel.setHeight(34);
    CheckBox.setBounds(8, 8, 60, 17);
    CheckBox.setHint("Edit");
    AutoCheckBox.setBounds(76, 8, 60, 17);
    AutoCheckBox.setHint("Automatisch abarbeiten");
    StartBitBtn.setBounds(144, 4, 80, 26);
    StartBitBtn.setHint("Automatische Konvertierung starten");
    StartBitBtn.setEnabled(false);
    for (Control* c : std::initializer_list<Control*>{&CheckBox, &AutoCheckBox, &StartBitBtn}) c->setShowHint(true);
    Memo.setAlign(Align::Client);
    Memo.setScrollBars(ScrollBars::Both);
    Memo.setWordWrap(false);
    Memo.setVisible(false);
    ListBox.setAlign(Align::Client);
    ListBox.bringToFront();

    CheckBox.onClick = [this] { CheckBoxClick(); };
    AutoCheckBox.onClick = [this] { AutoCheckBoxClick(); };
    StartBitBtn.onClick = [this] { StartBitBtnClick(); };
    ListBox.onDblClick = [this] { ListBoxDblClick(); };
    Memo.onDblClick = [this] { MemoDblClick(); };
}

// Starts from the current bounds, passes each to readInteger under the same keys storeSettings
// writes, and applies all four together.
void TTextForm::FormCreate(const SettingsKey& key) {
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

void TTextForm::ladetext(const std::string& dname) {
    editOff();
    std::string bytes;
    if (!text::readFile(dname, bytes)) {
        // errno is taken at once, before the dialog call can change it; a zero errno still gives a
        // message, the one for ENOENT.
        const int err = errno;
        services_.dialogs->messageBox(std::strerror(err != 0 ? err : ENOENT), caption(), MsgButtons::Ok,
                                      MsgIcon::Error);
        return;
    }
    ListBox.items().assign(text::splitLines(text::decodeTextBytes(bytes)));
    ListBox.setItemIndex(0);
    show();
    // The first line goes to the main window, then the selection moves on: with lines "Album", "",
    // "1 Intro" the main window gets "Album" and "1 Intro" ends up selected.
    if (main_) main_->setzedaten(getzeile());
    nextzeile();
}

bool TTextForm::speichertext(const std::string& dname) {
    editOff();
    std::vector<std::string> lines;
    for (int i = 0; i < ListBox.count(); ++i) lines.push_back(ListBox.items()[i]);
    return text::writeCrLfLines(dname, lines);
}

std::string TTextForm::getzeile() {
    editOff();
    const int i = ListBox.itemIndex();
    return i >= 0 && i < ListBox.count() ? ListBox.items()[i] : std::string();
}

void TTextForm::nextzeile() {
    editOff();
    // Short lines between the titles are passed over; on the last line the
    // selection stays where it is.
    for (int i = ListBox.itemIndex() + 1; i < ListBox.count(); ++i) {
        ListBox.setItemIndex(i);
        // From "A" selected in "A", "--", "Song": "--" has 2 characters and is not last, so the
        // loop goes on and stops on "Song"; with only short lines left the selection ends on the
        // last one.
        if (i == ListBox.count() - 1 || text::charCount(ListBox.items()[i]) > 3) return;
    }
}

void TTextForm::CheckBoxClick() {
    if (CheckBox.checked()) {
        std::vector<std::string> lines;
        for (int i = 0; i < ListBox.count(); ++i) lines.push_back(ListBox.items()[i]);
        Memo.setLines(std::move(lines));
        Memo.setVisible(true);
        Memo.bringToFront();
        ListBox.setVisible(false);
    } else {
        // The caret's line is read before the lines are copied back, so the line the cursor was on
        // becomes the selection.
        const int caret = Memo.caretLine();
        ListBox.items().assign(Memo.lines());
        ListBox.setItemIndex(caret);
        ListBox.setVisible(true);
        ListBox.bringToFront();
        Memo.setVisible(false);
    }
}

void TTextForm::ListBoxDblClick() {
    if (main_) main_->setzedaten(getzeile());
}

void TTextForm::MemoDblClick() {
    editOff();
    if (main_) main_->setzedaten(getzeile());
}

void TTextForm::AutoCheckBoxClick() {
    const bool on = AutoCheckBox.checked();
    if (main_) {
        // autoStep starts over at 0 whenever the timer is switched on or off; Start is usable only
        // while Auto is checked.
        main_->autoStep = 0;
        main_->AutoTimer.setEnabled(on);
    }
    StartBitBtn.setEnabled(on);
}

void TTextForm::StartBitBtnClick() {
    if (!StartBitBtn.enabled()) return;
    if (main_) main_->NormalItemClick();
}

}  // namespace qb::tagsmith
