// Intro and outro marks written into the list files while Tonello writes the
// same records, rebuilds the lists or shortens them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/fsuid.h>
#include <unistd.h>

#include "preview/tests/preview_harness.h"
#include "shared/protocol/commands.h"
#include "platform/audio/testing/lame.h"
#include "tonello/library/list_file.h"

namespace qb::preview::testing {
namespace {

namespace fs = std::filesystem;
namespace cmd = protocol::preview_cmd;

std::vector<char> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct MarksRig : PreviewRig {
    MarksRig() {
        a = makeTitle("A.wav", 60);
        b = makeTitle("B.wav", 60);
        list = makeList("Rock", {recordFor(a, 1000, 40000), recordFor(b, 2000, 50000)});
        start();
        post(cmd::PlayTitle, 1);  // page 0, record 1: title B
    }
    std::string a, b, list;
};

TEST(PreviewMarks, InOutAndResetWriteTheRecordTheTitleCameFrom) {
    MarksRig rig;
    TPreviewForm& f = rig.form();
    ASSERT_TRUE(f.TitleLoaded);
    EXPECT_EQ(f.PlayTrackBar.selStart(), 20);
    EXPECT_EQ(f.PlayTrackBar.selEnd(), 500);
    rig.loop.advance(12000);
    f.IntroBitBtn.click();
    rig.loop.advance(30000);
    f.OuttroBitBtn.click();
    const TitleRecord r = *readTitleRecord(rig.list, 1);
    EXPECT_NEAR(r.Intro, 12000, 250);
    EXPECT_NEAR(r.Outro, 42000, 250);
    EXPECT_EQ(f.PlayTrackBar.selStart(), r.Intro / 100);
    EXPECT_EQ(f.PlayTrackBar.selEnd(), r.Outro / 100);
    EXPECT_EQ(readTitleRecord(rig.list, 0)->Intro, 1000);  // the other title is untouched
    rig.loop.runUntilIdle();
    EXPECT_TRUE(rig.toTonello.empty());  // a title of a list needs no message

    f.ResetBitBtn.click();
    EXPECT_EQ(readTitleRecord(rig.list, 1)->Intro, 0);
    EXPECT_EQ(readTitleRecord(rig.list, 1)->Outro, 0);
    EXPECT_EQ(f.PlayTrackBar.selEnd(), 0);
    EXPECT_TRUE(rig.messagesShown().empty());
}

// Tonello logs the title (Gespielt) from its own copy of the record while the
// preview sets the intro: both values stay.
TEST(PreviewMarks, TonelloWritingPlayedAtTheSameTimeLosesNothing) {
    MarksRig rig;
    const TitleRecord tonellosCopy = *readTitleRecord(rig.list, 1);
    rig.loop.advance(8000);
    rig.form().IntroBitBtn.click();
    ASSERT_EQ(writeTitleRecordField(rig.list, 1, RecordField::Gespielt, 46001.5, tonellosCopy.Pfad),
              FieldWrite::Written);
    rig.loop.advance(1000);
    rig.form().OuttroBitBtn.click();
    const TitleRecord r = *readTitleRecord(rig.list, 1);
    EXPECT_EQ(r.Gespielt, 46001.5);
    EXPECT_NEAR(r.Intro, 8000, 250);
    EXPECT_NEAR(r.Outro, 9000, 250);
    EXPECT_EQ(r.Pfad, rig.b);
}

// A mark that is not stored leaves the time bar as it was, and each press
// says so once.
TEST(PreviewMarks, AListRebuiltShortenedOrGoneUnderTheTitleIsNotWritten) {
    enum class Change { Rebuilt, Shortened, Gone };
    struct Case {
        const char* what;
        Change change;
        const char* message;
    };
    const Case cases[] = {
        {"rebuilt", Change::Rebuilt, "Die Titelliste wurde geändert. Die Marke wurde nicht gespeichert."},
        {"shortened", Change::Shortened, "Ein-/Ausgabefehler: Der Titel steht nicht mehr in der Liste."},
        {"gone", Change::Gone, "Ein-/Ausgabefehler: Die Marke konnte nicht gespeichert werden."},
    };
    for (const Case& c : cases) {
        MarksRig rig;
        // A scan in Tonello writes the list anew.
        if (c.change == Change::Rebuilt) rig.makeList("Rock", {recordFor(rig.b), recordFor(rig.a, 3000, 30000)});
        else if (c.change == Change::Shortened) rig.makeList("Rock", {recordFor(rig.a, 3000, 30000)});
        else fs::remove(rig.list);
        const std::vector<char> before = bytesOf(rig.list);
        rig.loop.advance(5000);
        TPreviewForm& f = rig.form();
        std::size_t shown = 0;
        for (Button* b : {&f.IntroBitBtn, &f.OuttroBitBtn, &f.ResetBitBtn}) {
            b->click();
            EXPECT_EQ(rig.messagesShown().size(), ++shown) << c.what << " " << b->name();
            EXPECT_EQ(f.PlayTrackBar.selStart(), 20) << c.what << " " << b->name();
            EXPECT_EQ(f.PlayTrackBar.selEnd(), 500) << c.what << " " << b->name();
        }
        EXPECT_EQ(bytesOf(rig.list), before) << c.what;
        for (const std::string& m : rig.messagesShown()) EXPECT_EQ(m, c.message) << c.what;
    }
}

// An intro without an outro (0) plays from the intro to the end: the bar
// marks that stretch, never a selection of no length at the intro.
TEST(PreviewMarks, AnIntroWithoutOutroMarksTheStretchToTheEnd) {
    PreviewRig rig;
    const std::string a = rig.makeTitle("A.wav", 60);
    const std::string list = rig.makeList("Rock", {recordFor(a, 12000, 0)});
    rig.start();
    rig.post(cmd::PlayTitle, 0);
    TPreviewForm& f = rig.form();
    ASSERT_EQ(f.PlayTrackBar.max(), 600);
    EXPECT_EQ(f.PlayTrackBar.selStart(), 120);
    EXPECT_EQ(f.PlayTrackBar.selEnd(), 600);

    rig.loop.advance(30000);
    f.OuttroBitBtn.click();
    EXPECT_EQ(f.PlayTrackBar.selStart(), 120);
    EXPECT_NEAR(f.PlayTrackBar.selEnd(), 300, 3);
    f.ResetBitBtn.click();
    EXPECT_EQ(f.PlayTrackBar.selStart(), 0);
    EXPECT_EQ(f.PlayTrackBar.selEnd(), 0);
    rig.loop.advance(5000);
    f.IntroBitBtn.click();
    EXPECT_NEAR(f.PlayTrackBar.selStart(), 350, 3);
    EXPECT_EQ(f.PlayTrackBar.selEnd(), 600);
    const TitleRecord r = *readTitleRecord(list, 0);
    EXPECT_EQ(f.PlayTrackBar.selStart(), r.Intro / 100);
    EXPECT_EQ(r.Outro, 0);
    EXPECT_TRUE(rig.messagesShown().empty());
}

// A rescan in Tonello moved the title playing to another record; after
// command 9 the marks go to the title, not to the record it stood at.
TEST(PreviewMarks, AfterARescanTheMarksFollowTheTitle) {
    MarksRig rig;
    const std::string neu = rig.makeTitle("Neu.wav", 60);
    rig.makeList("Rock", {recordFor(neu), recordFor(rig.a, 1000, 40000), recordFor(rig.b, 2000, 50000)});
    rig.post(cmd::ReloadLists);
    rig.loop.advance(6000);
    rig.form().IntroBitBtn.click();
    EXPECT_TRUE(rig.messagesShown().empty());
    EXPECT_NEAR(readTitleRecord(rig.list, 2)->Intro, 6000, 250);
    EXPECT_EQ(readTitleRecord(rig.list, 1)->Intro, 1000);
    EXPECT_EQ(readTitleRecord(rig.list, 0)->Intro, 0);
}

TEST(PreviewMarks, ARecordBeyondTheEndOfItsListSaysSoAndPlaysNothing) {
    MarksRig rig;
    rig.post(cmd::PlayTitle, 7);
    EXPECT_EQ(rig.messagesShown(),
              (std::vector<std::string>{"Ein-/Ausgabefehler: Der Titel steht nicht mehr in der Liste."}));
    EXPECT_EQ(rig.form().PreviewStream, 0u);
    EXPECT_FALSE(rig.form().TitleLoaded);
}

TEST(PreviewMarks, AnMp3TitlePlaysFromItsCopyWhichGoesAtTheEnd) {
    if (!audiotest::haveLame()) GTEST_SKIP() << "lame is not installed";
    PreviewRig rig;
    const std::string wav = rig.makeTitle("Quelle.wav", 5);
    const std::string mp3 = rig.home + "/Music/Quelle.mp3";
    ASSERT_TRUE(audiotest::runLame({"-b", "64"}, wav, mp3));
    rig.makeList("Rock", {recordFor(mp3)});
    rig.start();
    rig.post(cmd::PlayTitle, 0);
    const std::string copy = rig.dataFolder + "/Preview.mp3";
    ASSERT_NE(rig.form().PreviewStream, 0u);
    EXPECT_EQ(bytesOf(copy), bytesOf(mp3));
    EXPECT_NEAR(rig.form().PreviewLength, 5000, 80);
    rig.post(cmd::End);
    EXPECT_FALSE(fs::exists(copy));
}

// Runs the file checks of the calling thread as "nobody" when the test runs
// as root (who would pass every permission check); else as the user.
class AsPlainUser {
public:
    AsPlainUser() {
        if (::geteuid() != 0) return;
        root_ = true;
        ::setfsgid(kNobody);
        ::setfsuid(kNobody);
        active_ = static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))) == kNobody;
    }
    ~AsPlainUser() {
        if (!root_) return;
        ::setfsuid(0);
        ::setfsgid(0);
    }
    bool works() const { return active_ || ::geteuid() != 0; }

