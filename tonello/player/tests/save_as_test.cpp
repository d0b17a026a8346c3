// "Speichern unter": the title file copied with its modification time, shown
// in "Kopiere Datei"; a failed copy leaves nothing behind and says so.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/controls/busy_cursor.h"
#include "platform/controls/control.h"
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

TEST_F(SaveAs, TheHourglassShowsWhileATitleIsCopiedAndWhileTheDownloadPageFills) {
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    TMPlayForm& f = t.form();
    std::vector<bool> seen;
    BusyCursor::setListener([&](bool busy) { seen.push_back(busy); });
    // The copy lets events through between its blocks: one of them looks.
    bool busyWhileCopying = false;
    m.loop.post([&] { busyWhileCopying = BusyCursor::busy(); });
    t.dialogs.answerSave(m.home + "/Export/x.mp3");
    f.FileSaveAsItem.click();
    EXPECT_TRUE(fs::exists(m.home + "/Export/x.mp3"));
    EXPECT_TRUE(busyWhileCopying);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));

    seen.clear();
    fs::create_directories(m.home + "/Downloads");
    while (f.AuswahlGroupBox.caption() != "Download") {
        f.NachSeiteItem.click();
        ASSERT_LT(seen.size(), 100u);
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, false})) << "only the download page takes long";
    EXPECT_FALSE(BusyCursor::busy());
    BusyCursor::setListener({});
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

// The copy is written beside the target and renamed over it: when the rename
// fails (the name is taken by a folder that is not empty, which also fails
// as root), the folder stays as it was and no temporary file is left.
TEST_F(SaveAs, AFailedRenameLeavesTheFolderAndNoTemporaryFile) {
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    const std::string target = m.home + "/Export/Nena.mp3";
    fs::create_directories(target);
    std::ofstream(target + "/drin.txt") << "bleibt";
    t.dialogs.answerSave(target);
    t.form().FileSaveAsItem.click();

    ASSERT_EQ(t.dialogs.count(DialogKind::Message), 1);
    const DialogCall* msg = t.dialogs.last(DialogKind::Message);
    EXPECT_EQ(msg->text, "Die Datei konnte nicht gespeichert werden:\n" + target);
    EXPECT_EQ(msg->icon, MsgIcon::Error);
    EXPECT_EQ(t.program.CopyForm->DateinameLabel.caption(), "Fehler beim Kopieren");
    EXPECT_TRUE(t.program.CopyForm->OKBitBtn.enabled());
    EXPECT_FALSE(t.form().Copying);
    // The folder untouched, nothing else in "Export".
    ASSERT_TRUE(fs::is_directory(target));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m.home + "/Export")) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Nena.mp3"});
    EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 1);
    std::ifstream in(target + "/drin.txt");
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "bleibt");
}

// Records every position the copy window's progress bar takes.
struct ProgressWatch : ViewListener {
    explicit ProgressWatch(TCopyForm& f) : form(f) { form.setViewListener(this); }
    ~ProgressWatch() override { form.setViewListener(nullptr); }
    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;
    TCopyForm& form;
    std::vector<int> positions;
    void controlChanged(Control& c, unsigned) override {
        if (&c == &form.ProgressBar1 && (positions.empty() || positions.back() != form.ProgressBar1.position()))
            positions.push_back(form.ProgressBar1.position());
    }
    void controlRemoved(Control&) override {}
    void menuChanged(MenuItem&) override {}
    void menuRemoved(MenuItem&) override {}
    void request(Control&, ViewRequest) override {}
    void popup(PopupMenu&, Control*, int, int) override {}
};

// The window stays responsive during a copy of several blocks: work posted
// to the loop runs while the copy is under way, and the progress bar moves
// block by block.
TEST_F(SaveAs, EventsRunAndTheProgressMovesDuringTheCopy) {
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    TMPlayForm& f = t.form();
    const std::string target = m.home + "/Export/Nena - 99 Luftballons.mp3";
    ProgressWatch watch(*t.program.CopyForm);
    bool ran = false, copying = false, targetThere = true;
    int position = -1;
    m.loop.post([&] {
        ran = true;
        copying = f.Copying;
        position = t.program.CopyForm->ProgressBar1.position();
        targetThere = fs::exists(target);
    });
    t.dialogs.answerSave(target);
    f.FileSaveAsItem.click();

    EXPECT_TRUE(ran);
    EXPECT_TRUE(copying);
    EXPECT_EQ(position, 1);  // after the first of 3 whole blocks (200004 bytes)
    EXPECT_FALSE(targetThere);
    EXPECT_EQ(watch.positions, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_FALSE(f.Copying);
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
