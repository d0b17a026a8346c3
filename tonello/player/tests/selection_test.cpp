// The title selection: pages, page list, genre and overview pages, letter
// buttons, charts, the name swap, the search and the hand-over to the preview.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/controls/control.h"
#include "shared/protocol/commands.h"
#include "tonello/library/title_item.h"
#include "tonello/player/tests/selection_fixture.h"

namespace qb::tonello::testing {
namespace {

namespace fs = std::filesystem;

// Counts how often the title list is shown and how often its items change.
// Listens to the list's form from its making to its end, so a watch made
// after the program never outlives its place as the form's listener.
struct ListWatch : ViewListener {
    explicit ListWatch(Control& watched) : list(watched) { list.form()->setViewListener(this); }
    ~ListWatch() override { list.form()->setViewListener(nullptr); }
    ListWatch(const ListWatch&) = delete;
    ListWatch& operator=(const ListWatch&) = delete;
    Control& list;
    int shown = 0, itemChanges = 0;
    void controlChanged(Control& c, unsigned changes) override {
        if (&c != &list) return;
        if ((changes & change::Visible) && c.visible()) ++shown;
        if (changes & change::Items) ++itemChanges;
    }
    void controlRemoved(Control&) override {}
    void menuChanged(MenuItem&) override {}
    void menuRemoved(MenuItem&) override {}
    void request(Control&, ViewRequest) override {}
    void popup(PopupMenu&, Control*, int, int) override {}
};

void threeLists(Machine& m) {
    writeList(m, "Oldies", {{"Elvis", "Hound Dog"}});
    writeList(m, "Pop", {{"Nena", "99 Luftballons"}, {"ABBA", "Waterloo"}});
    writeList(m, "Rock", {{"Queen", "Innuendo"}});
}

TEST(TonelloSelection, ThreeListFilesGivePagesAndTheyWrapAround) {
    Machine m;
    threeLists(m);
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    TMPlayForm& f = t.form();

    EXPECT_EQ(f.LastPage, 2);
    EXPECT_EQ(f.GenreListBox.items().strings(),
              (std::vector<std::string>{"Oldies", "Pop", "Rock", "Download", "Titelliste", "Interpretenliste"}));
    // Page 1 at start.
    EXPECT_EQ(f.CurrentPage, 1);
    EXPECT_EQ(f.AuswahlGroupBox.caption(), "Titelauswahl Pop");
    EXPECT_EQ(shownTitles(f), (std::vector<std::string>{"ABBA - Waterloo / Pop", "Nena - 99 Luftballons / Pop"}));
    EXPECT_EQ(f.DateiListBox.itemIndex(), 0);

    struct Step {
        MenuItem* item;
        int page;
        const char* caption;
    };
    const Step steps[] = {{&f.NachSeiteItem, 2, "Titelauswahl Rock"},
                          {&f.NachSeiteItem, 3, "Download"},
                          {&f.NachSeiteItem, 0, "Titelauswahl Oldies"},
                          {&f.VorSeiteItem, 3, "Download"},
                          {&f.VorSeiteItem, 2, "Titelauswahl Rock"}};
    for (const Step& s : steps) {
        s.item->click();
        EXPECT_EQ(f.CurrentPage, s.page);
        EXPECT_EQ(f.AuswahlGroupBox.caption(), s.caption);
    }
    // The tool buttons choose the same items.
    f.NachToolButton.click();
    EXPECT_EQ(f.CurrentPage, 3);

    // "Titelliste" (4) and "Interpretenliste" (5) through the page list.
    f.GenreButton.click();
    EXPECT_TRUE(f.GenreListBox.visible());
    f.GenreListBox.selectItem(4);
    f.GenreListBox.dblClick();
    EXPECT_EQ(f.AuswahlGroupBox.caption(), "Titelliste");
    EXPECT_FALSE(f.GenreListBox.visible());
    EXPECT_EQ(shownTitles(f), (std::vector<std::string>{"99 Luftballons - Nena / Pop", "Hound Dog - Elvis / Pop",
                                                        "Innuendo - Queen / Pop", "Waterloo - ABBA / Pop"}));
    // Each overview item carries its own page.
    const auto a = titleItemAddress(f.DateiListBox.items()[2]);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->page, 2);
    EXPECT_EQ(a->record, 0u);
    f.GenreListBox.selectItem(5);
    f.GenreListBox.dblClick();
    EXPECT_EQ(f.AuswahlGroupBox.caption(), "Interpretenliste");
    EXPECT_EQ(shownTitles(f).front(), "ABBA - Waterloo / Pop");
}

// The overview pages let events run while they read the lists. A page change
// among them wins: list, caption and CurrentPage agree afterwards; an event
// that changes no page lets the overview finish.
TEST(TonelloSelection, APageChangeDuringAnOverviewFillWins) {
    struct Case {
        const char* event;
        int page;
        const char* caption;
    };
    const Case cases[] = {
        {"NachSeite", 0, "Titelauswahl Oldies"}, {"VorSeite", 3, "Download"}, {"Buchstabe", 4, "Titelliste"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        Machine m;
        threeLists(m);
        Tonello t(m);
        ASSERT_TRUE(t.program.start());
        TMPlayForm& f = t.form();
        const std::string event = c.event;
        m.loop.post([&f, event] {
            if (event == "NachSeite") f.NachSeiteItem.click();
            else if (event == "VorSeite") f.VorSeiteItem.click();
            else f.LetterButtons[9]->click();  // "I"
        });
        f.GenreListBox.selectItem(4);  // "Titelliste"
        f.GenreListBox.dblClick();
        EXPECT_EQ(f.CurrentPage, c.page);
        EXPECT_EQ(f.AuswahlGroupBox.caption(), c.caption);
        const std::vector<std::string> shown = shownTitles(f);
        // The same as the page shown afresh.
        f.ShowPage();
        EXPECT_EQ(f.AuswahlGroupBox.caption(), c.caption);
        EXPECT_EQ(shownTitles(f), shown);
        EXPECT_TRUE(f.DateiListBox.visible());
    }
}

TEST(TonelloSelection, WithOneListFileThePageAtStartIsDownload) {
    Machine m;
    writeList(m, "Pop", {{"Nena", "99 Luftballons"}});
    fs::create_directories(m.home + "/Downloads/neu/.versteckt");
    for (const char* f :
         {"/Downloads/a.MP3", "/Downloads/neu/b.wav", "/Downloads/neu/c.ogg", "/Downloads/neu/.versteckt/d.mp3"})
        std::ofstream(m.home + f) << "x";
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    TMPlayForm& f = t.form();
    EXPECT_EQ(f.CurrentPage, 1);
    EXPECT_EQ(f.AuswahlGroupBox.caption(), "Download");
    EXPECT_EQ(f.DateiListBox.items().strings(), (std::vector<std::string>{"DL    " + m.home + "/Downloads/a.MP3",
                                                                          "DL    " + m.home + "/Downloads/neu/b.wav"}));
}

// Issue 9: entry k of the page list is page k, also where the short names
// sort otherwise than the file names ("Rock-Pop" before "Rock" as files).
TEST(TonelloSelection, PageListEntryKOpensPageK) {
    Machine m;
    writeList(m, "Rock", {{"Queen", "Innuendo"}});
    writeList(m, "Rock-Pop", {{"Toto", "Africa"}});
    writeList(m, "Rock & Roll", {{"Elvis", "Hound Dog"}});
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    TMPlayForm& f = t.form();
    ASSERT_EQ(f.LastPage, 2);
    for (int k = 0; k <= f.LastPage; ++k) {
        EXPECT_EQ("Dateiliste" + f.GenreListBox.items()[k] + ".dat", f.PageTable[static_cast<std::size_t>(k)]);
        f.GenreListBox.selectItem(k);
        f.GenreListBox.dblClick();
        EXPECT_EQ(f.CurrentPage, k);
        EXPECT_EQ(f.AuswahlGroupBox.caption(), "Titelauswahl " + f.GenreListBox.items()[k]);
    }
    const int rock = f.GenreListBox.items().indexOf("Rock");
    f.GenreListBox.selectItem(rock);
    f.GenreListBox.dblClick();
    EXPECT_EQ(shownTitles(f), std::vector<std::string>{"Queen - Innuendo / Pop"});
}

TEST(TonelloSelection, GenrePagePrefixesChartsAndSwap) {
    Machine m;
    const double now = m.loop.now();  // 20:00
    writeList(m, "1_Schlager", {});
    writeList(m, "2_Party",
              {{"Zeta", "Zwanzig", "Party", "", now - 20.0 / 24},          // 00:00 today
               {"Alpha", "Zweiundzwanzig", "Party", "", now - 22.0 / 24},  // too long ago
               {"Mitte", "Top", "Charts", "/music/2_Party/_Charts/Mitte - Top.mp3", now - 0.5 / 24}});
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    TMPlayForm& f = t.form();
    EXPECT_EQ(f.AuswahlGroupBox.caption(), "Titelauswahl Party");
    // Sorted by the display text; the prefixes went in afterwards.
    const auto items = f.DateiListBox.items().strings();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].substr(0, 12), "      Alpha ");
    EXPECT_EQ(items[1].substr(0, 12), "19:30 Mitte ");
    EXPECT_EQ(items[2].substr(0, 12), "00:00 Zeta -");
    EXPECT_EQ(f.PlayedTimeText(now - 20.0 / 24), "00:00 ");
    EXPECT_EQ(f.PlayedTimeText(now - 22.0 / 24), "      ");
    EXPECT_EQ(f.PlayedTimeText(0), "      ");

