// "Videozeit" in virtual time: reading mark lines, loading a video's marks
// when it starts, choosing and playing a mark in the stand-in Kinolux, adding
// the current position, and keeping the marks: written only when changed and
// when the file exists, beside it and renamed, so a failed write keeps it.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "platform/core/text.h"
#include "shared/protocol/commands.h"
#include "singalo/tests/singalo_rig.h"

namespace qb::singalo::testing {
namespace {

namespace fs = std::filesystem;
namespace kcmd = protocol::kinolux_cmd;
namespace rep = protocol::report_cmd;

// Whole text of the file as read by text::readFile; the tests compare it byte for byte, CR LF line
// ends included.
std::string contents(const std::string& path) {
    std::string t;
    text::readFile(path, t);
    return t;
}

// Binary mode keeps "\r\n" as written, and the temporary stream is closed at the end of the
// statement, so the file is complete before the next line reads it.
void writeBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Full paths of the entries in folder whose names begin with ".qb-neu-" (rfind at position 0 is a
// starts-with test); after any save, good or failed, the tests expect this list to be empty.
std::vector<std::string> tempFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(".qb-neu-", 0) == 0) names.push_back(e.path().string());
    return names;
}

TEST(SingaloMarks, MarkLinesGiveStartTimeAndName) {
    struct Case {
        const char* line;
        int ms;
        const char* name;
    };
    // The expected results fix the reading rules: "01:23.4" gives 1·60000 + 23·1000 = 83000 with
    // the tenths dropped, minutes may exceed 99, a name longer than 15 characters is cut to 15
    // counted as characters and not UTF-8 bytes, unreadable seconds count as 0 while unreadable
    // minutes give 0 for the whole line, and a line with no time such as "Pause" gives 0 and no
    // name.
    const Case cases[] = {
        {"01:23.4 Chorus", 83000, "Chorus"},
        {"105:07.5", 105 * 60000 + 7000, ""},
        {"00:59.9 Schluss mit einem sehr langen Namen", 59000, "Schluss mit ein"},
        {"12:3x.0 Solo", 12 * 60000, "Solo"},
        {"Pause", 0, ""},
        {"", 0, ""},
        {"ab:12.0 Text", 0, "Text"},
        {"03:07.0 Ständchen für Jörg", 187000, "Ständchen für J"},
    };
    for (const Case& c : cases) {
        // Streaming c.line into the failure message names the table row that failed.
        EXPECT_EQ(markStartMs(c.line), c.ms) << c.line;
        EXPECT_EQ(markName(c.line), c.name) << c.line;
    }
}

struct MarksRig : SingaloRig {
    MarksRig() {
        video = file("Konzert.mp4", 7000000);
        marks = media + "/Konzert.txt";
        // The marks file has the video's stem and a .txt extension beside it, with CR LF line
        // ends; the save tests compare against exactly these bytes.
        writeBytes(marks, "01:23.4 Chorus\r\n105:07.5\r\nPause\r\n");
        useFolder(1);
        start();
    }
    // The marks window of the program under test.
    TVZForm& vz() { return *program->VZForm; }
    void playVideo() {
        ASSERT_TRUE(select("Konzert"));
        form().PlayBitBtn.click();
    }
    void clickLine(int line) {
        int offset = 0;
        for (int i = 0; i < line; ++i) offset += static_cast<int>(text::charCount(vz().ZeitRichEdit.lines()[i])) + 1;
        vz().ZeitRichEdit.setSelStart(offset);
        vz().ZeitRichEdit.click();
    }
    std::string video, marks;
};

TEST(SingaloMarks, AVideosMarksLoadAndAMarkPlaysAtTheOperatorsVolume) {
    MarksRig rig;
    TVZForm& vz = rig.vz();
    TWplForm& f = rig.form();
    rig.playVideo();
    ASSERT_TRUE(vz.visible());
    EXPECT_EQ(vz.FileName, rig.marks);
    EXPECT_EQ(vz.ZeitRichEdit.lines(), (std::vector<std::string>{"01:23.4 Chorus", "105:07.5", "Pause"}));
    EXPECT_FALSE(vz.Changed);
    // No mark is chosen yet, so the start shows as zero.
    EXPECT_EQ(vz.IntroxLabel.caption(), "00:00.0");

    rig.clickLine(0);
    EXPECT_EQ(vz.StartTime, 83000);
    // The label shows the start as read, 83000 ms, so the mark's tenths are not shown.
    EXPECT_EQ(vz.IntroxLabel.caption(), "01:23.0");
    EXPECT_EQ(vz.NummerxLabel.caption(), "Chorus");
    // Kinolux gets the video path, the picture size as /b and /h, the mark's start in ms as /i,
    // and /l; the track bar at 27 still gives /l=100 here.
    f.LsTrackBar.setPosition(27);
    vz.PlayBitBtn.click();
    EXPECT_EQ(rig.kinoluxArgs(), (std::vector<std::string>{rig.video, "/b=1024", "/h=768", "/i=83000", "/l=100"}));
    EXPECT_TRUE(f.StopBitBtn.enabled());
    EXPECT_TRUE(f.PauseBitBtn.enabled());
    EXPECT_TRUE(vz.StopBitBtn.enabled());
    EXPECT_TRUE(vz.PauseBitBtn.enabled());
    vz.PauseBitBtn.click();
    rig.loop.runUntilIdle();
    EXPECT_EQ(rig.starter.kinolux->values(kcmd::Pause), std::vector<std::int32_t>{kcmd::PauseToggle});

    // With the sound off the mark starts silent; 105 minutes read whole.
    f.LsCheckBox.setChecked(false);
    rig.clickLine(1);
    // 105 · 60000 + 7 · 1000 = 6307000; the tenths are dropped again.
    EXPECT_EQ(vz.StartTime, 6307000);
    vz.PlayBitBtn.click();
    // Arguments 3 and 4 are /i and /l, as in the full list above.
    EXPECT_EQ(rig.kinoluxArgs().at(3), "/i=6307000");
    EXPECT_EQ(rig.kinoluxArgs().at(4), "/l=0");

    // A line that is no time: "&Play" does nothing.
    const auto starts = rig.starter.recording.starts.size();
    // The third line, "Pause", holds no time, so StartTime is 0 and Play must not add a start.
    rig.clickLine(2);
    EXPECT_EQ(vz.StartTime, 0);
    vz.PlayBitBtn.click();
    EXPECT_EQ(rig.starter.recording.starts.size(), starts);

    // "&Stop" stops the video and hides the window.
    vz.StopBitBtn.click();
    // The list is emptied on stop, and the file is not written because Changed stayed false.
    rig.loop.runUntilIdle();
    EXPECT_FALSE(vz.visible());
    EXPECT_FALSE(f.StopBitBtn.enabled());
    EXPECT_TRUE(vz.ZeitRichEdit.lines().empty());
    EXPECT_EQ(contents(rig.marks), "01:23.4 Chorus\r\n105:07.5\r\nPause\r\n");  // unchanged, not written
}

TEST(SingaloMarks, ZeitAddsThePositionAndChangedMarksAreWrittenBesideTheFile) {
    MarksRig rig;
    TVZForm& vz = rig.vz();
    rig.playVideo();
    rig.report(rep::Length, 7000000);
    rig.report(rep::Position, 201000);
    rig.report(rep::Position, 201200);
    rig.report(rep::Position, 201300);
    ASSERT_EQ(rig.form().PositionxLabel.caption(), "03:21.3");
    // Zeit appends the last reported position, 201300 ms, as a new line and marks the list
    // changed.
    vz.ZeitBitBtn.click();
    EXPECT_TRUE(vz.Changed);
    EXPECT_EQ(vz.ZeitRichEdit.lines().back(), "03:21.3");
    vz.ZeitRichEdit.setLine(3, "03:21.3 Zugabe");
    // Starting another video writes the marks first.
    fs::permissions(rig.marks, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The marks file's mode was set to 0640 first, so the check after the save shows that the
    // rewritten file keeps it.
    const std::string other = rig.file("Andere.mp4");
    // An empty marks file for the other video, so that starting it loads an empty list and not the
    // old one.
    writeBytes(rig.media + "/Andere.txt", "");
    // The folder is read again so that the new video is listed and can be selected.
    rig.form().ordnerlesen(rig.media + "/");
    ASSERT_TRUE(rig.select("Andere"));
    rig.form().PlayBitBtn.click();
    // Playing another video saved the old list first, with the named mark appended with CR LF.
    EXPECT_EQ(contents(rig.marks), "01:23.4 Chorus\r\n105:07.5\r\nPause\r\n03:21.3 Zugabe\r\n");
    EXPECT_EQ(fs::status(rig.marks).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(vz.ZeitRichEdit.lines().empty());  // the other video's empty marks
    EXPECT_EQ(vz.FileName, rig.media + "/Andere.txt");
    EXPECT_TRUE(tempFilesIn(rig.media).empty());
    EXPECT_TRUE(rig.dialogs.calls().empty());
}

TEST(SingaloMarks, OldFilesReadAsWindows1252AndMarksWithoutAFileAreNotKept) {
    MarksRig rig;
    TVZForm& vz = rig.vz();
    // A lone 0xE4 byte is not valid UTF-8; read as Windows-1252 it is "ä".
    writeBytes(rig.marks, "01:00.0 St\xe4ndchen\r\n");
    rig.playVideo();
    EXPECT_EQ(vz.ZeitRichEdit.lines(), std::vector<std::string>{"01:00.0 Ständchen"});
    vz.ZeitBitBtn.click();
    vz.hide();
    // No position was reported, so Zeit appended "00:00.0"; hiding the window wrote the list back
    // in UTF-8.
    EXPECT_EQ(contents(rig.marks), "01:00.0 Ständchen\r\n00:00.0\r\n");  // written as UTF-8

    // No file: the list starts empty, and marks are not kept.
    const std::string missing = rig.media + "/Ohne.txt";
    // A path with no file gives an empty list, and nothing is written for it later.
    vz.ladezeit(missing);
    EXPECT_TRUE(vz.ZeitRichEdit.lines().empty());
    vz.ZeitBitBtn.click();
    vz.hide();
    EXPECT_FALSE(fs::exists(missing));
    // A video without marks hides the window.
    vz.ladezeit(rig.marks);
    // This video has no Ohne.txt beside it, so starting it must hide the marks window that the
    // reload above filled.
    rig.file("Ohne.mp4");
    rig.form().ordnerlesen(rig.media + "/");
    ASSERT_TRUE(rig.select("Ohne"));
    rig.form().PlayBitBtn.click();
    EXPECT_FALSE(vz.visible());
}

TEST(SingaloMarks, AFailedWriteKeepsTheOldFileAndSaysSo) {
    MarksRig rig;
    TVZForm& vz = rig.vz();
    rig.playVideo();
    // This line is longer than the 16-byte limit set below, so writing the list must fail.
    vz.ZeitRichEdit.setLine(0, "01:24.0 Chorus, ein langer Name, damit der Text nicht passt");
    // A disk that fills up: no file may grow beyond 16 bytes.
    struct rlimit old {};
    // With RLIMIT_FSIZE at 16 bytes, a longer write fails; SIGXFSZ is ignored so that the failure
    // comes back as a write error and does not end the test process.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Hiding the window saves the changed list, which fails under the limit.
    vz.hide();
    // The old limit and signal handler are restored before any check, so the reads below and later
    // tests are not capped.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(contents(rig.marks), "01:23.4 Chorus\r\n105:07.5\r\nPause\r\n");
    EXPECT_TRUE(tempFilesIn(rig.media).empty());
    ASSERT_EQ(rig.dialogs.calls().size(), 1u);
    EXPECT_EQ(rig.dialogs.calls()[0].text, "Fehler beim Speichern");
    // The list stays, to be written with the next chance.
    EXPECT_TRUE(vz.Changed);
    // Loading the same file again keeps the unwritten list and does not read the old text from the
    // file.
    vz.ladezeit(rig.marks);
    EXPECT_EQ(vz.ZeitRichEdit.lines().at(0), "01:24.0 Chorus, ein langer Name, damit der Text nicht passt");
}

// A "Zeit" mark on a full stick, then the next video: the marks stay until
// they are written or the host discards them.
TEST(SingaloMarks, MarksThatCouldNotBeWrittenStayUntilWrittenOrDiscarded) {
    // mrNo first, then mrYes, each with a fresh rig, as the answer to the question about the
    // unsaved marks.
    for (const int answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer == mrYes ? "discarded" : "kept");
        MarksRig rig;
        TVZForm& vz = rig.vz();
        rig.playVideo();
        rig.report(rep::Length, 7000000);
        rig.report(rep::Position, 201300);
        vz.ZeitBitBtn.click();
        rig.file("Andere.mp4");
        writeBytes(rig.media + "/Andere.txt", "00:10.0 Anders\r\n");
        rig.form().ordnerlesen(rig.media + "/");
        ASSERT_TRUE(rig.select("Andere"));

        struct rlimit old {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 16;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        // The scripted answer to the question that the failed save raises when the next video is
        // played.
        rig.dialogs.answerMessage(answer);
        rig.form().PlayBitBtn.click();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        ASSERT_EQ(rig.dialogs.count(DialogKind::Message), 1);
        EXPECT_EQ(rig.dialogs.last(DialogKind::Message)->text, "Die Marken konnten nicht gespeichert werden. Verwerfen?");
        EXPECT_EQ(contents(rig.marks), "01:23.4 Chorus\r\n105:07.5\r\nPause\r\n");
        EXPECT_TRUE(tempFilesIn(rig.media).empty());
        // Discarding lets the other video's marks load in place of the unsaved ones.
        if (answer == mrYes) {
            EXPECT_EQ(vz.FileName, rig.media + "/Andere.txt");
            EXPECT_EQ(vz.ZeitRichEdit.lines(), std::vector<std::string>{"00:10.0 Anders"});
            continue;
        }
        // Kept: the list and its file stay; the space came back, so hiding
        // the window writes them.
        EXPECT_EQ(vz.FileName, rig.marks);
        EXPECT_EQ(vz.ZeitRichEdit.lines().back(), "03:21.3");
        EXPECT_TRUE(vz.visible());
        // The limit is lifted again, so hiding the window writes the kept list.
        vz.hide();
        EXPECT_EQ(contents(rig.marks), "01:23.4 Chorus\r\n105:07.5\r\nPause\r\n03:21.3\r\n");
        EXPECT_EQ(contents(rig.media + "/Andere.txt"), "00:10.0 Anders\r\n");
    }
}

}  // namespace
}  // namespace qb::singalo::testing
