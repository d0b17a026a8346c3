// The display commands of "&Optionen": font size steps, light and dark
// colours with the playlist's own colours, and the font and colour dialogs.
#include <gtest/gtest.h>

#include <string>

#include "tonello/player/tests/tonello_harness.h"

namespace qb::tonello::testing {
namespace {

void setTextBoxSize(TMPlayForm& f, int size) {
    Font font = f.SuchEdit.font();
    font.size = size;
    f.SuchEdit.setFont(font);
}

void expectSharedFont(TMPlayForm& f, int size) {
    EXPECT_EQ(f.SuchEdit.font().size, size);
    EXPECT_TRUE(f.SuchEdit.font().bold);
    EXPECT_EQ(f.SuchEdit.height(), size + 12);
    for (const ListBox* l : {&f.DateiListBox, &f.PlayListBox, &f.GenreListBox})
        EXPECT_EQ(l->font(), f.SuchEdit.font()) << l->name();
}

TEST(TonelloDisplay, FontKeysStepByTwoPointsAndNeverBelowEight) {
    Machine m;
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    TMPlayForm& f = t.form();
    // Designed: the search field and the lists share one 10-point font.
    EXPECT_EQ(f.SuchEdit.font(), f.DateiListBox.font());
    EXPECT_EQ(f.SuchEdit.font().size, 10);

    f.keyDown(key::F9, ssCtrl);
    expectSharedFont(f, 8);
    f.keyDown(key::F9, ssCtrl);
    expectSharedFont(f, 8);

    for (int i = 0; i < 3; ++i) f.keyDown(key::F10, ssCtrl);
    expectSharedFont(f, 14);
    EXPECT_EQ(f.SuchEdit.height(), 26);

    // An odd size from the font dialog: 9 steps to 8, not below, and 8 stays.
    setTextBoxSize(f, 9);
    f.SchriftkleinerItem.click();
    expectSharedFont(f, 8);
    f.SchriftkleinerItem.click();
    expectSharedFont(f, 8);
    // A size below 8 chosen in the font dialog is kept, not made larger.
    setTextBoxSize(f, 7);
    f.keyDown(key::F9, ssCtrl);
    expectSharedFont(f, 7);
    // The tool button repeats the menu item.
    f.GroesserToolButton.click();
    expectSharedFont(f, 9);
}

TEST(TonelloDisplay, LightAndDarkKeepThePlaylistColoursOfItsLength) {
    struct Case {
        int lines;
        bool dark;
        Color background, text;
    };
    const Case cases[] = {
        {0, true, clRed, clBlack},    {0, false, clRed, clBlack},  // red, text unchanged
        {1, true, clYellow, clBlack}, {3, true, clLime, clBlack},   {2, false, clLime, clBlack},
        {4, true, clBlack, clWhite},  {6, false, clWhite, clBlack},  // the title list's colours
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + (c.dark ? " lines, dark" : " lines, light"));
        Machine m;
        Tonello t(m);
        ASSERT_TRUE(t.program.start());
        TMPlayForm& f = t.form();
        for (int i = 0; i < c.lines; ++i) f.PlayListBox.items().add("Titel " + std::to_string(i));
        (c.dark ? f.FarbedunkelItem : f.FarbehellItem).click();

        const Color box = c.dark ? clBlack : clWhite;
        const Color ink = c.dark ? clWhite : clBlack;
        EXPECT_EQ(f.color(), c.dark ? clAppWorkSpace : clBtnFace);
        EXPECT_EQ(f.font().color, ink);
        for (const Control* b : {static_cast<Control*>(&f.SuchEdit), static_cast<Control*>(&f.GenreListBox),
                                 static_cast<Control*>(&f.DateiListBox)}) {
            EXPECT_EQ(b->color(), box) << b->name();
            EXPECT_EQ(b->font().color, ink) << b->name();
        }
        EXPECT_EQ(f.PlayListBox.color(), c.background);
        // An empty list keeps the text colour the command gave it.
        EXPECT_EQ(f.PlayListBox.font().color, c.lines == 0 ? ink : c.text);
        EXPECT_EQ(f.activeControl(), &f.SuchEdit);
    }
}

TEST(TonelloDisplay, FontAndColourDialogsApplyOnOkAndCancelChangesNothing) {
    Machine m;
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    TMPlayForm& f = t.form();
    const Font before = f.SuchEdit.font();
    const Color windowBefore = f.color();

    // Cancelled dialogs.
    for (MenuItem* item : {&f.Schrift1Item, &f.Schrift2Item, &f.Farbe1Item, &f.Farbe2Item}) item->click();
    EXPECT_EQ(t.dialogs.count(DialogKind::FontChoice), 2);
    EXPECT_EQ(t.dialogs.count(DialogKind::ColorChoice), 2);
    EXPECT_EQ(f.SuchEdit.font(), before);
    EXPECT_EQ(f.color(), windowBefore);
    EXPECT_EQ(f.SuchEdit.height(), 24);

    // "Schrift TextBoxen": preset with the search field's font; the four boxes take the choice.
    Font big = Font::fromPixels("DejaVu Sans", 24, false);
    t.dialogs.answerFont(big);
    f.Schrift2Item.click();
    EXPECT_EQ(t.dialogs.last(DialogKind::FontChoice)->font, before);
    EXPECT_EQ(f.SuchEdit.font(), big);
    EXPECT_EQ(f.SuchEdit.height(), big.size + 12);
    EXPECT_EQ(f.PlayListBox.font(), big);

    // "Schrift Allgemein": the window's font; controls that follow it change, the boxes do not.
    const Font general = Font::fromPixels("DejaVu Serif", 16, true);
    t.dialogs.answerFont(general);
    f.Schrift1Item.click();
    EXPECT_EQ(f.font(), general);
    EXPECT_EQ(f.SuchButton.font(), general);
    EXPECT_EQ(f.SuchEdit.font(), big);

    // "Farbe Hintergrund" and "Farbe Textboxen".
    t.dialogs.answerColor(rgb(10, 20, 30));
    f.Farbe1Item.click();
    EXPECT_EQ(t.dialogs.last(DialogKind::ColorChoice)->color, windowBefore);
    EXPECT_EQ(f.color(), rgb(10, 20, 30));
    for (int i = 0; i < 5; ++i) f.PlayListBox.items().add("Titel");
    t.dialogs.answerColor(rgb(0, 0, 90));
    f.Farbe2Item.click();
    EXPECT_EQ(f.SuchEdit.color(), rgb(0, 0, 90));
    EXPECT_EQ(f.DateiListBox.color(), rgb(0, 0, 90));
    EXPECT_EQ(f.PlayListBox.color(), rgb(0, 0, 90));  // five lines: the title list's colour
    EXPECT_NE(f.GenreListBox.color(), rgb(0, 0, 90));
}

}  // namespace
}  // namespace qb::tonello::testing