    f.ChartsCheckBox.click();
    EXPECT_EQ(shownTitles(f), std::vector<std::string>{"Mitte - Top / Charts"});
    f.ChartsCheckBox.click();
    f.TitIntCheckBox.click();
    EXPECT_TRUE(f.SwapNames);
    EXPECT_EQ(shownTitles(f), (std::vector<std::string>{"Top - Mitte / Charts", "Zwanzig - Zeta / Party",
                                                        "Zweiundzwanzig - Alpha / Party"}));
    // "Titelliste" puts the title first whatever the box says, and
    // "Interpretenliste" the artist.
    f.TitIntCheckBox.click();
    f.GenreListBox.selectItem(f.LastPage + 2);
    f.GenreListBox.dblClick();
    EXPECT_EQ(shownTitles(f).front(), "Top - Mitte / Charts");
    f.GenreListBox.selectItem(f.LastPage + 3);
    f.GenreListBox.dblClick();
    EXPECT_EQ(shownTitles(f).front(), "Alpha - Zweiundzwanzig / Party");

    // The path of a clicked title goes to the status bar.
    f.DateiListBox.selectItem(1);
    EXPECT_EQ(f.StatusBar1.panelText(0), "/music/2_Party/_Charts/Mitte - Top.mp3");
    // A right click selects the title under the mouse before the popup opens.
    f.DateiListBox.mouseDown(MouseButton::Right, ShiftState{}, 4, 2 * f.DateiListBox.itemHeight() + 1);
    EXPECT_EQ(f.DateiListBox.itemIndex(), 2);
}

