// The display commands of the "&Optionen" menu: the shared font of the text
// boxes larger or smaller, the light and dark colour sets, and the font and
// colour dialogs. Nothing of this is stored; every start shows the designed
// fonts and colours.
#include <algorithm>

#include "platform/controls/dialogs.h"
#include "tonello/player/tmplay_form.h"

namespace qb::tonello {

namespace {

void setTextColor(Control& c, Color color) {
    Font f = c.font();
    f.color = color;
    c.setFont(f);
}

}  // namespace

void TMPlayForm::connectOptions() {
    SchriftgroesserItem.onClick = [this] { SchriftgroesserItemClick(); };
    SchriftkleinerItem.onClick = [this] { SchriftkleinerItemClick(); };
    FarbehellItem.onClick = [this] { FarbehellItemClick(); };
    FarbedunkelItem.onClick = [this] { FarbedunkelItemClick(); };
    Schrift1Item.onClick = [this] { Schrift1ItemClick(); };
    Schrift2Item.onClick = [this] { Schrift2ItemClick(); };
    Farbe1Item.onClick = [this] { Farbe1ItemClick(); };
    Farbe2Item.onClick = [this] { Farbe2ItemClick(); };
}

namespace {

// The search field and the three lists take one font; the field is as high
// as the font's size in points + 12 pixels.
void shareTextBoxFont(TMPlayForm& f, const Font& font) {
    f.SuchEdit.setFont(font);
    f.SuchEdit.setHeight(font.size + 12);
    for (ListBox* l : {&f.DateiListBox, &f.PlayListBox, &f.GenreListBox}) l->setFont(f.SuchEdit.font());
}

}  // namespace

void TMPlayForm::SchriftgroesserItemClick() {
    Font font = SuchEdit.font();
    font.size += 2;
    font.bold = true;
    shareTextBoxFont(*this, font);
}

void TMPlayForm::SchriftkleinerItemClick() {
    // Two points smaller, but never below 8: an odd size from the font
    // dialog (9) steps to 8; a size already at or below 8 stays.
    Font font = SuchEdit.font();
    if (font.size > 8) font.size = std::max(8, font.size - 2);
    font.bold = true;
    shareTextBoxFont(*this, font);
}

void TMPlayForm::FarbehellItemClick() {
    setColor(clBtnFace);
    for (Control* c :
         {static_cast<Control*>(&SuchEdit), static_cast<Control*>(&GenreListBox), static_cast<Control*>(&DateiListBox)})
        c->setColor(clWhite);
    setTextColor(*this, clBlack);
    for (Control* c : {static_cast<Control*>(&SuchEdit), static_cast<Control*>(&GenreListBox),
                       static_cast<Control*>(&DateiListBox), static_cast<Control*>(&PlayListBox)})
        setTextColor(*c, clBlack);
    ColourPlaylist();
    LsTrackBar.setFocus();
    SuchEdit.setFocus();
}

void TMPlayForm::FarbedunkelItemClick() {
    setColor(clAppWorkSpace);
    for (Control* c :
         {static_cast<Control*>(&SuchEdit), static_cast<Control*>(&GenreListBox), static_cast<Control*>(&DateiListBox)})
        c->setColor(clBlack);
    setTextColor(*this, clWhite);
    for (Control* c : {static_cast<Control*>(&SuchEdit), static_cast<Control*>(&GenreListBox),
                       static_cast<Control*>(&DateiListBox), static_cast<Control*>(&PlayListBox)})
        setTextColor(*c, clWhite);
    ColourPlaylist();
    LsTrackBar.setFocus();
    SuchEdit.setFocus();
}

void TMPlayForm::Schrift1ItemClick() {
    FontDialog.font = font();
    if (!FontDialog.execute(*svc_.dialogs)) return;
    setFont(FontDialog.font);  // controls that follow the window's font change with it
}

void TMPlayForm::Schrift2ItemClick() {
    FontDialog.font = SuchEdit.font();
    if (!FontDialog.execute(*svc_.dialogs)) return;
    shareTextBoxFont(*this, FontDialog.font);
}

void TMPlayForm::Farbe1ItemClick() {
    ColorDialog.color = color();
    if (!ColorDialog.execute(*svc_.dialogs)) return;
    setColor(ColorDialog.color);
}

void TMPlayForm::Farbe2ItemClick() {
    ColorDialog.color = SuchEdit.color();
    if (!ColorDialog.execute(*svc_.dialogs)) return;
    SuchEdit.setColor(ColorDialog.color);
    DateiListBox.setColor(ColorDialog.color);
    ColourPlaylist();
}

void TMPlayForm::ColourPlaylist() {
    const int lines = PlayListBox.count();
    if (lines == 0) {
        PlayListBox.setColor(clRed);
    } else if (lines == 1) {
        PlayListBox.setColor(clYellow);
        setTextColor(PlayListBox, clBlack);
    } else if (lines <= 3) {
        PlayListBox.setColor(clLime);
        setTextColor(PlayListBox, clBlack);
    } else {
        PlayListBox.setColor(DateiListBox.color());
        setTextColor(PlayListBox, DateiListBox.font().color);
    }
}

}  // namespace qb::tonello
