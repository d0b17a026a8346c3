// A save touches only the file it names: each WAV builds its own output
// name, another existing file is replaced only when the user says so, no
// stale state of the title loaded before (its sound, its size) reaches the
// next one, every write on the way to lame is checked, renames keep the
// no-replace rule where the file system lacks it, and MPEG-2.5 output counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/audio/decode_mp3.h"
#include "platform/audio/testing/lame.h"
#include "platform/testing/temp_home.h"
#include "tagsmith/mp3_tags.h"
#include "tagsmith/no_replace_rename.h"
#include "tagsmith/tests/tagsmith_harness.h"
#include "tagsmith/wave_form.h"

namespace qb::tagsmith {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Every file of a folder by name with a hash of its content.
std::map<std::string, std::size_t> hashes(const std::string& dir) {
    std::map<std::string, std::size_t> h;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.is_directory()) continue;
        const Bytes b = fileBytes(e.path().string());
        h[e.path().filename().string()] =
            std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
    }
    return h;
}

// Fails for every file of before, except `saved`, that is gone or changed now.
void expectUntouched(const std::map<std::string, std::size_t>& before, const std::string& dir,
                     const std::string& saved) {
    const auto now = hashes(dir);
    for (const auto& [name, hash] : before) {
        if (name == saved) continue;
        const auto it = now.find(name);
        ASSERT_NE(it, now.end()) << name << " vanished while saving " << saved;
        EXPECT_EQ(it->second, hash) << name << " changed while saving " << saved;
    }
}

std::string taggedMp3(const std::string& path, int kbit, const std::string& artist, const std::string& title) {
    Bytes file = lameSound(kbit);
    append(file, tagV1(title, artist, "Album", "1999", "", 7, 17));
    return writeFile(path, file);
}

bool isMpeg25(const Bytes& b) { return b.size() > 4 && startsWithFrame(b.data(), b.size()) && (b[1] & 0x18) == 0; }

