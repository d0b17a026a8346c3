// "Speichern unter": the title file copied with its modification time, shown
// in "Kopiere Datei"; a failed copy leaves nothing behind and says so.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tonello/player/side_forms.h"
#include "tonello/player/tests/selection_fixture.h"

namespace qb::tonello::testing {
namespace {

namespace fs = std::filesystem;

struct SaveAs : ::testing::Test {
    Machine m;
    std::string source = m.home + "/Music/Pop/01_Nena - 99 Luftballons.mp3";
    std::string bytes = std::string(200000, 'a') + "Ende";
    void SetUp() override {
        fs::create_directories(m.home + "/Music/Pop");
        fs::create_directories(m.home + "/Export");
        std::ofstream(source, std::ios::binary) << bytes;
        fs::last_write_time(source, fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
        writeList(m, "A", {});
        writeList(m, "Pop", {{"Nena", "99 Luftballons", "Pop", source}});
    }
};

TEST_F(SaveAs, CopiesWithoutTheTrackNumberAndKeepsTheTime) {
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    TMPlayForm& f = t.form();
    const std::string target = m.home + "/Export/Nena - 99 Luftballons.mp3";
    t.dialogs.answerSave(target);
    f.SaveAsPuItem.click();

    const DialogCall* call = t.dialogs.last(DialogKind::SaveFile);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->file.fileName, m.home + "/Music/Nena - 99 Luftballons.mp3");
    EXPECT_EQ(call->file.filter, "Musik(*.mp3)|*.mp3|Alle Dateien(*.*)|*.*");
    EXPECT_EQ(call->file.defaultExt, "mp3");
    EXPECT_TRUE(call->file.overwritePrompt);

    std::ifstream in(target, std::ios::binary);
    const std::string copied((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(copied, bytes);
    EXPECT_EQ(fs::last_write_time(target), fs::last_write_time(source));
    EXPECT_EQ(f.MusikSaveDialog.initialDir, m.home + "/Export");
    TCopyForm& copy = *t.program.CopyForm;
    EXPECT_TRUE(copy.visible());
    EXPECT_EQ(copy.DateinameLabel.caption(), target);
    EXPECT_EQ(copy.ProgressBar1.max(), 3);  // 200004 bytes: 3 whole blocks
    EXPECT_EQ(copy.ProgressBar1.position(), 3);
    EXPECT_TRUE(copy.OKBitBtn.enabled());
    copy.OKBitBtn.click();
    EXPECT_FALSE(copy.visible());
    // Nothing but the target in the folder (no temporary file left).
    EXPECT_EQ(std::distance(fs::directory_iterator(m.home + "/Export"), fs::directory_iterator()), 1);
    EXPECT_EQ(t.dialogs.count(DialogKind::Message), 0);
}

TEST_F(SaveAs, AFailedTargetLeavesNothingAndSaysSo) {
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    TMPlayForm& f = t.form();
    // A folder that cannot be written.
    fs::permissions(m.home + "/Export", fs::perms::owner_read | fs::perms::owner_exec);
    const std::string target = m.home + "/Export/x.mp3";
    t.dialogs.answerSave(target);
    f.FileSaveAsItem.click();
    fs::permissions(m.home + "/Export", fs::perms::owner_all);
    if (::geteuid() != 0) {
        EXPECT_FALSE(fs::exists(target));
        EXPECT_EQ(std::distance(fs::directory_iterator(m.home + "/Export"), fs::directory_iterator()), 0);
        ASSERT_EQ(t.dialogs.count(DialogKind::Message), 1);
        EXPECT_NE(t.dialogs.last(DialogKind::Message)->text.find("nicht gespeichert"), std::string::npos);
        EXPECT_EQ(t.program.CopyForm->DateinameLabel.caption(), "Fehler beim Kopieren");
    }
    // A missing folder fails the same way, even as root.
    t.dialogs.answerSave(m.home + "/Weg/x.mp3");
    f.FileSaveAsItem.click();
    EXPECT_FALSE(fs::exists(m.home + "/Weg"));
    EXPECT_EQ(t.dialogs.count(DialogKind::Message), ::geteuid() != 0 ? 2 : 1);
}

TEST_F(SaveAs, DownloadTitlesAreNotSaved) {
    fs::create_directories(m.home + "/Downloads");
    std::ofstream(m.home + "/Downloads/neu.mp3") << "x";
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    t.form().NachSeiteItem.click();  // "Download"
    t.form().DateiListBox.setItemIndex(0);
    t.form().FileSaveAsItem.click();
    EXPECT_EQ(t.dialogs.count(DialogKind::SaveFile), 0);
}

}  // namespace
}  // namespace qb::tonello::testing
