// The help window with its eleven pages and the info window, as the main
// window calls them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "platform/core/datetime.h"
#include "platform/settings/settings_key.h"
#include "shared/forms/help_pages.h"
#include "tonello/player/tests/tonello_harness.h"

namespace qb::tonello::testing {
namespace {

// The shown page: the only visible one, whose heading is in TopLabel.
std::string shownPage(THelpForm& h) {
    // Joins the names of all visible pages with "+", so two pages showing at once yields "A+B" and
    // fails any comparison with a single page name; it also checks that TopLabel carries the
    // heading kHelpPages lists at HelpPageIndex.
    std::string shown;
    for (const auto& page : h.Pages)
        if (page->visible()) shown += (shown.empty() ? "" : "+") + page->name();
    EXPECT_EQ(h.TopLabel.caption(), kHelpPages[static_cast<std::size_t>(h.HelpPageIndex)].heading);
    return shown;
}

// F1 with the title list focused opens "Titelauswahl"; Weiter then steps forward, and from
// "Player" three more steps wrap to the first page.
TEST(TonelloHelp, F1OpensThePageOfTheFocusedControlAndTheButtonsWrapAround) {
    Machine m;
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    TMPlayForm& f = t.form();
    THelpForm& h = *t.program.HelpForm;
    EXPECT_FALSE(h.visible());

    ASSERT_TRUE(f.DateiListBox.setFocus());
    EXPECT_TRUE(f.keyDown(key::F1, 0));
    EXPECT_TRUE(h.visible());
    EXPECT_EQ(h.TopLabel.caption(), "Titelauswahl");
    EXPECT_EQ(shownPage(h), "RichEdit11000");

    h.WeiterBitBtn.click();
    EXPECT_EQ(h.TopLabel.caption(), "Player");
    EXPECT_EQ(shownPage(h), "RichEdit12000");
    for (int i = 0; i < 3; ++i) h.WeiterBitBtn.click();
    EXPECT_EQ(h.TopLabel.caption(), "\u00DCber Brenviks mp3-Player...");  // after the last page, the first
    // Zurück from the first page wraps the other way to the last one, "Dateiablage", whose context
    // 30000 becomes HelpContextWanted.
    h.ZurueckBitBtn.click();
    EXPECT_EQ(h.TopLabel.caption(), "Dateiablage");
    EXPECT_EQ(h.HelpContextWanted, 30000);

    // OK hides; activating it again keeps the last page.
    h.OKBitBtn.click();
    EXPECT_FALSE(h.visible());
    // show() plus FormActivate() stand for reopening the window; the page chosen before OK must
    // survive that activation.
    h.show();
    h.FormActivate();
    EXPECT_EQ(shownPage(h), "RichEdit30000");
}

// Each caller is checked by the heading it brings up, with unknown contexts falling back to the
// first page.
TEST(TonelloHelp, EveryCallerShowsItsContextAndUnknownContextsTheFirstPage) {
    Machine m;
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    TMPlayForm& f = t.form();
    THelpForm& h = *t.program.HelpForm;
    struct Case {
        const char* name;
        std::function<void()> act;
        const char* heading;
    };
    const Case cases[] = {
        {"Inhalt", [&] { f.HelpInhaltItem.click(); }, "\u00DCber Brenviks mp3-Player..."},
        {"title list popup", [&] { f.HelpPuItem.click(); }, "Titelauswahl"},
        {"playlist popup", [&] { f.HelpPlayPuItem.click(); }, "Player"},
        {"tool button", [&] { f.InhaltToolButton.click(); }, "\u00DCber Brenviks mp3-Player..."},
        {"F1 in the playlist",
         [&] {
             f.PlayListBox.setFocus();
             f.keyDown(key::F1, 0);
         },
         "Player"},
        {"F1 without focus",
         [&] {
             // With no active control, F1 has no control context to use and must land on the first
             // page.
             f.setActiveControl(nullptr);
             f.keyDown(key::F1, 0);
         },
         "\u00DCber Brenviks mp3-Player..."},
        {"context 7000", [&] { h.showContext(7000); }, "\u00DCber Brenviks mp3-Player..."},
        {"context 20000", [&] { h.showContext(20000); }, "Vorh\u00F6ren"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case first moves the window to context 5000, so the heading a case expects cannot
        // simply be left over from the previous case.
        h.showContext(5000);  // start elsewhere
        c.act();
        EXPECT_TRUE(h.visible());
        EXPECT_EQ(h.TopLabel.caption(), c.heading);
        // Called only for the EXPECT inside shownPage that ties TopLabel to HelpPageIndex; the
        // page names it returns are not checked here.
        shownPage(h);
    }
}

TEST(TonelloHelp, EveryPageHoldsItsOwnGermanTextWithSubHeadings) {
    THelpForm h;
    ASSERT_EQ(h.Pages.size(), 11u);
    // Each page must match kHelpPages in name and context, hold more than 300 characters, be
    // editable, and have its "## " markers turned into at least two coloured sub-heading lines.
    for (std::size_t i = 0; i < h.Pages.size(); ++i) {
        SCOPED_TRACE(kHelpPages[i].component);
        const RichEdit& page = *h.Pages[i];
        EXPECT_EQ(page.name(), kHelpPages[i].component);
        EXPECT_EQ(page.helpContext(), kHelpPages[i].context);
        EXPECT_GT(page.text().size(), 300u);
        EXPECT_FALSE(page.readOnly());
        EXPECT_EQ(page.text().find("## "), std::string::npos);  // the markers are gone
        int headings = 0;
        for (int l = 0; l < page.lineCount(); ++l) headings += page.lineColor(l) != clNone;
        EXPECT_GE(headings, 2);
        // Comparing only with earlier pages (j < i) still checks every pair once, so no two pages
        // share a text.
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(page.text(), h.Pages[j]->text());
    }
    // The folder layout and the file names are on "Dateiablage".
    const std::string layout = h.Pages[10]->text();
    EXPECT_NE(layout.find("Musik/Rock/_Charts"), std::string::npos);
    EXPECT_NE(layout.find("(Titelnummer_)Interpret_-_Titel.mp3"), std::string::npos);
    EXPECT_NE(layout.find("30 Zeichen"), std::string::npos);
    // The help window fills itself as it grows.
    h.setClientSize(800, 600);
    EXPECT_EQ(h.Pages[3]->width(), 784);
    EXPECT_EQ(h.OKBitBtn.left() + h.OKBitBtn.width(), 792);
    EXPECT_LT(h.Pages[3]->top() + h.Pages[3]->height(), h.OKBitBtn.top());
}

TEST(TonelloInfo, TheInfoWindowShowsTheLibrarySizeTheLastStartAndTitle) {
    // The stored start is a day count with a fraction: 0.75 of a day gives the 18:00:00 expected
    // after the dialog opens.
    Machine m;
    ASSERT_TRUE(
        m.settings.writeValues(kSettingsKey, {{"Anzahl", RegValue::ofDword(4711)},
                                              {"Lied", RegValue::ofString("Nena - 99 Luftballons")},
                                              {"Start", RegValue::ofBinary(SettingsKey::dateTimeBytes(46000.75))}}));
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    TAboutBox& about = *t.program.AboutBox;
    // Right after start the label still shows the placeholder, not the stored value; it is filled
    // only when the dialog is called.
    EXPECT_EQ(about.StartLabel.caption(), "01.01.2000 00:00:00");

    // The modal answer clicks OK, so the dialog is shown modally exactly once, with this box, and
    // is hidden again afterwards.
    t.dialogs.answerModal([](Form& shown) { static_cast<TAboutBox&>(shown).OKBitBtn.click(); });
    t.form().HelpAboutItem.click();
    ASSERT_EQ(t.dialogs.count(DialogKind::Modal), 1);
    EXPECT_EQ(t.dialogs.last(DialogKind::Modal)->form, &about);
    EXPECT_EQ(about.AnzahlLabel.caption(), "Gesamt 4711 Titel");
    EXPECT_EQ(about.StartLabel.caption(), formatDateTime(46000.75));
    EXPECT_EQ(about.StartLabel.caption(), "09.12.2025 18:00:00");
    EXPECT_EQ(about.LiedLabel.caption(), "Nena - 99 Luftballons");
    EXPECT_FALSE(about.visible());

    // The link opens the documentation that the build lays beside the programs.
    about.WwwLabel.click();
    // Exactly one program start, xdg-open, with a single argument that names an existing file.
    ASSERT_EQ(t.recorded.starts.size(), 1u);
    EXPECT_EQ(t.recorded.starts[0].program, "xdg-open");
    ASSERT_EQ(t.recorded.starts[0].args.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_regular_file(t.recorded.starts[0].args[0])) << t.recorded.starts[0].args[0];
    EXPECT_EQ(t.dialogs.count(DialogKind::Message), 0);
}

TEST(TonelloInfo, TheProgramIconIsAPictureThatFillsItsBounds) {
    TAboutBox about;
    const Bitmap& b = about.ProgramIcon.bitmap();
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b.width(), about.ProgramIcon.width());
    EXPECT_EQ(b.height(), about.ProgramIcon.height());
    // A picture, not a plain square: several colours, a good part of them not the background.
    std::set<std::uint32_t> colours(b.pixels().begin(), b.pixels().end());
    EXPECT_GE(colours.size(), 3u);
    const auto background =
        static_cast<std::ptrdiff_t>(std::count(b.pixels().begin(), b.pixels().end(), b.pixels().front()));
    EXPECT_LT(background, static_cast<std::ptrdiff_t>(b.pixels().size()) / 2);
}

TEST(TonelloInfo, AMissingDocumentationFileGivesAMessageInsteadOfAnOpen) {
    Machine m;
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    TAboutBox& about = *t.program.AboutBox;
    const std::string missing = (std::filesystem::temp_directory_path() / "qb-keine-doku/README.md").string();
    for (const std::string& file : {missing, std::string()}) {
        SCOPED_TRACE(file);
        // Counting messages before each click ensures that every click adds exactly one message,
        // while no program is started in either case.
        const int before = t.dialogs.count(DialogKind::Message);
        about.DocumentationFile = file;
        about.WwwLabel.click();
        EXPECT_TRUE(t.recorded.starts.empty());
        ASSERT_EQ(t.dialogs.count(DialogKind::Message), before + 1);
        const DialogCall* shown = t.dialogs.last(DialogKind::Message);
        EXPECT_EQ(shown->text.rfind("Die Dokumentation wurde nicht gefunden", 0), 0u) << shown->text;
        EXPECT_NE(shown->text.find(file), std::string::npos);
    }
}

}  // namespace
}  // namespace qb::tonello::testing