TEST(TonelloSelection, LetterButtonsJumpAndStopAtTheThirdLast) {
    Machine m;
    writeList(m, "A", {});
    writeList(m, "B",
              {{"Abba", "x"},
               {"Beatles", "x"},
               {"Cher", "x"},
               {"Dido", "x"},
               {"Eagles", "x"},
               {"Falco", "x"},
               {"Ärzte", "x"},
               {"Øystein", "x"}});
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    TMPlayForm& f = t.form();
    // Sorted: Abba Beatles Cher Dido Eagles Falco Ärzte Øystein
    ASSERT_EQ(shownTitles(f)[6], "Ärzte - x / Pop");
    auto letter = [&](char c) {
        f.LetterButtons[c == '0' ? 0 : static_cast<std::size_t>(c - 'A' + 1)]->click();
        return f.DateiListBox.itemIndex();
    };
    EXPECT_EQ(letter('C'), 2);
    EXPECT_EQ(f.DateiListBox.topIndex(), 2);
    EXPECT_TRUE(f.DateiListBox.focused() || !f.DateiListBox.showing());
    EXPECT_EQ(letter('0'), 0);
    EXPECT_EQ(letter('F'), 5);
    // Accented letters count as "0": M passes them and stops at the third-last.
    EXPECT_EQ(letter('M'), 5);
    EXPECT_EQ(letter('Z'), 5);
}

