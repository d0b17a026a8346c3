// The batch run end to end: a folder of three WAV titles and its track list,
// "Auto" and "Start", the 3-second ticks by the virtual clock and the real
// lame by real time; and "Auto" switched off while lame encodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <filesystem>

#include "platform/audio/decode_mp3.h"
#include "platform/audio/testing/lame.h"
#include "platform/audio/testing/wav_writer.h"
#include "tagsmith/mp3_tags.h"
#include "tagsmith/tests/tagsmith_harness.h"

namespace qb::tagsmith {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// A folder with three quiet one-second titles between silences and the list.
std::string batchFolder(const Tagsmith& t) {
    const std::string dir = t.home + "/CD";
    fs::create_directories(dir);
    int k = 0;
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
        const double hz = 330.0 + 110.0 * k++;
        audiotest::writeWav(dir + "/" + name, audiotest::makeSignal(44100, 2, 66150, [&](std::int64_t i, int) {
                                if (i < 11025 || i >= 55125) return 0.0f;
                                return static_cast<float>(0.25 * std::sin(2 * M_PI * hz * double(i) / 44100));
                            }));
    }
    writeFile(dir + "/liste.txt", bytesOf("<Sammlung>\r\n\r\n01 Erste Band - Eins\r\n02 Zweite Band - Zwei\r\n"
                                          "03 Dritte Band - Drei\r\n"));
    return dir;
}

std::vector<std::string> mp3sIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n.size() > 4 && n.substr(n.size() - 4) == ".mp3") names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TagFields tagOfFile(const std::string& p) {
    const auto raw = audiotest::readBytes(p);
    TagFields f;
    if (hasId3v1(raw.data(), raw.size())) readId3v1(raw.data() + raw.size() - 128, f);
    return f;
}

TEST(BatchRun, ThreeWavTitlesAreNormalisedNamedTaggedAndEncoded) {
    ASSERT_TRUE(audiotest::haveLame());
    Tagsmith t;
    t.runPrograms();
    TMp3Form& f = t.form();
    TTextForm& x = t.text();
    const std::string dir = batchFolder(t);
    f.ladedatei(dir + "/a.wav");
    ASSERT_EQ(f.DateiListBox.count(), 3);
    EXPECT_EQ(f.AlbumEdit.text(), "Sammlung");
    EXPECT_EQ(x.getzeile(), "01 Erste Band - Eins");
    f.BitrateComboBox.setText("128");

    x.AutoCheckBox.setChecked(true);
    x.StartBitBtn.click();
    EXPECT_EQ(f.autoStep, 3);
    // Text, Speichern, then Vor, Normal, Text, Speichern twice: 10 ticks.
    t.loop.advance(10 * 3000 + 100);
    EXPECT_EQ(f.autoStep, 1);
    EXPECT_EQ(t.dialogs.count(DialogKind::Message), 0);
    const std::vector<std::string> mp3s = mp3sIn(dir);
    ASSERT_EQ(mp3s.size(), 3u) << f.lameOutput;
    const struct {
        const char* track;
        const char* artist;
        const char* title;
    } want[] = {{"01", "Erste Band", "Eins"}, {"02", "Zweite Band", "Zwei"}, {"03", "Dritte Band", "Drei"}};
    for (const auto& w : want) {
        SCOPED_TRACE(w.title);
        const auto it = std::find_if(mp3s.begin(), mp3s.end(),
                                     [&](const std::string& n) { return n.find(w.title) != std::string::npos; });
        ASSERT_NE(it, mp3s.end());
        const std::string p = dir + "/" + *it;
        const TagFields tag = tagOfFile(p);
        EXPECT_EQ(tag.track, w.track);
        EXPECT_EQ(tag.artist, w.artist);
        EXPECT_EQ(tag.title, w.title);
        EXPECT_EQ(tag.album, "Sammlung");
        Pcm pcm;
        ASSERT_TRUE(decodeMp3(p, pcm));
        // Normalised and trimmed to the tone: one second, at full scale.
        EXPECT_NEAR(static_cast<double>(pcm.frames()), 44100.0, 1152.0);
        std::int16_t peak = 0;
        for (std::int16_t s : pcm.samples) peak = std::max<std::int16_t>(peak, static_cast<std::int16_t>(std::abs(s)));
        EXPECT_GT(peak, 30000);
    }

    // The last "Vor" finds no next file: the chain rests, the timer ticks on.
    t.loop.advance(2 * 3000);
    EXPECT_EQ(f.autoStep, 0);
    EXPECT_TRUE(f.AutoTimer.running());
    EXPECT_EQ(mp3sIn(dir).size(), 3u);
    x.AutoCheckBox.setChecked(false);
    EXPECT_FALSE(f.AutoTimer.running());
    EXPECT_FALSE(x.StartBitBtn.enabled());
}

