// Saving when the disk fills up and onto a FAT stick: the user's title is
// either the old one byte for byte or the whole new one, with a message when
// it is the old one, and no temporary file stays behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/audio/testing/lame.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/testing/temp_home.h"
#include "tagsmith/lame_output.h"
#include "tagsmith/mp3_tags.h"
#include "tagsmith/tests/tagsmith_harness.h"
#include "tagsmith/tests/test_disks.h"
#include "tagsmith/wave_form.h"

namespace qb::tagsmith {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// A title of `seconds` at 256 kbit/s behind an ID3v2 tag (so it is decoded
// at once and re-encoded when saved), named as Tagsmith names it.
std::string longTitle(const std::string& folder, double seconds) {
    static Bytes sound;
    static double made = 0;
    if (made != seconds) {
        const std::string dir = qb::testing::makeTempDir("long");
        audiotest::writeWav(dir + "/t.wav", audiotest::sine(440, 0.3, seconds));
        if (!audiotest::runLame({"--cbr", "-b", "256"}, dir + "/t.wav", dir + "/t.mp3")) return {};
        sound = fileBytes(dir + "/t.mp3");
        made = seconds;
    }
    Bytes file = tagV2(3, [] {
        Bytes f = textFrame("TPE1", "Band");
        append(f, textFrame("TIT2", "Song"));
        return f;
    }());
    append(file, sound);
    return writeFile(folder + "/Band_-_Song.mp3", file);
}

// The entries of a folder whose name starts with ".Tagsmith-".
std::vector<std::string> leftovers(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().filename().string().rfind(".Tagsmith-", 0) == 0) found.push_back(e.path().filename().string());
    return found;
}

