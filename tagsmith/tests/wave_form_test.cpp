// The wave window in the running program: loading a WAV file, the labels,
// "Norm", "OK", "Abbr.", "Play", the size limit and its messages, and the
// main window's "Normal" hook.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/audio/testing/wav_writer.h"
#include "tagsmith/tests/tagsmith_harness.h"
#include "tagsmith/tests/wave_files.h"
#include "tagsmith/wave_form.h"

namespace qb::tagsmith {
namespace {

using namespace testing;
using Bytes = std::vector<unsigned char>;

// seconds of silence (a little hiss), then a tone whose crests reach peak on
// both channels, then silence again.
Bytes title(double leadSeconds, double bodySeconds, double tailSeconds, std::int32_t peak, const WavLayout& l = {}) {
    const auto lead = static_cast<std::int64_t>(leadSeconds * l.rate),
               body = static_cast<std::int64_t>(bodySeconds * l.rate);
    const auto tail = static_cast<std::int64_t>(tailSeconds * l.rate);
    // 441 Hz at 44,100 Hz (one period is 100 frames) with a crest of exactly
    // peak at frame lead + 25; then it swells between 20 % and 100 % every
    // few seconds.
    std::vector<double> period(100), swell(64);
    for (int k = 0; k < 100; ++k) period[static_cast<std::size_t>(k)] = std::sin(2 * M_PI * k / 100.0);
    for (int k = 0; k < 64; ++k) swell[static_cast<std::size_t>(k)] = 0.6 + 0.4 * std::cos(2 * M_PI * k / 64.0);
    const std::int64_t tenth = l.rate / 10;
    return wavFile(l, sampleBytes(l, makeSamples(l, lead + body + tail, [&](std::int64_t i, int ch) {
                                      if (i < lead || i >= lead + body) return static_cast<std::int32_t>(i % 7) - 3;
                                      const std::int64_t j = i - lead;
                                      const double x = period[static_cast<std::size_t>(j % 100)] * (ch ? -1 : 1);
                                      return static_cast<std::int32_t>(
                                          std::lrint(peak * swell[static_cast<std::size_t>(j / tenth % 64)] * x));
                                  })));
}

TEST(WaveForm, ThreeMinutesAtHalfScaleBecomeFullScaleAndTrimmed) {
    Tagsmith t;
    TMp3Form& f = t.form();
    TWaveForm& w = *t.program.WaveForm;
    const std::string p = writeFile(t.music + "/Die Band - Das Lied.wav", title(2.0, 180.0, 3.0, 16380));
    f.ladedatei(p);
    ASSERT_TRUE(w.waveLoaded);
    EXPECT_TRUE(w.visible());
    EXPECT_EQ(w.caption(), f.KuenstlerEdit.text() + " - " + f.TitelEdit.text());
    EXPECT_NE(f.KuenstlerEdit.text(), "");
    EXPECT_EQ(w.LaengexLabel.caption(), " 3:05.0 s");
    EXPECT_EQ(w.StartxLabel.caption(), " 0:02.0 s");
    EXPECT_EQ(w.StopxLabel.caption(), " 3:02.0 s");
    EXPECT_EQ(w.LaengenxLabel.caption(), " 3:00.0 s");
    EXPECT_EQ(w.AusstlxLabel.caption(), " 50 %");
    EXPECT_EQ(w.AusstrxLabel.caption(), " 50 %");
    EXPECT_TRUE(f.NormalItem.enabled());
    EXPECT_TRUE(f.NormalToolButton.enabled());
    EXPECT_TRUE(f.saveAllowed);
    EXPECT_EQ(messages(t), "");

    w.NormalBitBtn.click();
    EXPECT_EQ(w.AusstlxLabel.caption(), "100 %");
    EXPECT_EQ(w.AusstrxLabel.caption(), "100 %");
    EXPECT_EQ(w.StartxLabel.caption(), " 0:00.0 s");
    EXPECT_EQ(w.LaengexLabel.caption(), " 3:00.0 s");
    EXPECT_EQ(w.LaengenxLabel.caption(), w.LaengexLabel.caption());
    // The tone's first frame is 0: the sound now starts one frame later, at
    // the former frame lead + 1; its first crest comes 24 frames on.
    EXPECT_EQ(w.sound.sample(24, 0), 32760);
    EXPECT_EQ(w.sound.sample(24, 1), -32760);
    EXPECT_FALSE(f.directTagMode);
    EXPECT_TRUE(f.saveAllowed);
    EXPECT_TRUE(f.FileSaveItem.enabled());
    EXPECT_TRUE(w.visible());
}

TEST(WaveForm, LoudTitleIsTrimmedButNotRaisedAndOkHidesAfterASecond) {
    Tagsmith t;
    TMp3Form& f = t.form();
    TWaveForm& w = *t.program.WaveForm;
    f.ladedatei(writeFile(t.music + "/Laut - Lied.wav", title(1.0, 20.0, 1.0, 25000)));
    EXPECT_EQ(w.AusstlxLabel.caption(), " 76 %");
    f.NormalItemClick();  // the main window's "Normal" is the window's OK
    EXPECT_EQ(f.autoStep, 3);
    EXPECT_EQ(w.AusstlxLabel.caption(), " 76 %");
    EXPECT_EQ(w.StartxLabel.caption(), " 0:00.0 s");
    EXPECT_EQ(w.LaengexLabel.caption(), " 0:20.0 s");
    EXPECT_EQ(w.sound.sample(24, 0), 25000);
    EXPECT_TRUE(w.visible());
    t.loop.advance(990);
    EXPECT_TRUE(w.visible());
    t.loop.advance(20);
    EXPECT_FALSE(w.visible());
    EXPECT_FALSE(f.NormalItem.enabled());
    EXPECT_FALSE(f.NormalToolButton.enabled());

    // "Wave" shows it again; "Abbr." hides it at once.
    f.WaveItemClick();
    EXPECT_TRUE(w.visible());
    EXPECT_TRUE(f.NormalItem.enabled());
    w.CancelBitBtn.click();
    EXPECT_FALSE(w.visible());
    EXPECT_FALSE(f.NormalItem.enabled());
}

TEST(WaveForm, PlayWritesPreviewWavAndOpensIt) {
    Tagsmith t;
    TMp3Form& f = t.form();
    TWaveForm& w = *t.program.WaveForm;
    f.ladedatei(writeFile(t.music + "/Band - Lied.wav", title(0.5, 5.0, 0.5, 8000)));
    w.NormalBitBtn.click();
    w.PlayBitBtn.click();
    const std::string preview = f.workFolder + "Preview.wav";
    ASSERT_EQ(t.processes.starts.size(), 1u);
    EXPECT_EQ(t.processes.starts[0].program, "xdg-open");
    EXPECT_EQ(t.processes.starts[0].args, std::vector<std::string>{preview});
    const ReadBack r = readBack(preview);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.fileSize, 44u + r.dataSize);
    EXPECT_EQ(r.riffSize, 36u + r.dataSize);
    EXPECT_EQ(static_cast<std::int64_t>(r.dataSize), w.sound.frameCount() * 4);
    EXPECT_EQ(0, std::memcmp(r.data.data(), w.sound.data(), r.dataSize));
}

TEST(WaveForm, TwentyMinutesAreShownButNeitherNormalisedNorSaved) {
    Tagsmith t;
    TMp3Form& f = t.form();
    TWaveForm& w = *t.program.WaveForm;
    const std::string p = sparseWav(t.home + "/lang/Lang - Lied.wav", 20LL * 60 * 44100);
    // The window reads the file itself (the main window's copy to Temp.wav is not needed here).
    EXPECT_EQ(w.ladewave(p), 39690000);
    EXPECT_EQ(messages(t), std::string(TWaveForm::kTooBigToNormalise) + "\n");
    EXPECT_EQ(messages(t), "Normalisieren nicht möglich, die Datei ist zu gross\n");
    EXPECT_TRUE(w.waveLoaded);
    EXPECT_FALSE(w.sound.fits());
    w.waveanzeige(true);
    EXPECT_EQ(w.LaengexLabel.caption(), "15:00.0 s");
    // Normalising leaves the sound but switches to re-encoding (of the whole decoded file).
    w.sound.data()[1000] = 7;
    f.directTagMode = true;
    f.saveAllowed = false;
    w.NormalBitBtn.click();
    EXPECT_EQ(w.sound.frameCount(), 39690000);
    EXPECT_EQ(w.sound.data()[1000], 7);
    EXPECT_FALSE(f.directTagMode);
    EXPECT_TRUE(f.saveAllowed);

    t.dialogs.clear();
    w.PlayBitBtn.click();
    EXPECT_EQ(messages(t), "Speichern nicht möglich, die Datei ist zu gross\n");
    EXPECT_FALSE(std::filesystem::exists(f.workFolder + "Preview.wav"));
    ASSERT_EQ(t.processes.starts.size(), 1u);  // an older Preview.wav would play
    t.dialogs.clear();
    w.savewave(f.workFolder + "Temp.wav");  // before re-encoding: Temp.wav keeps the whole sound
    EXPECT_EQ(messages(t), "");
    EXPECT_FALSE(std::filesystem::exists(f.workFolder + "Temp.wav"));

    // In the batch run loading shows nothing.
    t.dialogs.clear();
    t.program.TextForm->AutoCheckBox.setChecked(true);
    w.ladewave(p);
    EXPECT_EQ(messages(t), "");
}

TEST(WaveForm, FilesWithoutSoundAndFormatsOtherThanPcm) {
    Tagsmith t;
    TMp3Form& f = t.form();
    TWaveForm& w = *t.program.WaveForm;
    WavLayout floating;
    floating.tag = 3;
    floating.bits = 32;
    f.ladedatei(writeFile(t.music + "/Float - Lied.wav", wavFile(floating, Bytes(8000, 0))));
    EXPECT_EQ(messages(t), std::string(TWaveForm::kNotPcm) + "\n");
    EXPECT_FALSE(w.waveLoaded);
    EXPECT_FALSE(w.visible());
    EXPECT_FALSE(f.WaveItem.enabled());
    EXPECT_FALSE(f.saveAllowed);

    t.dialogs.clear();
    Bytes noData = wavFile(WavLayout{}, Bytes(400, 0));
    std::memcpy(noData.data() + 36, "dat_", 4);
    f.ladedatei(writeFile(t.music + "/Leer - Lied.wav", noData));
    EXPECT_EQ(messages(t), "Normalisieren nicht möglich, die Datei ist zu gross\n");
    EXPECT_FALSE(w.waveLoaded);
    EXPECT_FALSE(f.WaveItem.enabled());
}

TEST(WaveForm, MonoAt48kHzIsShownAtItsRateAndWrittenBackMono) {
    Tagsmith t;
    TMp3Form& f = t.form();
    TWaveForm& w = *t.program.WaveForm;
    const WavLayout mono{1, 48000, 16, 1};
    f.ladedatei(writeFile(t.music + "/Mono - Lied.wav", title(1.0, 30.0, 2.0, 6000, mono)));
    ASSERT_TRUE(w.waveLoaded);
    EXPECT_EQ(w.LaengexLabel.caption(), " 0:33.0 s");
    EXPECT_EQ(w.StartxLabel.caption(), " 0:01.0 s");
    EXPECT_EQ(w.LaengenxLabel.caption(), " 0:30.0 s");
    EXPECT_EQ(w.AusstlxLabel.caption(), " 18 %");
    EXPECT_EQ(w.AusstrxLabel.caption(), " 18 %");
    // Both pictures show the one channel.
    EXPECT_EQ(w.LinksImage.bitmap().pixels(), w.RechtsImage.bitmap().pixels());
    w.NormalBitBtn.click();
    EXPECT_EQ(w.AusstlxLabel.caption(), "100 %");
    w.PlayBitBtn.click();
    const ReadBack r = readBack(f.workFolder + "Preview.wav");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.layout.channels, 1);
    EXPECT_EQ(r.layout.rate, 48000);
    EXPECT_EQ(r.dataSize, (30u * 48000 - 1) * 2);  // from the tone's second frame to its last
    // One gain for every sample: neighbours keep their ratio.
    const Samples s = samplesOf(mono, r.data);
    EXPECT_EQ(s[24], 32760);
    EXPECT_EQ(s[74], -32760);
    EXPECT_EQ(s[23], std::lrint(std::lrint(6000 * std::sin(2 * M_PI * 24 / 100.0)) * 32760.0 / 6000));
}