TEST(TonelloSelection, LetterButtonOnAnAccentedFirstItemStaysThere) {
    Machine m;
    writeList(m, "A", {});
    writeList(m, "B", {{"Ärzte", "x"}, {"Ölsen", "x"}, {"Zappa", "x"}, {"Zeta", "x"}});
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    t.form().LetterButtons[13]->click();  // M
    EXPECT_EQ(t.form().DateiListBox.itemIndex(), 0);
}

struct SearchCase {
    const char* text;
    int page;           // page of the find, -1 for none
    const char* shown;  // the found title
};

TEST(TonelloSelection, SearchFindsFoldedWordsOverEveryPage) {
    Machine m;
    writeList(m, "A", {{"Sun", "Rise"}, {"a.b.c", "Eins"}});
    writeList(m, "B", {{"Moon", "Light"}, {"Sun", "And Moon"}});
    writeList(m, "C", {{"ABC", "Zwei"}});
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    TMPlayForm& f = t.form();
    ListWatch watch(f.DateiListBox);

    // Two letters do nothing at all.
    f.SuchEdit.setText("ab");
    f.SuchButton.click();
    EXPECT_EQ(watch.itemChanges, 0);
    EXPECT_FALSE(f.NichtgefundenLabel.visible());

    // From page 1 ("B"), selection on item 0: sun+moon needs both words.
    f.SuchEdit.setText("sun+moon");
    f.SuchButton.click();
    EXPECT_EQ(f.CurrentPage, 1);
    EXPECT_EQ(shownTitles(f)[static_cast<std::size_t>(f.DateiListBox.itemIndex())], "Sun - And Moon / Pop");

    // "abc" finds "ABC" on page 2 and then "a.b.c" on page 0 (wrapping).
    f.SuchEdit.setText("abc");
    watch.shown = 0;
    f.SuchButton.click();
    EXPECT_EQ(f.CurrentPage, 2);
    EXPECT_EQ(shownTitles(f)[static_cast<std::size_t>(f.DateiListBox.itemIndex())], "ABC - Zwei / Pop");
    EXPECT_EQ(watch.shown, 1);  // only the page of the find was shown
    char32_t enter = U'\r';
    f.SuchEdit.onKeyPress(enter);  // Enter searches on and is swallowed
    EXPECT_EQ(enter, 0u);
    EXPECT_EQ(f.CurrentPage, 0);
    EXPECT_EQ(shownTitles(f)[static_cast<std::size_t>(f.DateiListBox.itemIndex())], "a.b.c - Eins / Pop");
    EXPECT_EQ(f.DateiListBox.topIndex(), f.DateiListBox.itemIndex());
}

TEST(TonelloSelection, SearchMissReturnsToItsPageAndPlace) {
    Machine m;
    std::vector<Title> many;
    for (int i = 0; i < 40; ++i) many.push_back({"Artist " + std::to_string(100 + i), "Song"});
    writeList(m, "A", {{"Sun", "Rise"}});
    writeList(m, "B", many);
    writeList(m, "C", {{"ABC", "Zwei"}});
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    TMPlayForm& f = t.form();
    f.DateiListBox.setTopIndex(12);
    ListWatch watch(f.DateiListBox);

    f.SuchEdit.setText("Nirgendwo");
    f.SuchButton.click();
    EXPECT_EQ(f.CurrentPage, 1);
    EXPECT_EQ(f.DateiListBox.count(), 40);
    EXPECT_EQ(f.DateiListBox.topIndex(), 12);
    EXPECT_TRUE(f.NichtgefundenLabel.visible());
    EXPECT_EQ(f.NichtgefundenLabel.caption(), "Nichts gefunden");
    // The pages passed were never put into the list: only the return shows.
    EXPECT_EQ(watch.shown, 1);

    // A ticked "Charts" box is unticked first, which refills the page.
    f.ChartsCheckBox.setChecked(true);
    EXPECT_EQ(f.DateiListBox.count(), 0);
    watch.shown = 0;
    f.SuchButton.click();
    EXPECT_FALSE(f.ChartsCheckBox.checked());
    EXPECT_EQ(f.DateiListBox.count(), 40);
    EXPECT_EQ(watch.shown, 2);
    EXPECT_TRUE(f.NichtgefundenLabel.visible());
    // The label stays until the next refill.
    f.NachSeiteItem.click();
    EXPECT_FALSE(f.NichtgefundenLabel.visible());
}

}  // namespace
}  // namespace qb::tonello::testing
