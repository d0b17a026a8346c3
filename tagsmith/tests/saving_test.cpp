// Saving: tag-only in place (appended when the file has none), the
// placeholder, re-encoding through the real lame into a temporary file that
// replaces the target only on success, "Speichern unter..." and its filters,
// and a stand-in lame that fails or dies half-way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/audio/decode_mp3.h"
#include "platform/audio/testing/lame.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/core/text.h"
#include "tagsmith/id3v1_record.h"
#include "tagsmith/mp3_tags.h"
#include "tagsmith/tests/tagsmith_harness.h"

namespace qb::tagsmith {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// The ID3v1 fields of a file's last 128 bytes.
TagFields tagOf(const Bytes& file) {
    TagFields f;
    // A file shorter than a tag or without one leaves f default-constructed; otherwise the
    // 128-byte tag is read from size minus 128, so callers can compare fields without checking for
    // a tag first.
    if (hasId3v1(file.data(), file.size())) readId3v1(file.data() + file.size() - 128, f);
    return f;
}

// Names of the files of a folder (not its sub-folders), sorted.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    // Sub-folders are skipped and the names sorted, so tests can compare against a fixed list
    // whatever order the directory iterator yields.
    for (const auto& e : fs::directory_iterator(dir))
        if (!e.is_directory()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The user clicks into the file name field and types a name.
void typeName(TMp3Form& f, const std::string& name) {
    // The field gets focus before its text changes, as when the user clicks into it and types.
    f.DateinameEdit.setFocus();
    f.DateinameEdit.setText(name);
}

// An MP3 made by lame with an ID3v1 tag (Band - Song), saved tag-only.
std::string taggedMp3(const Tagsmith& t, const std::string& name, bool withTag = true) {
    // withTag false gives the bare lame output with no ID3v1 block, which the appending test
    // relies on.
    Bytes file = lameSound(128);
    if (withTag) append(file, tagV1("Song", "Band", "Album", "1999", "", 7, 17));
    return writeFile(t.music + "/" + name, file);
}

TEST(Saving, TagOnlyUnderANewNameRenamesAndChangesOnlyTheLast128Bytes) {
    Tagsmith t;
    TMp3Form& f = t.form();
    const std::string p = taggedMp3(t, "Datei.mp3");
    const Bytes before = fileBytes(p);
    f.ladedatei(p);
    ASSERT_TRUE(f.directTagMode);
    f.TitelEdit.setText("Grüße aus Köln");
    f.KuenstlerEdit.setText("Bänd");
    f.TitelnrMaskEdit.setText("12");
    typeName(f, "Neu.mp3");
    f.FileSaveItemClick();
    EXPECT_EQ(messages(t), "");
    EXPECT_FALSE(fs::exists(p));
    const std::string out = t.music + "/Neu.mp3";
    EXPECT_EQ(f.currentFile, out);
    const Bytes after = fileBytes(out);
    // Equal sizes show the existing tag was overwritten in place, not a second one appended.
    ASSERT_EQ(after.size(), before.size());
    // Every byte before the last 128 is compared, so audio frames are untouched by a tag-only
    // save.
    EXPECT_TRUE(std::equal(before.begin(), before.end() - 128, after.begin()));
    // The umlauts as ISO-8859-1 bytes, cut and zero-filled.
    const std::string title = text::utf8ToLatin1("Grüße aus Köln");
    // The title starts 3 bytes into the tag, after "TAG"; "Grüße aus Köln" is 14 characters and 14
    // Latin-1 bytes, one per umlaut or ß.
    EXPECT_EQ(std::string(after.end() - 125, after.end() - 125 + 14), title);
    // The byte right after the 14 title bytes must be zero, showing the rest of the field is
    // zero-filled.
    EXPECT_EQ(after[after.size() - 125 + 14], 0);
    const TagFields tag = tagOf(after);
    EXPECT_EQ(tag.title, "Grüße aus Köln");
    EXPECT_EQ(tag.artist, "Bänd");
    EXPECT_EQ(tag.track, "12");

    // Saved once: Save is off, and a second save writes nothing ...
    EXPECT_FALSE(f.saveAllowed);
    EXPECT_FALSE(f.FileSaveItem.enabled());
    f.TitelEdit.setText("Anders");
    f.FileSaveItemClick();
    EXPECT_EQ(fileBytes(out), after);
    // ... until the title is loaded again.
    f.ladedatei(out);
    EXPECT_TRUE(f.FileSaveItem.enabled());
    f.TitelEdit.setText("Anders");
    f.FileSaveItemClick();
    EXPECT_EQ(tagOf(fileBytes(f.currentFile)).title, "Anders");
}

// Each entry pairs a genre combo index with the byte expected as the tag's last byte; index 0 and
// no selection (-1) both give 13.
TEST(Saving, AFileWithoutATagGetsItAppendedAndGenresMapToTheirBytes) {
    const struct {
        int index;
        int byte;
    } genres[] = {{1, 82}, {0, 13}, {-1, 13}, {19, 17}};
    for (const auto& g : genres) {
        // Every pass builds its own Tagsmith, so each genre starts from a fresh folder and a file
        // without a tag.
        SCOPED_TRACE(g.index);
        Tagsmith t;
        TMp3Form& f = t.form();
        const std::string p = taggedMp3(t, "ohne.mp3", false);
        const Bytes before = fileBytes(p);
        f.ladedatei(p);
        ASSERT_TRUE(f.directTagMode);
        f.GenreComboBox.setItemIndex(g.index);
        typeName(f, "ohne.mp3");
        // speichern is called directly here, not through the menu click.
        f.speichern();
        const Bytes after = fileBytes(p);
        // Exactly 128 bytes are added and the original bytes stay as a prefix, so the tag is
        // appended at the end.
        ASSERT_EQ(after.size(), before.size() + 128);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
        // The genre is the final byte of an ID3v1 tag.
        EXPECT_EQ(after.back(), g.byte);
    }
}

TEST(Saving, RenamingOntoAnotherFileIsRefusedForTagAndPlaceholder) {
    Tagsmith t;
    TMp3Form& f = t.form();
    // The other file is not even an MP3; its content must survive the refused rename byte for
    // byte.
    const std::string other = writeFile(t.music + "/Andere.mp3", bytesOf("nicht anfassen"));
    const std::string p = taggedMp3(t, "Datei.mp3");
    const Bytes before = fileBytes(p);
    f.ladedatei(p);
    typeName(f, "Andere.mp3");
    f.FileSaveItemClick();
    EXPECT_EQ(messages(t), "Fehler beim Speichern\n");
    EXPECT_EQ(fileBytes(p), before);
    EXPECT_EQ(fileBytes(other), bytesOf("nicht anfassen"));
    EXPECT_EQ(f.currentFile, p);
    // Nothing was saved, so Save stays enabled and currentFile still names the original.
    EXPECT_TRUE(f.FileSaveItem.enabled());  // nothing was saved

    // Clearing the recorded dialogs makes the next messages check see only the placeholder's
    // error.
    t.dialogs.clear();
    // A placeholder is four CRLF lines; as the later check shows, the second line holds the title.
    const std::string mp0 = writeFile(t.music + "/Platz.mp0", bytesOf("03\r\nLied\r\nBand\r\nAlbum\r\n"));
    f.ladedatei(mp0);
    ASSERT_TRUE(f.placeholderMode);
    typeName(f, "Andere.mp3");
    f.speichern();
    EXPECT_EQ(messages(t), "Fehler beim Speichern\n");
    EXPECT_EQ(fileBytes(other), bytesOf("nicht anfassen"));
    // To a free name the placeholder moves and gets its four lines.
    f.TitelEdit.setText("Neues Lied");
    typeName(f, "Frei.mp0");
    f.speichern();
    EXPECT_FALSE(fs::exists(mp0));
    // The old placeholder is gone and the new one carries the edited title with the other three
    // lines unchanged.
    EXPECT_EQ(fileBytes(t.music + "/Frei.mp0"), bytesOf("03\r\nNeues Lied\r\nBand\r\nAlbum\r\n"));
}

TEST(Saving, TagTextReachesLameAsTheTagHoldsIt) {
    // Without runPrograms, lame is only recorded, so the save sees no output file.
    Tagsmith t;  // lame recorded, not run
    TMp3Form& f = t.form();
    f.ladedatei(quietWav(t.music + "/Band - Song.wav"));
    ASSERT_TRUE(f.FileSaveItem.enabled());
    f.TitelEdit.setText("Grüße \"zitiert\" €");
    f.GenreComboBox.setItemIndex(1);
    f.BitrateComboBox.setText("128");
    f.FileSaveItemClick();
    ASSERT_EQ(t.processes.runs.size(), 1u);
    const auto& run = t.processes.runs[0];
    EXPECT_EQ(run.program, "lame");
    // lame gets LC_ALL set to C.UTF-8 as its only environment entry.
    EXPECT_EQ(run.env, (Processes::Environment{{"LC_ALL", "C.UTF-8"}}));
    const std::vector<std::string> head(run.args.begin(), run.args.begin() + 6);
    // Umlauts and quotes pass as typed, but the euro sign, which ISO-8859-1 lacks, arrives as "?",
    // so lame gets what the ID3v1 tag can hold.
    EXPECT_EQ(head, (std::vector<std::string>{"-b", "128", "-h", "--id3v1-only", "--tt", "Grüße \"zitiert\" ?"}));
    // The genre byte for index 1 comes third from the end, followed by the work folder's Temp.wav
    // as the input.
    EXPECT_EQ(run.args[run.args.size() - 3], "82");
    EXPECT_EQ(run.args[run.args.size() - 2], f.workFolder + "Temp.wav");
    // The recorded lame wrote nothing: that is no success.
    EXPECT_EQ(messages(t), "Fehler beim Speichern\n");
    EXPECT_FALSE(fs::exists(f.outputPath()));
}

TEST(Saving, ReencodingWritesAFrameFirstFileWithOnlyTheOldTag) {
    // This test needs a real lame binary, and runPrograms lets it run.
    ASSERT_TRUE(audiotest::haveLame());
    Tagsmith t;
    t.runPrograms();
    TMp3Form& f = t.form();
    f.ladedatei(quietWav(t.music + "/Band - Song.wav"));
    TWaveForm& w = *t.program.WaveForm;
    w.NormalBitBtn.click();
    const std::int64_t trimmed = w.sound.frameCount();
    // After the click the sound must be shorter than two seconds at 44100 frames per second plus
    // 100 frames; that length is the reference for the decode check.
    ASSERT_LT(trimmed, 2 * 44100 + 100);
    f.KuenstlerEdit.setText("Band");
    f.TitelEdit.setText("Grüße");
    f.GenreComboBox.setItemIndex(1);
    f.BitrateComboBox.setText("128");
    f.setzedateiname();
    f.FileSaveItemClick();
    EXPECT_EQ(messages(t), "");
    const std::string out = f.outputPath();
    ASSERT_TRUE(fs::exists(out)) << f.lameOutput;
    // Only the source WAV and the result are in the folder, so no temporary file is left after a
    // successful encode.
    EXPECT_EQ(filesIn(t.music), (std::vector<std::string>{"Band - Song.wav", fs::path(out).filename().string()}));
    const Bytes b = fileBytes(out);
    ASSERT_GT(b.size(), 1000u);
    EXPECT_TRUE(startsWithFrame(b.data(), b.size()));
    EXPECT_FALSE(hasId3v2(b.data(), b.size()));
    // The file starts with an MPEG frame and no ID3v2 header, and the first frame has the chosen
    // 128 kbit/s.
    EXPECT_EQ(firstFrameBitrate(b.data(), b.size()), 128);
    const TagFields tag = tagOf(b);
    EXPECT_EQ(tag.title, "Grüße");
    EXPECT_EQ(tag.artist, "Band");
    // The last byte is the genre byte for combo index 1, as in the appending test.
    EXPECT_EQ(b.back(), 82);
    Pcm pcm;
    ASSERT_TRUE(decodeMp3(out, pcm));
    // The decoded length may differ from the trimmed sound by at most one MP3 frame of 1152
    // samples.
    EXPECT_NEAR(static_cast<double>(pcm.frames()), static_cast<double>(trimmed), 1152.0);
}

TEST(Saving, AReencodedTitleWithAJpegCoverGetsItsJpgBeside) {
    Tagsmith t;
    t.runPrograms();
    TMp3Form& f = t.form();
    const Bytes jpeg = jpegPicture(16, 16, 200, 20, 20);
    // The APIC body is an encoding byte 0, the MIME type, its zero terminator, picture type 3, an
    // empty zero-terminated description and then the JPEG bytes.
    Bytes apic{0};
    append(apic, bytesOf("image/jpeg"));
    apic.insert(apic.end(), {0, 3, 0});
    append(apic, jpeg);
    Bytes file = tagV2(3, [&] {
        Bytes frames = textFrame("TIT2", "Lied");
        append(frames, textFrame("TPE1", "Band"));
        append(frames, frame("APIC", apic));
        return frames;
    }());
    // At 256 kbit/s the file is not tagged in place but decoded to a wave and re-encoded, as the
    // asserts below check.
    append(file, lameSound(256));  // above 192 kbit/s: decoded and re-encoded
    f.ladedatei(writeFile(t.music + "/hoch.mp3", file));
    ASSERT_FALSE(f.directTagMode);
    ASSERT_TRUE(f.CoverImage.visible());
    ASSERT_TRUE(t.program.WaveForm->waveLoaded) << f.lameOutput;
    typeName(f, "Neu.mp3");
    f.FileSaveItemClick();
    EXPECT_EQ(messages(t), "");
    EXPECT_TRUE(fs::exists(t.music + "/Neu.mp3"));
    // The cover is written as raw JPEG bytes beside the new MP3 under the same stem.
    EXPECT_EQ(fileBytes(t.music + "/Neu.jpg"), jpeg);
    EXPECT_TRUE(fs::exists(t.music + "/hoch.mp3"));  // the source stays
}

TEST(Saving, SaveAsWithTheWavFilterWritesAWavFile) {
    Tagsmith t;
    t.runPrograms();
    TMp3Form& f = t.form();
    f.ladedatei(taggedMp3(t, "Datei.mp3"));
    ASSERT_TRUE(f.directTagMode);
    ASSERT_FALSE(t.program.WaveForm->waveLoaded);
    const std::string chosen = t.home + "/export/Name.mp3";
    fs::create_directories(t.home + "/export");
    // Filter index 2 is the second entry of the filter string, the WAV filter.
    t.dialogs.answerSave(chosen, 2);
    f.FileSaveAsItemClick();
    const DialogCall* d = t.dialogs.last(DialogKind::SaveFile);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->file.filter, "Musik-Datei(*.mp3)|*.mp3|Musik-Datei(*.wav)|*.wav|Text-Datei(*.txt)|*.txt");
    EXPECT_TRUE(d->file.overwritePrompt);
    // The chosen name ends in .mp3, yet nothing is written there; the WAV export uses the same
    // stem with .wav.
    EXPECT_FALSE(fs::exists(chosen));
    const Bytes wav = fileBytes(t.home + "/export/Name.wav");
    // The file must be longer than the 44 bytes of a RIFF/WAVE header.
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");

    // The MP3 filter takes folder and name from the chosen path, then saves.
    t.dialogs.answerSave(t.home + "/export/Tag.mp3", 1);
    f.FileSaveAsItemClick();
    EXPECT_EQ(f.OrdnerxLabel.caption(), t.home + "/export/");
    EXPECT_EQ(f.currentFile, t.home + "/export/Tag.mp3");
    EXPECT_TRUE(fs::exists(t.home + "/export/Tag.mp3"));
    EXPECT_EQ(messages(t), "");
}

// A stand-in lame in the program's folder (found before the real one) that
// writes half a file and then fails or is killed: the user's file stays.
TEST(Saving, AFailedOrKilledLameLeavesTheUsersFilesAsTheyWere) {
    const struct {
        const char* what;
        const char* script;
    } standIns[] = {
        {"fails", "for a; do out=$a; done\nprintf 'halb' > \"$out\"\necho 'Error: kaputt' >&2\nexit 1\n"},
        {"killed", "for a; do out=$a; done\nprintf '\\377\\373halb' > \"$out\"\nkill -9 $$\n"},
        {"writes garbage", "for a; do out=$a; done\nprintf 'kein mp3' > \"$out\"\nexit 0\n"},
    };
    for (const auto& s : standIns) {
        SCOPED_TRACE(s.what);
        Tagsmith t;
        t.runPrograms();
        TMp3Form& f = t.form();
        f.ladedatei(quietWav(t.music + "/Band - Song.wav"));
        f.setzedateiname();
        const std::string out = f.outputPath();
        // A file already sits at the output path, so the save first asks whether to replace it.
        writeFile(out, bytesOf("die alte Datei"));
        t.standIn("lame", s.script);
        // Answering yes gets past the replace prompt and into the encoding.
        t.dialogs.answerMessage(mrYes);  // replace the old file
        f.FileSaveItemClick();
        // The messages are the replace prompt followed by the error; even the script that exits 0
        // writes no usable MP3 and fails.
        EXPECT_EQ(messages(t), "Die Datei \"" + fs::path(out).filename().string() +
                                   "\" gibt es schon. Soll sie ersetzt werden?\nFehler beim Speichern\n");
        // The old content survives and the folder holds no extra file, so lame's half-written
        // output never replaced the target.
        EXPECT_EQ(fileBytes(out), bytesOf("die alte Datei"));
        EXPECT_EQ(filesIn(t.music), (std::vector<std::string>{"Band - Song.wav", fs::path(out).filename().string()}));
        EXPECT_TRUE(f.FileSaveItem.enabled());
    }
}

TEST(Saving, ADecodingThatFailsLeavesNoOlderSoundForTheNewTitle) {
    Tagsmith t;
    t.runPrograms();
    TMp3Form& f = t.form();
    // A Temp.wav from an older sound is left in the work folder before the failing decode.
    writeFile(f.workFolder + "Temp.wav", fileBytes(quietWav(t.home + "/alt.wav")));
    t.standIn("lame", "exit 1\n");
    f.ladedatei(writeFile(t.music + "/hoch.mp3", lameSound(256)));
    // The stale Temp.wav must not count as the new title's sound: no wave is loaded, the wait
    // label shows ".", and Save stays off.
    EXPECT_FALSE(t.program.WaveForm->waveLoaded);
    EXPECT_EQ(f.WaitLabel.caption(), ".");
    EXPECT_FALSE(f.FileSaveItem.enabled());
}

}  // namespace
}  // namespace qb::tagsmith
