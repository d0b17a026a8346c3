// Intro and outro marks written into the list files while Tonello writes the
// same records, rebuilds the lists or shortens them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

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

TEST(PreviewMarks, AListRebuiltOrShortenedUnderTheTitleIsNotWritten) {
    struct Case {
        const char* what;
        bool rebuilt;  // else shortened
        const char* message;
    };
    const Case cases[] = {
        {"rebuilt", true, "Die Titelliste wurde geändert. Die Marke wurde nicht gespeichert."},
        {"shortened", false, "Ein-/Ausgabefehler: Der Titel steht nicht mehr in der Liste."},
    };
    for (const Case& c : cases) {
        MarksRig rig;
        // A scan in Tonello writes the list anew.
        if (c.rebuilt) rig.makeList("Rock", {recordFor(rig.b), recordFor(rig.a, 3000, 30000)});
        else rig.makeList("Rock", {recordFor(rig.a, 3000, 30000)});
        const std::vector<char> before = bytesOf(rig.list);
        rig.loop.advance(5000);
        for (Button* b : {&rig.form().IntroBitBtn, &rig.form().OuttroBitBtn, &rig.form().ResetBitBtn}) b->click();
        EXPECT_EQ(bytesOf(rig.list), before) << c.what;
        ASSERT_FALSE(rig.messagesShown().empty()) << c.what;
        EXPECT_EQ(rig.messagesShown().front(), c.message) << c.what;
    }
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

}  // namespace
}  // namespace qb::preview::testing