private:
    static constexpr unsigned kNobody = 65534;
    bool root_ = false;
    bool active_ = false;
};

// An MP3 title whose copy cannot be made plays nothing: never the copy of the
// title before it, whose time "In" would then write into this title's record.
TEST(PreviewMarks, ATitleThatCannotBeCopiedPlaysNothingAndTakesNoMark) {
    if (!audiotest::haveLame()) GTEST_SKIP() << "lame is not installed";
    struct Case {
        const char* what;
        bool sourceUnreadable;  // else the copy cannot be written
        const char* message;
    };
    const Case cases[] = {
        {"source unreadable", true, "Error copytoprev open"},
        {"copy not writable", false, "Error copytoprev save"},
    };
    for (const Case& c : cases) {
        PreviewRig rig;
        const std::string a = rig.home + "/Music/A.mp3", b = rig.home + "/Music/B.mp3";
        ASSERT_TRUE(audiotest::runLame({"-b", "64"}, rig.makeTitle("A.wav", 5), a));
        ASSERT_TRUE(audiotest::runLame({"-b", "64"}, rig.makeTitle("B.wav", 8), b));
        const std::string list = rig.makeList("Rock", {recordFor(a, 1000, 4000), recordFor(b, 2000, 7000)});
        rig.start();
        rig.post(cmd::PlayTitle, 0);
        ASSERT_NE(rig.form().PreviewStream, 0u) << c.what;
        const std::string copy = rig.dataFolder + "/Preview.mp3";

        // Every folder on the way open to others (the test's private home
        // included); then the one obstacle.
        const fs::path top = fs::temp_directory_path();
        for (const std::string& start : {rig.dataFolder, rig.home + "/Music"})
            for (fs::path p = start; p != top && p != p.parent_path(); p = p.parent_path())
                fs::permissions(p, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
        for (const std::string& f : {list, a, b})
            fs::permissions(f, fs::perms::others_read, fs::perm_options::add);
        if (c.sourceUnreadable) {
            fs::permissions(b, fs::perms::none);
        } else {
            fs::permissions(copy, fs::perms::owner_read | fs::perms::others_read);
            fs::permissions(rig.dataFolder, fs::perms::owner_read | fs::perms::owner_exec |
                                                fs::perms::others_read | fs::perms::others_exec);
        }
        {
            AsPlainUser plain;
            if (!plain.works()) GTEST_SKIP() << "cannot check files as another user";
            rig.post(cmd::PlayTitle, 1);
        }
        fs::permissions(rig.dataFolder, fs::perms::owner_all);
        TPreviewForm& f = rig.form();
        EXPECT_TRUE(f.TitleLoaded) << c.what;  // the title is there, only its copy fails
        EXPECT_EQ(rig.messagesShown(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(f.PreviewStream, 0u) << c.what;
        EXPECT_EQ(f.InterpretLabel.caption(), "") << c.what;
        EXPECT_FALSE(f.IntroBitBtn.enabled()) << c.what;
        rig.loop.advance(3000);
        f.IntroBitBtn.click();
        f.OuttroBitBtn.click();
        EXPECT_EQ(readTitleRecord(list, 1)->Intro, 2000) << c.what;
        EXPECT_EQ(readTitleRecord(list, 1)->Outro, 7000) << c.what;
        EXPECT_EQ(readTitleRecord(list, 0)->Intro, 1000) << c.what;
    }
}

}  // namespace
}  // namespace qb::preview::testing