TEST(SaveSafety, AWavBuildsItsOwnNameAndNeverReplacesTheMp3LoadedBefore) {
    ASSERT_TRUE(audiotest::haveLame());
    const struct {
        const char* wav;
        const char* name;
    } cases[] = {
        {"Track 3 - Intro.wav", "Unknown_-_Intro.mp3"},
        {"1 - Band - Song.wav", "Band_-_Song.mp3"},
        {"03 - Band - Song.wav", "Band_-_Song.mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wav);
        Tagsmith t;
        t.runPrograms();
        TMp3Form& f = t.form();
        const std::string mp3 = taggedMp3(t.music + "/Band_-_Song.mp3", 128, "Band", "Song");
        const Bytes song = fileBytes(mp3);
        const std::string wav = quietWav(t.music + "/" + c.wav, 1.0);
        const Bytes wavBytes = fileBytes(wav);
        f.ladedatei(mp3);
        ASSERT_EQ(f.DateinameEdit.text(), "Band_-_Song.mp3");
        f.ladedatei(wav);
        EXPECT_EQ(f.DateinameEdit.text(), c.name);
        f.NormalItemClick();
        f.FileSaveItemClick();  // a question is answered "Nein"
        EXPECT_EQ(fileBytes(mp3), song);
        const std::string out = t.music + "/" + c.name;
        if (out == mp3) {
            EXPECT_EQ(messages(t), "Die Datei \"Band_-_Song.mp3\" gibt es schon. Soll sie ersetzt werden?\n");
            EXPECT_TRUE(f.FileSaveItem.enabled());  // nothing was saved
            // "Ja" replaces it with the WAV's sound.
            t.dialogs.answerMessage(mrYes);
            f.FileSaveItemClick();
            const Bytes now = fileBytes(mp3);
            EXPECT_NE(now, song);
            EXPECT_TRUE(startsWithFrame(now.data(), now.size()));
        } else {
            EXPECT_EQ(messages(t), "");
            EXPECT_TRUE(fs::exists(out));
        }
        EXPECT_TRUE(fs::exists(wav));
        // The WAV itself named as the output is asked about too.
        t.dialogs.clear();
        f.ladedatei(wav);
        f.DateinameEdit.setFocus();
        f.DateinameEdit.setText(c.wav);
        f.FileSaveItemClick();
        EXPECT_EQ(messages(t), "Die Datei \"" + std::string(c.wav) + "\" gibt es schon. Soll sie ersetzt werden?\n");
        ASSERT_NE(t.dialogs.last(DialogKind::Message), nullptr);
        EXPECT_EQ(t.dialogs.last(DialogKind::Message)->defaultButton, mrNo) << "Return must keep the file";
        EXPECT_EQ(fileBytes(wav), wavBytes);
    }
}

// A title renamed by a tag-only save is still the loaded one: re-encoded
// later, it replaces itself without a question.
TEST(SaveSafety, ATitleRenamedByATagSaveIsReencodedInPlace) {
    ASSERT_TRUE(audiotest::haveLame());
    Tagsmith t;
    t.runPrograms();
    TMp3Form& f = t.form();
    f.ladedatei(taggedMp3(t.music + "/alt.mp3", 128, "Band", "Song"));
    ASSERT_TRUE(f.directTagMode);
    f.FileSaveItemClick();  // to its built name "Band_-_Song.mp3"
    const std::string renamed = t.music + "/Band_-_Song.mp3";
    ASSERT_EQ(f.currentFile, renamed);
    const Bytes tagged = fileBytes(renamed);
    f.WaveItemClick();
    f.NormalItemClick();
    f.FileSaveItemClick();
    EXPECT_EQ(messages(t), "");
    EXPECT_NE(fileBytes(renamed), tagged);
    EXPECT_FALSE(fs::exists(t.music + "/alt.mp3"));
}

// A re-encoded title with a cover to a new name beside a picture of that
// name: the picture is not the saved file and stays.
TEST(SaveSafety, ACoverNeverReplacesAnotherPicture) {
    ASSERT_TRUE(audiotest::haveLame());
    Tagsmith t;
    t.runPrograms();
    TMp3Form& f = t.form();
    Bytes apic{0};
    append(apic, bytesOf("image/jpeg"));
    apic.insert(apic.end(), {0, 3, 0});
    append(apic, jpegPicture(16, 16, 200, 20, 20));
    Bytes file = tagV2(3, frame("APIC", apic));
    append(file, lameSound(256));  // above 192 kbit/s: re-encoded
    f.ladedatei(writeFile(t.music + "/hoch.mp3", file));
    ASSERT_TRUE(f.CoverImage.visible());
    const std::string picture = writeFile(t.music + "/Neu.jpg", bytesOf("mein Bild"));
    f.DateinameEdit.setFocus();
    f.DateinameEdit.setText("Neu.mp3");
    f.FileSaveItemClick();
    EXPECT_EQ(messages(t), "");
    EXPECT_TRUE(fs::exists(t.music + "/Neu.mp3"));
    EXPECT_EQ(fileBytes(picture), bytesOf("mein Bild"));
}

TEST(SaveSafety, ACutMp3LeavesNoTooBigFlagForTheTitlesAfterIt) {
    Tagsmith t;  // lame recorded, not run
    TMp3Form& f = t.form();
    // An MP3 longer than the buffer (sparse: its end is zeros).
    const std::string big = taggedMp3(t.music + "/Gross.mp3", 128, "Band", "Gross");
    fs::resize_file(big, Mp3Buffer::kCapacity + 1);
    f.ladedatei(big);
    ASSERT_TRUE(f.mp3Cut);
    const std::string loaders[] = {quietWav(t.music + "/Band - Lied.wav", 0.5),
                                   writeFile(t.music + "/Platz.mp0", bytesOf("03\r\nLied\r\nBand\r\nAlbum\r\n"))};
    for (const std::string& p : loaders) {
        SCOPED_TRACE(p);
        f.ladedatei(big);
        f.ladedatei(p);
        t.dialogs.clear();
        t.processes.runs.clear();
        f.FileSaveItemClick();
        EXPECT_EQ(messages(t).find("zu groß"), std::string::npos) << messages(t);
    }
    // The WAV went to lame (recorded here, so the save itself fails).
    f.ladedatei(big);
    f.ladedatei(loaders[0]);
    t.processes.runs.clear();
    f.FileSaveItemClick();
    EXPECT_EQ(t.processes.runs.size(), 1u);
}

TEST(SaveSafety, AnElevenKilohertzWavIsSavedAsMpeg25AndReadsBack) {
    ASSERT_TRUE(audiotest::haveLame());
    Tagsmith t;
    t.runPrograms();
    TMp3Form& f = t.form();
    f.ladedatei(quietWav(t.music + "/Klein - Elf.wav", 2.0, 11025));
    ASSERT_TRUE(f.FileSaveItem.enabled());
    f.FileSaveItemClick();
    EXPECT_EQ(messages(t), "") << f.lameOutput;
    const std::string out = t.music + "/Klein_-_Elf.mp3";
    const Bytes b = fileBytes(out);
    ASSERT_TRUE(isMpeg25(b));
    // Loaded again: a frame first, so later changes are saved tag-only.
    f.ladedatei(out);
    EXPECT_TRUE(f.directTagMode);
    EXPECT_EQ(f.KuenstlerEdit.text(), "Klein ");
    EXPECT_EQ(f.TitelEdit.text(), " Elf");
    Pcm pcm;
    ASSERT_TRUE(decodeMp3(out, pcm));
    EXPECT_GT(pcm.frames(), 44100);  // two seconds and more, at the engine's rate
}

TEST(SaveSafety, EveryValidFrameHeaderCountsAsAFrame) {
    const struct {
        std::uint8_t b1, b2;
        bool frame;
    } cases[] = {
        {0xFB, 0x90, true},   // MPEG-1 layer III
        {0xF3, 0x80, true},   // MPEG-2 layer III
        {0xE3, 0x80, true},   // MPEG-2.5 layer III (8, 11.025, 12 kHz)
        {0xE2, 0x80, true},   // MPEG-2.5 with CRC
        {0xFD, 0x90, true},   // MPEG-1 layer II
        {0xEB, 0x80, false},  // reserved version
        {0xF9, 0x80, false},  // reserved layer
        {0xFB, 0xF0, false},  // bitrate index 15
        {0xFB, 0x9C, false},  // reserved sample rate
        {0xC3, 0x80, false},  // no sync
    };
    for (const auto& c : cases) {
        const std::uint8_t head[4] = {0xFF, c.b1, c.b2, 0x64};
        EXPECT_EQ(startsWithFrame(head, 4), c.frame) << int(c.b1) << " " << int(c.b2);
        EXPECT_FALSE(startsWithFrame(head, 3));
    }
}

// The kernel's no-replace rename fails as on ntfs-3g or a network share; the
// hard link stands in, or, without links either, a check right before a rename.
int renameUnsupported(int, const char*, int, const char*, unsigned) {
    errno = EINVAL;
    return -1;
}
int linkUnsupported(const char*, const char*) {
    errno = EPERM;
    return -1;
}

TEST(SaveSafety, RenamingWithoutKernelSupportStillNeverReplaces) {
    const struct {
        const char* what;
        RenameCalls calls;
    } cases[] = {
        {"kernel", {}},
        {"hard link", {&renameUnsupported, nullptr}},
        {"existence check", {&renameUnsupported, &linkUnsupported}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = qb::testing::makeTempDir("rename");
        const std::string a = writeFile(dir + "/a.mp3", bytesOf("eins")),
                          b = writeFile(dir + "/b.mp3", bytesOf("zwei"));
        EXPECT_FALSE(renameNoReplace(a, b, c.calls));
        EXPECT_EQ(fileBytes(a), bytesOf("eins"));
        EXPECT_EQ(fileBytes(b), bytesOf("zwei"));
        EXPECT_TRUE(renameNoReplace(a, dir + "/c.mp3", c.calls));
        EXPECT_FALSE(fs::exists(a));
        EXPECT_EQ(fileBytes(dir + "/c.mp3"), bytesOf("eins"));
        EXPECT_FALSE(renameNoReplace(dir + "/fehlt.mp3", dir + "/d.mp3", c.calls));
        EXPECT_FALSE(fs::exists(dir + "/d.mp3"));
    }
}

TEST(SaveSafety, SaveAsWavWritesOnlyTheSoundOfTheTitleItNames) {
    ASSERT_TRUE(audiotest::haveLame());
    Tagsmith t;
    t.runPrograms();
    TMp3Form& f = t.form();
    const std::string mp3 = taggedMp3(t.music + "/Band_-_Song.mp3", 128, "Band", "Song");
    const std::string wav = quietWav(t.music + "/Andere - Kurz.wav", 0.25);
    const std::string mp0 = writeFile(t.music + "/Platz.mp0", bytesOf("03\r\nLied\r\nBand\r\nAlbum\r\n"));
    fs::create_directories(t.home + "/export");

    // A placeholder has no sound: nothing is written.
    f.ladedatei(mp3);
    f.ladedatei(mp0);
    t.dialogs.answerSave(t.home + "/export/Platz.wav", 2);
    f.FileSaveAsItemClick();
    EXPECT_EQ(messages(t), std::string(TMp3Form::kNoSound) + "\n");
    EXPECT_FALSE(fs::exists(t.home + "/export/Platz.wav"));

    // A WAV loaded after an MP3: its own sound, not the MP3's.
    f.ladedatei(mp3);
    f.ladedatei(wav);
    t.dialogs.answerSave(t.home + "/export/Kurz.wav", 2);
    f.FileSaveAsItemClick();
    EXPECT_EQ(fileBytes(t.home + "/export/Kurz.wav"), fileBytes(wav));
    // And the MP3 loaded again: its decoded second.
    f.ladedatei(mp3);
    t.dialogs.answerSave(t.home + "/export/Song.wav", 2);
    f.FileSaveAsItemClick();
    const Bytes song = fileBytes(t.home + "/export/Song.wav");
    EXPECT_NEAR(static_cast<double>(song.size()), 44.0 + 44100 * 4, 1152.0 * 4);
}

// A WAV header whose layout cannot be (8 frames of data).
Bytes wavWithLayout(int channels, int blockAlign, int bits) {
    auto le = [](Bytes& b, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const std::uint32_t data = 8u * static_cast<std::uint32_t>(std::max(blockAlign, 1));
    Bytes b = bytesOf("RIFF");
    le(b, 36 + data, 4);
    append(b, bytesOf("WAVEfmt "));
    le(b, 16, 4);
    le(b, 1, 2);
    le(b, static_cast<std::uint32_t>(channels), 2);
    le(b, 44100, 4);
    le(b, 44100u * static_cast<std::uint32_t>(blockAlign), 4);
    le(b, static_cast<std::uint32_t>(blockAlign), 2);
    le(b, static_cast<std::uint32_t>(bits), 2);
    append(b, bytesOf("data"));
    le(b, data, 4);
    b.resize(b.size() + data, 0x11);
    return b;
}

TEST(SaveSafety, AWavOfImpossibleLayoutIsRefusedWithAMessage) {
    const struct {
        int channels, blockAlign, bits;
    } bad[] = {{2048, 0, 16}, {2, 0, 16}, {2, 3, 16}, {1, 4, 16}, {64, 128, 16}, {65535, 0, 8}};
    for (const auto& c : bad) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, block " + std::to_string(c.blockAlign));
        Tagsmith t;
        TMp3Form& f = t.form();
        f.ladedatei(writeFile(t.music + "/Band - Kaputt.wav", wavWithLayout(c.channels, c.blockAlign, c.bits)));
        EXPECT_EQ(messages(t), std::string(TWaveForm::kBadLayout) + "\n");
        EXPECT_FALSE(t.program.WaveForm->waveLoaded);
        EXPECT_FALSE(f.FileSaveItem.enabled());
    }
    // The largest layout kept: 32 channels of 16 bits.
    Tagsmith t;
    t.form().ladedatei(writeFile(t.music + "/Band - Viel.wav", wavWithLayout(32, 64, 16)));
    EXPECT_EQ(messages(t), "");
    EXPECT_TRUE(t.program.WaveForm->waveLoaded);
}

TEST(SaveSafety, AFailedSaveKeepsTheTypedName) {
    Tagsmith t;  // lame recorded: the save fails
    TMp3Form& f = t.form();
    f.ladedatei(quietWav(t.music + "/Band - Song.wav", 0.5));
    f.DateinameEdit.setFocus();
    f.DateinameEdit.setText("Mein eigener Name.mp3");
    f.SaveBitBtn.click();
    EXPECT_EQ(messages(t), "Fehler beim Speichern\n");
    EXPECT_EQ(f.DateinameEdit.text(), "Mein eigener Name.mp3");
    // Typing into a tag field still rebuilds it.
    f.TitelEdit.setFocus();
    f.TitelEdit.setText("Neu");
    f.EditChange();
    EXPECT_EQ(f.DateinameEdit.text(), "Band_-_Neu.mp3");
}

// The file size limit makes every write past it fail as on a full disk
// (EFBIG instead of ENOSPC); lame, started under it, inherits it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit l = old_;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST(SaveSafety, AWriteThatFailsOnTheWayToLameSavesNothing) {
    ASSERT_TRUE(audiotest::haveLame());
    Tagsmith t;
    t.runPrograms();
    TMp3Form& f = t.form();
    f.ladedatei(quietWav(t.music + "/Band - Song.wav", 10.0));
    f.NormalItemClick();  // the sound in the buffer differs from the file now
    {
        const FileSizeLimit full(1 << 20);  // "Temp.wav" of 1.8 MB does not fit
        f.FileSaveItemClick();
    }
    EXPECT_EQ(messages(t), "Fehler beim Speichern\n");
    EXPECT_FALSE(fs::exists(t.music + "/Band_-_Song.mp3"));
    EXPECT_TRUE(f.FileSaveItem.enabled());
    // With room again the same title saves.
    f.FileSaveItemClick();
    EXPECT_TRUE(fs::exists(t.music + "/Band_-_Song.mp3")) << messages(t);
}

TEST(SaveSafety, AnOutputNameOf255BytesIsSaved) {
    ASSERT_TRUE(audiotest::haveLame());
    Tagsmith t;
    t.runPrograms();
    TMp3Form& f = t.form();
    f.ladedatei(quietWav(t.music + "/Band - Song.wav", 0.5));
    const std::string name = std::string(251, 'x') + ".mp3";
    f.DateinameEdit.setFocus();
    f.DateinameEdit.setText(name);
    f.FileSaveItemClick();
    EXPECT_EQ(messages(t), "");
    EXPECT_TRUE(fs::exists(t.music + "/" + name));
    // With the permissions of a new file, not those of a private temporary one.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(static_cast<unsigned>(fs::status(t.music + "/" + name).permissions()), 0666u & ~mask);
    // No temporary file stays behind.
    int files = 0;
    for (const auto& e : fs::directory_iterator(t.music)) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2);
}

