/*
 * Drives the main form through the harness the way a user would. It covers start-up defaults,
 * window positions kept in the settings, loading WAV and placeholder .mp0 files, stepping through
 * a folder, swapping and clearing fields, refused save names, help pages, and files named on the
 * command line. After most steps, expectMenu compares the enabled state of the menu items and of
 * the toolbar buttons tied to them. Files are made in the harness's home folder, and processes are
 * only recorded.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/settings/settings_key.h"
#include "tagsmith/genres.h"
#include "tagsmith/tagsmith_settings.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/testing/temp_home.h"
#include "tagsmith/tests/tagsmith_harness.h"

namespace qb::tagsmith {
namespace {

using namespace testing;

// The enabled states of six menu items, in the order menuOf reads them.
struct MenuState {
    bool save, saveAs, wave, zurueck, vor, tausch;
};

MenuState menuOf(TMp3Form& f) {
    return {f.FileSaveItem.enabled(), f.FileSaveAsItem.enabled(), f.WaveItem.enabled(),
            f.ZurueckItem.enabled(),  f.VorItem.enabled(),        f.TauschItem.enabled()};
}

// Besides the six items, the save button and the save tool button must follow save, and the swap
// tool button must follow tausch.
void expectMenu(TMp3Form& f, MenuState m, const char* what) {
    const MenuState s = menuOf(f);
    EXPECT_EQ(s.save, m.save) << what;
    EXPECT_EQ(s.saveAs, m.saveAs) << what;
    EXPECT_EQ(s.wave, m.wave) << what;
    EXPECT_EQ(s.zurueck, m.zurueck) << what;
    EXPECT_EQ(s.vor, m.vor) << what;
    EXPECT_EQ(s.tausch, m.tausch) << what;
    EXPECT_EQ(f.SaveBitBtn.enabled(), m.save) << what;
    EXPECT_EQ(f.SaveToolButton.enabled(), m.save) << what;
    EXPECT_EQ(f.TauschToolButton.enabled(), m.tausch) << what;
}

TEST(Tagsmith, StartsWithFoldersAndDefaults) {
    Tagsmith t;
    TMp3Form& f = t.form();
    EXPECT_EQ(f.caption(), "Tagsmith");
    // The standard folder is Neu inside the music folder, and the work folder lies under local app
    // data; both are created at start.
    EXPECT_EQ(f.standardFolder, t.music + "/Neu/");
    EXPECT_EQ(f.workFolder, t.home + "/data/Quillbrook/Orvelia/");
    EXPECT_TRUE(std::filesystem::is_directory(f.standardFolder));
    EXPECT_TRUE(std::filesystem::is_directory(f.workFolder));
    EXPECT_EQ(f.OrdnerxLabel.caption(), f.standardFolder);
    // 130 genres are listed, and the first one is selected.
    EXPECT_EQ(f.GenreComboBox.items().count(), 130);
    EXPECT_EQ(f.GenreComboBox.itemIndex(), 0);
    EXPECT_EQ(f.DateinameEdit.text(), "*.mp3");
    EXPECT_EQ(f.BitrateComboBox.text(), "192");
    EXPECT_EQ(f.BitratexLabel.caption(), "---");
    EXPECT_EQ(f.left(), 10);
    EXPECT_EQ(f.top(), 10);
    EXPECT_TRUE(f.visible());
    // With nothing loaded, all six menu items are disabled.
    expectMenu(f, {false, false, false, false, false, false}, "start");
    EXPECT_FALSE(f.TitelnrRCheckBox.enabled());
}

TEST(Tagsmith, WindowPositionsStoredAtClose) {
    {
        // The first instance lives in its own block, so it is gone before the settings are read.
        Tagsmith t;
        t.form().setBounds(123, 77, t.form().width(), t.form().height());
        t.program.TextForm->setBounds(5, 6, 300, 200);
        // Closing writes the positions of the main window and the text window.
        EXPECT_TRUE(t.form().close());
    }
    SettingsKey key(*std::make_unique<RegFileStore>(), kSettingsKey);
    int v = 0;
    // The wave window was never moved, so its entries hold 30 and 30.
    const std::pair<const char*, int> want[] = {{"EditTop", 77},     {"EditLeft", 123},       {"EditTextTop", 6},
                                                {"EditTextLeft", 5}, {"EditTextHeight", 200}, {"EditTextWidth", 300},
                                                {"EditWavTop", 30},  {"EditWavLeft", 30}};
    for (const auto& [name, value] : want) {
        ASSERT_TRUE(key.readInteger(name, v)) << name;
        EXPECT_EQ(v, value) << name;
    }
    // A second harness restores the stored position and the width of the text window.
    Tagsmith again;
    EXPECT_EQ(again.form().left(), 123);
    EXPECT_EQ(again.form().top(), 77);
    EXPECT_EQ(again.program.TextForm->width(), 300);
}

TEST(Tagsmith, WavNameFillsTheFields) {
    Tagsmith t;
    TMp3Form& f = t.form();
    // Turns on the track number in the file name.
    f.TitelnrUCheckBox.click();
    f.AlbumEdit.setText("Album bleibt");
    std::filesystem::create_directories(t.home + "/in");
    const std::string wav = t.home + "/in/03 Band - Song.wav";
    audiotest::writeWav(wav, audiotest::sine(440, 0.3, 0.1));
    // Loading a WAV takes number, artist and title from its file name; the spaces around " - "
    // stay.
    f.ladedatei(wav);
    EXPECT_EQ(f.KuenstlerEdit.text(), "Band ");
    EXPECT_EQ(f.TitelEdit.text(), " Song");
    EXPECT_EQ(f.TitelnrMaskEdit.text(), "03");
    // A WAV name leaves the album untouched, and the caption does not show the file.
    EXPECT_EQ(f.AlbumEdit.text(), "Album bleibt");
    EXPECT_EQ(f.caption(), "Tagsmith");
    // After loading, a Temp.wav exists in the work folder.
    EXPECT_TRUE(std::filesystem::exists(f.workFolder + "Temp.wav"));
    // Editing the title rebuilds the name.
    f.TitelEdit.userEdited("Lied", 4);
    EXPECT_EQ(f.DateinameEdit.text(), "03_Band_-_Lied.mp3");
    f.Titelnr1stCheckBox.click();
    // einstellig writes the number as one character between underscores.
    EXPECT_EQ(f.DateinameEdit.text(), "_3_Band_-_Lied.mp3");
    // Switching "Übern." off also clears "einstellig" and locks it.
    f.TitelnrUCheckBox.click();
    EXPECT_FALSE(f.Titelnr1stCheckBox.checked());
    EXPECT_FALSE(f.Titelnr1stCheckBox.enabled());
    EXPECT_EQ(f.DateinameEdit.text(), "Band_-_Lied.mp3");
    f.GenreCheckBox.click();
    f.GenreComboBox.selectItem(genreIndexOfName("Rock"));
    // With genre on, the genre letter R goes before the title.
    EXPECT_EQ(f.DateinameEdit.text(), "Band_-_R_Lied.mp3");
    // The sound is read: it may be saved, saved under another name and shown.
    EXPECT_TRUE(t.program.WaveForm->waveLoaded);
    expectMenu(f, {true, true, true, false, false, true}, "wav");
}

TEST(Tagsmith, PlaceholderOfFourAndOfTwoLines) {
    Tagsmith t;
    TMp3Form& f = t.form();
    // The lines are number, title, artist and album, with CR LF breaks. The second file has only
    // number and title and no final break.
    const std::string four = writeFile(t.home + "/p/a.mp0", bytesOf("05\r\nSong\r\nBand\r\nPlatte\r\n"));
    const std::string two = writeFile(t.home + "/p/b.mp0", bytesOf("09\r\nAnderes"));
    f.KommentarEdit.setText("weg");
    f.ladedatei(four);
    EXPECT_EQ(f.TitelnrMaskEdit.text(), "05");
    EXPECT_EQ(f.TitelEdit.text(), "Song");
    EXPECT_EQ(f.KuenstlerEdit.text(), "Band");
    EXPECT_EQ(f.AlbumEdit.text(), "Platte");
    // Loading a placeholder clears the comment field.
    EXPECT_EQ(f.KommentarEdit.text(), "");
    EXPECT_EQ(f.caption(), "a.mp0");
    EXPECT_EQ(f.currentFile, four);
    EXPECT_TRUE(f.placeholderMode);
    // The number box is off, so the name has no number and keeps the .mp0 extension.
    EXPECT_EQ(f.DateinameEdit.text(), "Band_-_Song.mp0");
    // There is no sound, so wave is off. Vor is on because b.mp0 follows in the same folder.
    expectMenu(f, {true, true, false, false, true, true}, "mp0 four lines");

    f.VorItem.click();
    EXPECT_EQ(f.currentFile, two);
    EXPECT_EQ(f.TitelnrMaskEdit.text(), "09");
    EXPECT_EQ(f.TitelEdit.text(), "Anderes");
    // A two-line file leaves the artist as it was and empties the album.
    EXPECT_EQ(f.KuenstlerEdit.text(), "Band");
    EXPECT_EQ(f.AlbumEdit.text(), "");
    EXPECT_EQ(f.autoStep, 2);
    expectMenu(f, {true, true, false, true, false, true}, "mp0 two lines");
}

TEST(Tagsmith, FolderListStepsBackAndForth) {
    Tagsmith t;
    TMp3Form& f = t.form();
    const std::string dir = t.home + "/liste/";
    // Only the three .mp0 files count, whatever the case of the extension; the .doc file and the
    // folder named sub.mp3 are left out.
    writeFile(dir + "b.mp0", bytesOf("02\r\nB\r\nX\r\n"));
    writeFile(dir + "A.mp0", bytesOf("01\r\nA\r\nX\r\n"));
    writeFile(dir + "c.MP0", bytesOf("03\r\nC\r\nX\r\n"));
    writeFile(dir + "notiz.doc", bytesOf("x"));
    std::filesystem::create_directories(dir + "sub.mp3");
    f.ladedatei(dir + "b.mp0");
    ASSERT_EQ(f.DateiListBox.count(), 3);
    // A.mp0 comes first, so the loaded b.mp0 is at index 1.
    EXPECT_EQ(f.DateiListBox.items()[0], dir + "A.mp0");
    EXPECT_EQ(f.DateiListBox.itemIndex(), 1);
    EXPECT_EQ(f.sourceFolder, dir);
    EXPECT_EQ(f.OrdnerxLabel.caption(), dir);
    f.ZurueckItem.click();
    EXPECT_EQ(f.TitelEdit.text(), "A");
    EXPECT_FALSE(f.ZurueckItem.enabled());
    f.ZurueckItem.click();  // at the start: nothing
    EXPECT_EQ(f.TitelEdit.text(), "A");
    f.VorItem.click();
    f.VorItem.click();
    EXPECT_EQ(f.TitelEdit.text(), "C");
    EXPECT_FALSE(f.VorItem.enabled());
    // Set to a non-zero value so the reset at the end can be seen.
    f.autoStep = 3;
    f.VorItemClick();  // at the end: nothing, autoStep 0
    EXPECT_EQ(f.autoStep, 0);
    // "Standard" shows the standard folder, off again the source folder.
    f.OrdnerCheckBox.click();
    EXPECT_EQ(f.OrdnerxLabel.caption(), f.standardFolder);
    f.OrdnerCheckBox.click();
    EXPECT_EQ(f.OrdnerxLabel.caption(), dir);
}

TEST(Tagsmith, NewAndSwap) {
    Tagsmith t;
    TMp3Form& f = t.form();
    f.ladedatei(writeFile(t.home + "/n/x.mp0", bytesOf("04\r\nTitel\r\nKuenstler\r\nAlbum\r\n")));
    // Swap exchanges artist and title and rebuilds the name.
    f.TauschItem.click();
    EXPECT_EQ(f.KuenstlerEdit.text(), "Titel");
    EXPECT_EQ(f.TitelEdit.text(), "Kuenstler");
    EXPECT_EQ(f.DateinameEdit.text(), "Titel_-_Kuenstler.mp0");
    // Turns three boxes on so that New can be seen to turn them off.
    f.TitelnrUCheckBox.click();
    f.GenreCheckBox.click();
    f.OrdnerCheckBox.click();
    f.GenreComboBox.selectItem(5);
    // New resets every field to its default, empties the folder list and clears all three modes.
    f.FileNewItem.click();
    EXPECT_EQ(f.KuenstlerEdit.text(), "");
    EXPECT_EQ(f.TitelEdit.text(), "");
    EXPECT_EQ(f.AlbumEdit.text(), "");
    EXPECT_EQ(f.GenreComboBox.itemIndex(), 0);
    EXPECT_EQ(f.JahrMaskEdit.text(), "0000");
    EXPECT_EQ(f.TitelnrMaskEdit.text(), "01");
    EXPECT_EQ(f.DateinameEdit.text(), "*.mp3");
    EXPECT_FALSE(f.TitelnrUCheckBox.checked() || f.GenreCheckBox.checked() || f.OrdnerCheckBox.checked());
    EXPECT_EQ(f.DateiListBox.count(), 0);
    EXPECT_FALSE(f.placeholderMode || f.saveAllowed || f.directTagMode);
    // The "Standard" handler ran last: the source folder shows.
    EXPECT_EQ(f.OrdnerxLabel.caption(), f.sourceFolder);
    expectMenu(f, {false, false, false, false, false, false}, "new");
}

TEST(Tagsmith, UnsavableNamesAreRefused) {
    Tagsmith t;
    TMp3Form& f = t.form();
    const std::string p = writeFile(t.home + "/s/x.mp0", bytesOf("04\r\nTitel\r\nBand\r\n"));
    f.ladedatei(p);
    // The colon makes the name unsavable. The save gives one error message, the loaded file stays,
    // and autoStep is 1.
    f.DateinameEdit.userEdited("a:b.mp0", 7);
    t.dialogs.answerMessage(mrOk);
    f.FileSaveItem.click();
    ASSERT_EQ(t.dialogs.count(DialogKind::Message), 1);
    EXPECT_EQ(t.dialogs.last(DialogKind::Message)->text, "Fehler beim Speichern");
    EXPECT_TRUE(std::filesystem::exists(p));
    EXPECT_EQ(f.autoStep, 1);
}

TEST(Tagsmith, HelpPagesAndInfo) {
    Tagsmith t;
    TMp3Form& f = t.form();
    THelpForm& h = *t.program.HelpForm;
    // Help opens at page 0, the About heading.
    f.HelpItem.click();
    EXPECT_TRUE(h.visible());
    EXPECT_EQ(h.helpPage, 0);
    EXPECT_EQ(h.TopLabel.caption(), "Über Brenviks Tagsmith...");
    const char* headings[] = {"Menüpunkt Datei", "Menüpunkt Bearbeiten", "Menüpunkt Auswahl",
                              "Über Brenviks Tagsmith..."};
    // Weiter steps through pages 1, 2 and 3 and wraps to 0, so the fourth heading equals the
    // first.
    for (const char* want : headings) {
        h.WeiterBitBtn.click();
        EXPECT_EQ(h.TopLabel.caption(), want);
    }
    // Zurueck from page 0 wraps to the last page, 3, with help context 3000.
    h.ZurueckBitBtn.click();
    EXPECT_EQ(h.helpPage, 3);
    EXPECT_EQ(h.helpContext, 3000);
    EXPECT_TRUE(h.RichEdit3.visible());
    EXPECT_FALSE(h.RichEdit0.visible());
    // A help request with the wave item's context opens the Bearbeiten page.
    f.helpRequest(f.WaveItem.helpContext);
    EXPECT_EQ(h.TopLabel.caption(), "Menüpunkt Bearbeiten");
    h.OKBitBtn.click();
    EXPECT_FALSE(h.visible());

    // The scripted answer to the modal box clicks its OK button.
    t.dialogs.answerModal([](Form& box) { static_cast<TAboutBox&>(box).OKButton.click(); });
    f.HelpAboutItem.click();
    ASSERT_EQ(t.dialogs.count(DialogKind::Modal), 1);
    EXPECT_EQ(t.dialogs.last(DialogKind::Modal)->caption, "Info");
    EXPECT_EQ(t.program.AboutBox->ProductName.caption(), "Brenviks Tagsmith");
    // The link label starts xdg-open, which the harness only records.
    t.program.AboutBox->LameLabel.click();
    ASSERT_EQ(t.processes.starts.size(), 1u);
    EXPECT_EQ(t.processes.starts[0].program, "xdg-open");
}

TEST(Tagsmith, CommandLineFileIsLoaded) {
    const std::string dir = qb::testing::makeTempDir("cmd");
    const std::string p = writeFile(dir + "/k.mp0", bytesOf("02\r\nLied\r\nBand\r\n"));
    // A single existing file named on the command line is loaded at start.
    Tagsmith t({p});
    EXPECT_EQ(t.form().TitelEdit.text(), "Lied");
    // A missing file loads nothing.
    Tagsmith missing({dir + "/nicht.mp0"});
    EXPECT_EQ(missing.form().TitelEdit.text(), "");
    // Two arguments load nothing, even when both name an existing file.
    Tagsmith two({p, p});
    EXPECT_EQ(two.form().TitelEdit.text(), "");
}

}  // namespace
}  // namespace qb::tagsmith
