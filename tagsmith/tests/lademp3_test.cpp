/*
 * Drives TMp3Form::ladedatei through the Tagsmith harness on MP3 files built in memory from
 * lame-made sound plus ID3v1 or ID3v2 tags, then checks what the window shows. Each test writes
 * its file under the harness home, loads it, and reads the form's edits, labels, menu states and
 * buffers. Together the tests pin down when a loaded file is kept for tag-only saving
 * (directTagMode) and when it is re-encoded. They also cover how a leading ID3v2 tag is cut off
 * the sound buffer and its cover decoded, and how a file longer than Mp3Buffer::kCapacity keeps
 * its trailing tag but cannot be re-encoded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

#include "platform/audio/testing/wav_writer.h"
#include "tagsmith/tests/tagsmith_harness.h"

namespace qb::tagsmith {
namespace {

using namespace testing;

TEST(Lademp3, TagOnlyFileAt128Kbit) {
    const Bytes& sound = lameSound(128);
    // The size check turns a missing lame into one clear failure instead of a cascade of wrong
    // field values below.
    ASSERT_GT(sound.size(), 1000u) << "lame missing";
    // The file must begin with a frame sync, because the tag-only choice checked below depends on
    // a frame coming first.
    ASSERT_EQ(sound[0], 0xFF);
    ASSERT_EQ(sound[1], 0xFB);
    Tagsmith t;
    TMp3Form& f = t.form();
    Bytes file = sound;
    // The ID3v1 tag goes behind the sound, so the frame stays first; genre byte 17 is expected to
    // show as combo index 19, and track 7 as "07".
    append(file, tagV1("Song", "Band", "Album", "1999", "", 7, 17));
    const std::string p = writeFile(t.home + "/m/Datei.mp3", file);
    f.ladedatei(p);
    EXPECT_TRUE(f.directTagMode);
    EXPECT_EQ(f.sourceBitrate, 128);
    EXPECT_EQ(f.BitratexLabel.caption(), "128");
    // At 128 kbit/s (not above 192) the file is tag-only: the combo keeps its 192 default but in
    // red, while the label shows the source rate. The 256 kbit/s test below expects black.
    EXPECT_EQ(f.BitrateComboBox.text(), "192");
    EXPECT_EQ(f.BitrateComboBox.font().color, clRed);
    EXPECT_FALSE(t.program.WaveForm->visible());
    EXPECT_EQ(f.caption(), "Datei.mp3");
    EXPECT_EQ(f.currentFile, p);
    // Nothing leads the sound here, so the buffer holds the whole file, trailing tag included.
    EXPECT_EQ(f.mp3.length(), file.size());
    EXPECT_EQ(f.KuenstlerEdit.text(), "Band");
    EXPECT_EQ(f.JahrMaskEdit.text(), "1999");
    EXPECT_EQ(f.TitelnrMaskEdit.text(), "07");
    EXPECT_EQ(f.GenreComboBox.itemIndex(), 19);
    // The name is built as artist "_-_" title ".mp3".
    EXPECT_EQ(f.DateinameEdit.text(), "Band_-_Song.mp3");
    EXPECT_TRUE(f.saveAllowed);
    EXPECT_TRUE(f.FileSaveItem.enabled());
    EXPECT_TRUE(f.WaveItem.enabled());
    EXPECT_TRUE(f.FileSaveAsItem.enabled());
}

// 256 kbit/s is above 192, so the file is re-encoded; with no tag, the artist stays empty and the
// name stays "*.mp3".
TEST(Lademp3, HighBitrateIsReencoded) {
    const Bytes& sound = lameSound(256);
    ASSERT_GT(sound.size(), 1000u);
    Tagsmith t;
    TMp3Form& f = t.form();
    f.ladedatei(writeFile(t.home + "/m/hoch.mp3", sound));
    EXPECT_FALSE(f.directTagMode);
    EXPECT_EQ(f.BitratexLabel.caption(), "256");
    EXPECT_EQ(f.BitrateComboBox.text(), "192");
    EXPECT_EQ(f.BitrateComboBox.font().color, clBlack);
    EXPECT_EQ(f.KuenstlerEdit.text(), "");
    EXPECT_EQ(f.DateinameEdit.text(), "*.mp3");
}

TEST(Lademp3, LeadingTagIsCutAndItsPictureShown) {
    const Bytes& sound = lameSound(128);
    ASSERT_GT(sound.size(), 1000u);
    Tagsmith t;
    TMp3Form& f = t.form();
    const Bytes jpeg = jpegPicture(40, 30, 200, 10, 10);
    Bytes pic{0};
    append(pic, bytesOf("image/jpeg"));
    // The zero ends the MIME string, 3 is the picture type, and the last zero ends an empty
    // Latin-1 description.
    pic.insert(pic.end(), {0, 3, 0});
    append(pic, jpeg);
    Bytes frames = frame("APIC", pic, 4);
    // Encoding byte 3 marks the TIT2 text as UTF-8.
    Bytes utf8{3};
    append(utf8, bytesOf("Grüße"));
    append(frames, frame("TIT2", utf8, 4));
    append(frames, textFrame("TPE1", "Band", 4));
    append(frames, textFrame("TCON", "Pop", 4));
    Bytes file = tagV2(4, frames);
    const std::size_t tagSize = file.size();
    append(file, sound);
    f.ladedatei(writeFile(t.home + "/m/bild.mp3", file));
    EXPECT_EQ(f.TitelEdit.text(), "Grüße");
    EXPECT_EQ(f.KuenstlerEdit.text(), "Band");
    EXPECT_EQ(f.GenreComboBox.itemIndex(), 15);
    // The buffer holds only the sound: the file minus the leading tag, starting at the frame sync.
    EXPECT_EQ(f.mp3.length(), file.size() - tagSize);
    EXPECT_EQ(f.mp3.data()[0], 0xFF);
    EXPECT_FALSE(f.directTagMode);         // a leading tag: re-encoded
    EXPECT_FALSE(f.SaveBitBtn.enabled());  // nothing to save until the sound is decoded
    EXPECT_EQ(f.sourceBitrate, 128);
    ASSERT_TRUE(f.CoverImage.visible());
    EXPECT_EQ(f.CoverImage.bitmap().width(), 40);
    // The middle pixel of the 40x30 picture must keep its red fill colour (200, 10, 10); the
    // limits leave room for JPEG loss.
    const Color c = f.CoverImage.bitmap().pixel(20, 15);
    EXPECT_GT(redOf(c), 180);
    EXPECT_LT(greenOf(c), 40);
    EXPECT_EQ(audiotest::readBytes(f.workFolder + "Temp.jpg").size(), jpeg.size());
    // In the built name, "ü" becomes "ue" and "ß" becomes "ss".
    EXPECT_EQ(f.DateinameEdit.text(), "Band_-_Gruesse.mp3");
}

TEST(Lademp3, PngIsWrittenNotShownAndDamagedJpegSkipped) {
    Tagsmith t;
    TMp3Form& f = t.form();
    Bytes png{0};
    append(png, bytesOf("image/png"));
    // Only the four bytes after the description terminator are picture data, which is why Temp.png
    // must be 4 bytes.
    png.insert(png.end(), {0, 3, 0, 0x89, 'P', 'N', 'G'});
    Bytes file = tagV2(3, frame("APIC", png));
    append(file, lameSound(128));
    f.ladedatei(writeFile(t.home + "/m/png.mp3", file));
    EXPECT_FALSE(f.CoverImage.visible());
    EXPECT_EQ(audiotest::readBytes(f.workFolder + "Temp.png").size(), 4u);

    Bytes bad{0};
    append(bad, bytesOf("image/jpeg"));
    // A JPEG start marker followed by junk must fail to decode without the window staying
    // disabled.
    bad.insert(bad.end(), {0, 3, 0, 0xFF, 0xD8, 0x00, 0x13});
    Bytes broken = tagV2(3, frame("APIC", bad));
    append(broken, lameSound(128));
    f.ladedatei(writeFile(t.home + "/m/kaputt.mp3", broken));
    EXPECT_FALSE(f.CoverImage.visible());
    EXPECT_TRUE(f.KuenstlerEdit.enabled());  // the window is not left locked
}

// A cover of a few hundred bytes that declares 8192 x 8192 pixels is decoded
// at the size of the cover box, not whole.
TEST(Lademp3, AHugeDeclaredCoverIsDecodedAtTheSizeItIsShown) {
    Tagsmith t;
    TMp3Form& f = t.form();
    Bytes jpeg = jpegPicture(16, 16, 10, 200, 10);
    // The bound i + 9 keeps the writes up to jpeg[i + 8] inside the buffer.
    for (std::size_t i = 0; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            // In the SOF0 segment, the marker is followed by two length bytes and a precision
            // byte, then a big-endian height (i+5, i+6) and width (i+7, i+8); 0x20 0x00 is 8192.
            jpeg[i + 5] = jpeg[i + 7] = 0x20;  // 8192
            jpeg[i + 6] = jpeg[i + 8] = 0;
        } else if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
            jpeg.resize(i + 20);  // cut after its header: libjpeg pads the rest
            break;
        }
    Bytes pic{0};
    append(pic, bytesOf("image/jpeg"));
    pic.insert(pic.end(), {0, 3, 0});
    append(pic, jpeg);
    Bytes file = tagV2(3, frame("APIC", pic));
    append(file, lameSound(128));
    f.ladedatei(writeFile(t.home + "/m/riesig.mp3", file));
    ASSERT_TRUE(f.CoverImage.visible());
    // The shown bitmap is no wider or taller than the cover box, yet not empty.
    EXPECT_LE(f.CoverImage.bitmap().width(), f.CoverImage.width());
    EXPECT_LE(f.CoverImage.bitmap().height(), f.CoverImage.height());
    EXPECT_GT(f.CoverImage.bitmap().width(), 0);
}

TEST(Lademp3, OldTagVersionGivesNoTitleData) {
    Tagsmith t;
    TMp3Form& f = t.form();
    // A version 2.2 frame has a three-letter ID and three size bytes; its tag is skipped whole,
    // though no field is read from it.
    Bytes file = tagV2(2, Bytes{'T', 'T', '2', 0, 0, 5, 0, 'S', 'o', 'n'});
    const std::size_t tagSize = file.size();
    append(file, lameSound(128));
    f.ladedatei(writeFile(t.home + "/m/alt.mp3", file));
    EXPECT_EQ(f.TitelEdit.text(), "");
    EXPECT_EQ(f.mp3.length(), file.size() - tagSize);
}

TEST(Lademp3, UntaggedFileKeepsStarNameAndCannotBeSavedUnderIt) {
    Tagsmith t;
    TMp3Form& f = t.form();
    Bytes file = lameSound(128);
    // Only the 'T' of the trailer marker is present, so hasId3v1 finds no tag.
    file[file.size() - 128] = 'T';  // one byte is no tag
    const std::string p = writeFile(t.home + "/m/ohne.mp3", file);
    f.ladedatei(p);
    EXPECT_EQ(f.KuenstlerEdit.text(), "");
    EXPECT_EQ(f.JahrMaskEdit.text(), "0000");
    EXPECT_EQ(f.GenreComboBox.itemIndex(), 0);
    EXPECT_EQ(f.DateinameEdit.text(), "*.mp3");
    ASSERT_TRUE(f.FileSaveItem.enabled());
    // This queues the OK answer for the error message the save shows; a save to "*.mp3" must fail
    // and leave the file byte for byte.
    t.dialogs.answerMessage(mrOk);
    f.FileSaveItem.click();
    ASSERT_EQ(t.dialogs.count(DialogKind::Message), 1);
    EXPECT_EQ(t.dialogs.last(DialogKind::Message)->text, "Fehler beim Speichern");
    EXPECT_EQ(audiotest::readBytes(p).size(), file.size());
    EXPECT_TRUE(std::filesystem::exists(p));
}

// A file that cannot be opened still clears the fields, shows no dialog and puts the caption back
// to the program name.
TEST(Lademp3, MissingFileLeavesClearedFields) {
    Tagsmith t;
    TMp3Form& f = t.form();
    f.KuenstlerEdit.setText("alt");
    f.ladedatei(t.home + "/m/gibtsnicht.mp3");
    EXPECT_EQ(f.KuenstlerEdit.text(), "");
    EXPECT_FALSE(f.saveAllowed);
    EXPECT_FALSE(f.FileSaveItem.enabled());
    EXPECT_EQ(f.caption(), "Tagsmith");
    EXPECT_EQ(t.dialogs.calls().size(), 0u);
}

TEST(Lademp3, FileLongerThanTheBufferIsNotReencoded) {
    Tagsmith t;
    TMp3Form& f = t.form();
    const std::string p = t.home + "/m/riesig.mp3";
    Bytes head = tagV2(3, textFrame("TIT2", "Lang"));
    append(head, lameSound(256));
    writeFile(p, head);
    // Growing the file past kCapacity makes the load cut the buffer, which sets mp3Cut.
    ASSERT_EQ(::truncate(p.c_str(), off_t(Mp3Buffer::kCapacity) + 1000), 0);  // sparse rest
    f.ladedatei(p);
    EXPECT_TRUE(f.mp3Cut);
    EXPECT_EQ(f.TitelEdit.text(), "Lang");
    EXPECT_FALSE(f.directTagMode);
    f.KuenstlerEdit.setText("Band");
    // The name is rebuilt from the new artist; the save then refuses to re-encode, and the file
    // keeps its size.
    f.setzedateiname();
    t.dialogs.answerMessage(mrOk);
    f.speichern();
    ASSERT_EQ(t.dialogs.count(DialogKind::Message), 1);
    EXPECT_EQ(t.dialogs.last(DialogKind::Message)->text, "Die Datei ist zu groß zum Umwandeln.");
    EXPECT_EQ(std::filesystem::file_size(p), Mp3Buffer::kCapacity + 1000);
}

TEST(Lademp3, FileLongerThanTheBufferKeepsItsId3v1TagAndTagOnlyChoice) {
    // 128 kbit/s sound, a sparse middle beyond the buffer, the ID3v1 tag at
    // the file's real end (not at the end of what the buffer holds).
    Tagsmith t;
    TMp3Form& f = t.form();
    const std::string p = t.home + "/m/riesig_v1.mp3";
    writeFile(p, lameSound(128));
    const off_t size = off_t(Mp3Buffer::kCapacity) + 1000;
    // The file is cut 128 bytes short of its size, so the appended tag ends exactly at the real
    // end, beyond what the buffer holds.
    ASSERT_EQ(::truncate(p.c_str(), size - 128), 0);
    const Bytes tag = tagV1("Song", "Band", "Album", "2003", "", 4, 17);
    const int fd = ::open(p.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, tag.data(), tag.size()), ssize_t(tag.size()));
    ::close(fd);
    f.ladedatei(p);
    EXPECT_TRUE(f.mp3Cut);
    EXPECT_EQ(f.TitelEdit.text(), "Song");
    EXPECT_EQ(f.KuenstlerEdit.text(), "Band");
    EXPECT_EQ(f.AlbumEdit.text(), "Album");
    EXPECT_EQ(f.JahrMaskEdit.text(), "2003");
    EXPECT_EQ(f.TitelnrMaskEdit.text(), "04");
    EXPECT_EQ(f.GenreComboBox.itemIndex(), 19);
    EXPECT_EQ(f.DateinameEdit.text(), "Band_-_Song.mp3");
    // Its first frame allows tag-only saving, and the window offers it.
    EXPECT_TRUE(f.directTagMode);
    EXPECT_EQ(f.BitratexLabel.caption(), "128");
    EXPECT_EQ(f.BitrateComboBox.font().color, clRed);
    EXPECT_TRUE(f.saveAllowed);
    EXPECT_TRUE(f.FileSaveItem.enabled());
    EXPECT_TRUE(f.SaveBitBtn.enabled());
    // A load only reads the file; its size is unchanged.
    EXPECT_EQ(std::filesystem::file_size(p), std::uintmax_t(size));
}

}  // namespace
}  // namespace qb::tagsmith