std::vector<std::string> names(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) found.push_back(e.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

// lame that reports success over output it did not write whole (what a
// full disk does to the decoder), in three ways.
TEST(SaveDisks, LameOutputThatIsNotWholeNeverReplacesTheTitle) {
    ASSERT_TRUE(audiotest::haveLame());
    const struct {
        const char* what;
        const char* script;
    } cases[] = {
        {"decode cut, header states the whole length",
         "for a; do last=$a; done\nlame \"$@\" || exit $?\n"
         "[ \"$1\" = --decode ] && truncate -s 300000 \"$last\"\nexit 0\n"},
        {"encode cut",
         "for a; do last=$a; done\nlame \"$@\" || exit $?\n"
         "[ \"$1\" = --decode ] || truncate -s 100000 \"$last\"\nexit 0\n"},
        {"encode cut in the middle, its tag kept at the end",
         "for a; do last=$a; done\nlame \"$@\" || exit $?\n[ \"$1\" = --decode ] && exit 0\n"
         "head -c 100000 \"$last\" > \"$last.x\"; tail -c 128 \"$last\" >> \"$last.x\"; cat \"$last.x\" > \"$last\"\n"
         "rm \"$last.x\"\nexit 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tagsmith t;
        t.runPrograms();
        t.standIn("lame", c.script);
        TMp3Form& f = t.form();
        const std::string title = longTitle(t.music, 4.0);
        const Bytes before = fileBytes(title);
        f.ladedatei(title);
        ASSERT_FALSE(f.directTagMode);
        ASSERT_EQ(f.outputPath(), title);
        f.FileSaveItemClick();
        EXPECT_EQ(messages(t), "Fehler beim Speichern\n");
        EXPECT_EQ(fileBytes(title), before);
        EXPECT_EQ(leftovers(t.music), std::vector<std::string>{});
    }
}

TEST(SaveDisks, LamesOwnByteCountTellsAWholeMp3FromACutOne) {
    ASSERT_TRUE(audiotest::haveLame());
    const std::string dir = qb::testing::makeTempDir("count");
    audiotest::writeWav(dir + "/t.wav", audiotest::sine(440, 0.3, 2.0));
    ASSERT_TRUE(audiotest::runLame({"-b", "192", "--id3v1-only", "--tt", "Song"}, dir + "/t.wav", dir + "/t.mp3"));
    const Bytes whole = fileBytes(dir + "/t.mp3");
    Bytes middleCut(whole.begin(), whole.begin() + 20000);
    middleCut.insert(middleCut.end(), whole.end() - 128, whole.end());
    Bytes noTag(whole.begin(), whole.end() - 128);
    const struct {
        const char* what;
        Bytes bytes;
        bool whole;
    } cases[] = {{"whole", whole, true}, {"cut, tag kept", middleCut, false}, {"no tag", noTag, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(dir + "/x.mp3", c.bytes);
        const int fd = ::open((dir + "/x.mp3").c_str(), O_RDONLY);
        EXPECT_EQ(wholeEncodedMp3(fd), c.whole);
        ::close(fd);
    }
    EXPECT_EQ(statedSoundBytes(whole.data(), 64), static_cast<std::int64_t>(whole.size()) - 128);
}

// A disk that fills up in the middle of lame's work: in the decode (the work
// folder is full) and in the encode (the music folder is full).
TEST(SaveDisks, TheTitleStaysByteForByteWhenTheDiskFillsInTheDecodeOrTheEncode) {
    ASSERT_TRUE(audiotest::haveLame());
    for (const bool inDecode : {true, false}) {
        SCOPED_TRACE(inDecode ? "decode" : "encode");
        Tagsmith t;
        t.runPrograms();
        TMp3Form& f = t.form();
        // Ten seconds: 320 kB as MP3, 1.7 MB decoded, 240 kB encoded again.
        const std::string made = longTitle(t.home, 10.0);
        ASSERT_FALSE(made.empty());
        const Bytes before = fileBytes(made);
        const long long disk = inDecode ? 1 << 20 : (static_cast<long long>(before.size()) + 100000) / 4096 * 4096;
        SmallDisk small(inDecode ? f.workFolder : t.music, disk);
        if (!small.whyNot().empty()) GTEST_SKIP() << "no small disk: " << small.whyNot();
        const std::string title = writeFile(t.music + "/Band_-_Song.mp3", before);
        f.ladedatei(title);
        ASSERT_EQ(f.outputPath(), title);
        // The disk filled where it should: lame decoded less than the title,
        // or the decode was whole.
        ASSERT_EQ(f.soundCut, inDecode);
        f.FileSaveItemClick();
        if (!inDecode) {
            EXPECT_NE(f.lameOutput.find("Error writing"), std::string::npos) << f.lameOutput;
        }
        EXPECT_EQ(messages(t), "Fehler beim Speichern\n");
        EXPECT_EQ(fileBytes(title), before);
        EXPECT_EQ(leftovers(t.music), std::vector<std::string>{});
    }
}

// The saves of a FAT stick through FUSE, where the file system keeps no
// permissions (fchmod: ENOSYS), has no hard links and finds a name in any
// capitals.
TEST(SaveDisks, EverySaveWorksOnAFatStick) {
    ASSERT_TRUE(audiotest::haveLame());
    Tagsmith t;
    t.runPrograms();
    TMp3Form& f = t.form();
    const std::string stick = t.home + "/stick";
    fs::create_directories(stick);
    FatStick fat(t.home + "/stick.img", stick);
    if (!fat.whyNot().empty()) GTEST_SKIP() << "no FAT stick: " << fat.whyNot();

    // A new file (the WAV's sound re-encoded), a re-encoding in place and a
    // tag-only save, the last two changing only the capitals of the name.
    quietWav(stick + "/Neu - Titel.wav", 1.0);
    Bytes hoch = lameSound(256);
    append(hoch, tagV1("Lied", "Hoch", "Album", "1999", "", 7, 17));
    writeFile(stick + "/hoch_-_lied.mp3", hoch);
    Bytes tagged = lameSound(128);
    append(tagged, tagV1("Song", "Band", "Album", "1999", "", 7, 17));
    writeFile(stick + "/band_-_song.mp3", tagged);
    const struct {
        const char* load;
        const char* saved;
        bool sameSound;
    } cases[] = {
        {"Neu - Titel.wav", "Neu_-_Titel.mp3", false},
        {"hoch_-_lied.mp3", "Hoch_-_Lied.mp3", false},
        {"band_-_song.mp3", "Band_-_Song.mp3", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.load);
        t.dialogs.clear();
        const Bytes old = fileBytes(stick + "/" + c.load);
        f.ladedatei(stick + "/" + c.load);
        ASSERT_EQ(f.DateinameEdit.text(), c.saved);
        f.FileSaveItemClick();
        EXPECT_EQ(messages(t), "") << f.lameOutput;
        const std::vector<std::string> now = names(stick);
        EXPECT_NE(std::find(now.begin(), now.end(), c.saved), now.end()) << c.saved << " not listed";
        EXPECT_EQ(leftovers(stick), std::vector<std::string>{});
        const Bytes saved = fileBytes(stick + "/" + c.saved);
        ASSERT_TRUE(startsWithFrame(saved.data(), saved.size()));
        if (c.sameSound) {
            EXPECT_TRUE(std::equal(old.begin(), old.end() - 128, saved.begin()))
                << old.size() << " " << saved.size() << " "
                << (std::mismatch(old.begin(), old.end(), saved.begin()).first - old.begin());
        }
    }
    EXPECT_EQ(names(stick),
              (std::vector<std::string>{"Band_-_Song.mp3", "Hoch_-_Lied.mp3", "Neu - Titel.wav", "Neu_-_Titel.mp3"}));
}

}  // namespace
}  // namespace qb::tagsmith