// Watches the busy indicator: the first time it turns (lame runs), act is
// posted, so that it runs while the window waits for lame.
struct WhenLameRuns final : ViewListener {
    Label* indicator = nullptr;
    EventLoop* loop = nullptr;
    std::function<void()> act;
    void controlChanged(Control& c, unsigned) override {
        if (&c != indicator || !act) return;
        const std::string& s = indicator->caption();
        if (s == "-" || s == "\\" || s == "|" || s == "/") loop->post(std::exchange(act, nullptr));
    }
    void controlRemoved(Control&) override {}
    void menuChanged(MenuItem&) override {}
    void menuRemoved(MenuItem&) override {}
    void request(Control&, ViewRequest) override {}
    void popup(PopupMenu&, Control*, int, int) override {}
};

TEST(BatchRun, AutoOffWhileLameEncodesStopsAtTheNextTickWithAWholeTitle) {
    ASSERT_TRUE(audiotest::haveLame());
    WhenLameRuns watcher;  // outlives the windows it watches
    Tagsmith t;
    t.runPrograms();
    TMp3Form& f = t.form();
    TTextForm& x = t.text();
    const std::string dir = batchFolder(t);
    f.ladedatei(dir + "/a.wav");
    const std::string marker = t.home + "/lame-laeuft";
    // The real lame, a moment late, so that the switch surely falls into its run.
    t.standIn("lame", "touch '" + marker + "'\nsleep 0.5\nexec lame \"$@\"\n");

    x.AutoCheckBox.setChecked(true);
    x.StartBitBtn.click();
    t.loop.advance(3000 + 100);  // Text
    ASSERT_EQ(f.autoStep, 4);
    bool lameWasRunning = false;
    watcher.indicator = &f.WaitLabel;
    watcher.loop = &t.loop;
    watcher.act = [&] {
        lameWasRunning = fs::exists(marker) && mp3sIn(dir).empty();
        x.AutoCheckBox.setChecked(false);
    };
    f.setViewListener(&watcher);
    t.loop.advance(3000);  // Speichern: "Auto" goes off during the encoding
    f.setViewListener(nullptr);
    EXPECT_TRUE(lameWasRunning);
    EXPECT_FALSE(x.AutoCheckBox.checked());
    EXPECT_FALSE(f.AutoTimer.running());
    t.loop.advance(5 * 3000);
    // The title that was being encoded is whole; nothing else happened.
    const std::vector<std::string> mp3s = mp3sIn(dir);
    ASSERT_EQ(mp3s.size(), 1u);
    EXPECT_EQ(tagOfFile(dir + "/" + mp3s[0]).title, "Eins");
    Pcm pcm;
    ASSERT_TRUE(decodeMp3(dir + "/" + mp3s[0], pcm));
    EXPECT_NEAR(static_cast<double>(pcm.frames()), 44100.0, 1152.0);
    EXPECT_EQ(f.DateiListBox.itemIndex(), 0);
    EXPECT_EQ(x.getzeile(), "01 Erste Band - Eins");
}

}  // namespace
}  // namespace qb::tagsmith