TEST(WaveForm, NormalWithTheSoundOfAnEarlierFileChangesNothing) {
    const Bytes& mp3 = lameSound(128);
    ASSERT_GT(mp3.size(), 1000u) << "lame missing";
    Tagsmith t;
    TMp3Form& f = t.form();
    TWaveForm& w = *t.program.WaveForm;
    f.ladedatei(writeFile(t.music + "/Alt - Lied.wav", title(1.0, 4.0, 1.0, 5000)));
    ASSERT_TRUE(w.waveLoaded);
    const std::int64_t frames = w.sound.frameCount();
    const Bytes before(w.sound.data(), w.sound.data() + frames * 4);
    // A tag-only MP3: not decoded, so the buffer still holds the WAV's sound.
    f.ladedatei(writeFile(t.music + "/Neu.mp3", mp3));
    ASSERT_TRUE(f.directTagMode);
    EXPECT_FALSE(w.waveLoaded);
    f.NormalItemClick();
    EXPECT_TRUE(f.directTagMode);
    EXPECT_TRUE(f.saveAllowed);
    EXPECT_EQ(w.sound.frameCount(), frames);
    EXPECT_EQ(Bytes(w.sound.data(), w.sound.data() + frames * 4), before);
    // Nor is it written as a preview of the new title.
    w.PlayBitBtn.click();
    EXPECT_FALSE(std::filesystem::exists(f.workFolder + "Preview.wav"));
}

}  // namespace
}  // namespace qb::tagsmith