// Every save path over every file of a folder, in turn: tag-only, the
// placeholder, re-encoding (in place and to a new name), "Speichern unter..."
// with the MP3 and the WAV filter. Nothing but the saved file ever changes.
TEST(SaveSafety, EverySavePathLeavesEveryOtherFileAsItWas) {
    ASSERT_TRUE(audiotest::haveLame());
    Tagsmith t;
    t.runPrograms();
    TMp3Form& f = t.form();
    const std::string dir = t.music;
    taggedMp3(dir + "/Band_-_Song.mp3", 128, "Band", "Song");  // tag-only, in place
    taggedMp3(dir + "/Band_-_Hoch.mp3", 256, "Band", "Hoch");  // re-encoded in place
    writeFile(dir + "/Platz.mp0", bytesOf("03\r\nLied\r\nBand\r\nAlbum\r\n"));
    for (const char* w : {"Track 3 - Intro.wav", "1 - Band - Song.wav", "03 - Band - Song.wav"})
        quietWav(dir + "/" + w, 0.5);
    quietWav(dir + "/Klein - Elf.wav", 0.5, 11025);

    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (!e.is_directory()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    int copy = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = dir + "/" + name;
        // The save the title offers.
        auto before = hashes(dir);
        f.ladedatei(path);
        if (fs::path(name).extension() == ".wav") f.NormalItemClick();
        f.FileSaveItemClick();
        expectUntouched(before, dir, name);
        if (!fs::exists(path)) continue;  // a placeholder moved to its built name

        // "Speichern unter..." with the MP3 filter to a new name, and with the WAV filter.
        for (const int filter : {1, 2}) {
            if (!fs::exists(path)) break;  // the tag-only save moved it to the chosen name
            before = hashes(dir);
            f.ladedatei(path);
            if (fs::path(name).extension() == ".wav") f.NormalItemClick();
            const std::string chosen = dir + "/Kopie " + std::to_string(++copy) + ".mp3";
            t.dialogs.answerSave(chosen, filter);
            f.FileSaveAsItemClick();
            expectUntouched(before, dir, f.currentFile == chosen ? name : "");
            EXPECT_TRUE(fs::exists(filter == 1 ? chosen : dir + "/Kopie " + std::to_string(copy) + ".wav"))
                << messages(t);
        }
    }
    EXPECT_EQ(messages(t).find("Fehler"), std::string::npos) << messages(t);
}

// A re-encoding of the loaded title in place replaces it without a question,
// unless it is read-only; either way the new file has the old one's mode.
TEST(SaveSafety, AReadOnlyTitleIsReplacedOnlyWhenTheUserSaysSoAndKeepsItsMode) {
    ASSERT_TRUE(audiotest::haveLame());
    const struct {
        unsigned mode;
        bool asks;
    } cases[] = {{0444, true}, {0640, false}, {0604, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Tagsmith t;
        t.runPrograms();
        TMp3Form& f = t.form();
        const std::string title = taggedMp3(t.music + "/Band_-_Hoch.mp3", 256, "Band", "Hoch");  // re-encoded
        fs::permissions(title, static_cast<fs::perms>(c.mode));
        const Bytes before = fileBytes(title);
        f.ladedatei(title);
        ASSERT_EQ(f.outputPath(), title);
        if (c.asks) {
            f.FileSaveItemClick();  // answered "Nein"
            EXPECT_EQ(messages(t), "Die Datei \"Band_-_Hoch.mp3\" gibt es schon. Soll sie ersetzt werden?\n");
            EXPECT_EQ(fileBytes(title), before);
            t.dialogs.clear();
            t.dialogs.answerMessage(mrYes);
        }
        f.FileSaveItemClick();
        const Bytes now = fileBytes(title);
        EXPECT_NE(now, before);
        EXPECT_TRUE(startsWithFrame(now.data(), now.size()));
        EXPECT_EQ(static_cast<unsigned>(fs::status(title).permissions()), c.mode);
    }
}

// On a disk that tells capitals apart, a name that differs from another
// file's only in capitals is that file's name for a save: a stick would hold
// only one of the two.
TEST(SaveSafety, ANameThatDiffersOnlyInCapitalsFromAnotherFileIsAskedAbout) {
    ASSERT_TRUE(audiotest::haveLame());
    Tagsmith t;
    t.runPrograms();
    TMp3Form& f = t.form();
    const std::string other = taggedMp3(t.music + "/band_-_song.mp3", 128, "Andere", "Datei");
    const Bytes otherBytes = fileBytes(other);
    const std::string saved = t.music + "/Band_-_Song.mp3";

    // A re-encoding asks, as for the name itself.
    f.ladedatei(quietWav(t.music + "/Band - Song.wav", 0.5));
    f.NormalItemClick();
    f.FileSaveItemClick();  // answered "Nein"
    EXPECT_EQ(messages(t), "Die Datei \"band_-_song.mp3\" gibt es schon. Soll sie ersetzt werden?\n");
    EXPECT_EQ(fileBytes(other), otherBytes);
    EXPECT_FALSE(fs::exists(saved));
    // "Ja": one file, under the name chosen.
    t.dialogs.clear();
    t.dialogs.answerMessage(mrYes);
    f.FileSaveItemClick();
    EXPECT_FALSE(fs::exists(other));
    const Bytes now = fileBytes(saved);
    EXPECT_TRUE(startsWithFrame(now.data(), now.size()));

    // A tag-only save refuses it, as it refuses the name itself.
    t.dialogs.clear();
    const std::string other2 = taggedMp3(t.music + "/BAND_-_LIED.mp3", 128, "Andere", "Datei");
    const std::string tagged = taggedMp3(t.music + "/alt.mp3", 128, "Band", "Lied");
    const Bytes taggedBytes = fileBytes(tagged);
    f.ladedatei(tagged);
    ASSERT_TRUE(f.directTagMode);
    f.FileSaveItemClick();
    EXPECT_EQ(messages(t), "Fehler beim Speichern\n");
    EXPECT_EQ(fileBytes(tagged), taggedBytes);
    EXPECT_EQ(fileBytes(other2), otherBytes);
    EXPECT_FALSE(fs::exists(t.music + "/Band_-_Lied.mp3"));

    // The loaded title itself under other capitals is no other file: saved
    // under the new capitals, without a question and without a copy beside.
    const struct {
        const char* load;
        int kbit;
        const char* title;
        const char* saved;
    } selves[] = {{"band_-_alt.mp3", 128, "Alt", "Band_-_Alt.mp3"}, {"band_-_neu.mp3", 256, "Neu", "Band_-_Neu.mp3"}};
    for (const auto& c : selves) {
        SCOPED_TRACE(c.load);
        t.dialogs.clear();
        f.ladedatei(taggedMp3(t.music + "/" + c.load, c.kbit, "Band", c.title));
        ASSERT_EQ(f.directTagMode, c.kbit <= 192);
        f.FileSaveItemClick();
        EXPECT_EQ(messages(t), "");
        EXPECT_TRUE(fs::exists(t.music + "/" + c.saved));
        EXPECT_FALSE(fs::exists(t.music + "/" + c.load));
    }
}

}  // namespace
}  // namespace qb::tagsmith
