// The equalizer window on titles as they start, measured on the mixed output,
// and its stored state.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/audio/testing/signal.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/settings/settings_key.h"
#include "tonello/player/tests/tonello_harness.h"

namespace qb::tonello::testing {
namespace {

using audiotest::dB;
using audiotest::rms;

// A running Tonello with 1 kHz titles to start, as the decks start them:
// seteq right before play.
struct EqRig {
    EqRig() : t(m) {
        EXPECT_TRUE(t.program.start());
        EXPECT_TRUE(audiotest::writeWav(m.home + "/tone.wav", audiotest::sine(1000, 0.2, 6.0)));
    }
    TEqForm& eq() { return *t.program.EqForm; }
    StreamHandle startTitle() {
        const StreamHandle h = t.audio->createStream(m.home + "/tone.wav");
        EXPECT_NE(h, 0u);
        t.form().seteq(h);
        EXPECT_TRUE(t.audio->play(h));
        return h;
    }
    // Level of the last 100 ms of output after letting ms more play.
    double levelAfter(int ms) {
        m.loop.advance(ms);
        const auto& out = t.outputView->captured();
        const std::int64_t frames = static_cast<std::int64_t>(out.size() / 2);
        return rms(audiotest::channel(out, 0, frames - 4410, 4410));
    }
    // Level of one title alone: the others are stopped for the measurement.
    double levelOf(StreamHandle /*title*/, StreamHandle other) {
        EXPECT_TRUE(t.audio->stop(other));
        const double level = levelAfter(300);
        EXPECT_TRUE(t.audio->play(other));
        return level;
    }
    Machine m;
    Tonello t;
};

TEST(TonelloEqualizer, SwitchedOffATitleGetsNoBandsAndABarMovesOnlyItsLabel) {
    EqRig r;
    ASSERT_FALSE(r.eq().EqCheckBox.checked());
    EXPECT_FALSE(r.eq().TrackBar1k.enabled());
    const StreamHandle h = r.startTitle();
    EXPECT_EQ(r.eq().EqStream, 0u);
    for (FxHandle fx : r.eq().EqBands) EXPECT_EQ(fx, 0u);
    const double before = r.levelAfter(500);

    r.eq().TrackBar1k.setPosition(-12);
    EXPECT_EQ(r.eq().Label1kx.caption(), "12dB");
    EXPECT_NEAR(dB(r.levelAfter(300) / before), 0.0, 0.05);
    EXPECT_EQ(r.t.audio->state(h), StreamState::Playing);
}

TEST(TonelloEqualizer, TheOneKilohertzBarIsHeardAtOnceOnThePlayingTitle) {
    EqRig r;
    r.eq().EqCheckBox.click();
    ASSERT_TRUE(r.eq().TrackBar1k.enabled());
    const StreamHandle h = r.startTitle();
    EXPECT_EQ(r.eq().EqStream, h);
    const double flat = r.levelAfter(500);

    r.eq().TrackBar1k.setPosition(-6);
    EXPECT_EQ(r.eq().Label1kx.caption(), "6dB");
    EXPECT_NEAR(dB(r.levelAfter(200) / flat), 6.0, 0.25);

    // The bands lie as designed: 18 semitones wide, in band order.
    for (int i = 0; i < 5; ++i) {
        EqBandParams p;
        ASSERT_TRUE(r.t.audio->eqBand(r.eq().EqBands[i], p)) << i;
        EXPECT_EQ(p.centre, TEqForm::kCentres[i]);
        EXPECT_EQ(p.bandwidth, 18.0f);
        EXPECT_EQ(p.gain, i == 2 ? 6.0f : 0.0f);
    }
    // The bottom of the bar cuts.
    r.eq().TrackBar1k.setPosition(15);
    EXPECT_EQ(r.eq().Label1kx.caption(), "-15dB");
    EXPECT_NEAR(dB(r.levelAfter(200) / flat), -15.0, 0.4);
}

TEST(TonelloEqualizer, TickingTheBoxWhileATitlePlaysWaitsForTheNextTitle) {
    EqRig r;
    r.eq().TrackBar1k.setPosition(-6);  // set while off: the label follows
    EXPECT_EQ(r.eq().Label1kx.caption(), "6dB");
    const StreamHandle first = r.startTitle();
    const double plain = r.levelAfter(500);

    r.eq().EqCheckBox.click();
    EXPECT_TRUE(r.eq().TrackBar1k.enabled());
    EXPECT_NEAR(dB(r.levelAfter(300) / plain), 0.0, 0.05);
    r.eq().TrackBar1k.setPosition(-9);
    EXPECT_NEAR(dB(r.levelAfter(300) / plain), 0.0, 0.05);

    // The next title starts with the bars as they stand.
    ASSERT_TRUE(r.t.audio->stop(first));
    const StreamHandle second = r.startTitle();
    EXPECT_EQ(r.eq().EqStream, second);
    EXPECT_NEAR(dB(r.levelAfter(500) / plain), 9.0, 0.3);

    // Switching off again leaves the playing title as it is.
    r.eq().EqCheckBox.click();
    EXPECT_NEAR(dB(r.levelAfter(300) / plain), 9.0, 0.3);
}

TEST(TonelloEqualizer, DuringACrossFadeABarMovesOnlyTheNewerTitle) {
    EqRig r;
    r.eq().EqCheckBox.click();
    const StreamHandle older = r.startTitle();
    r.m.loop.advance(200);
    const StreamHandle newer = r.startTitle();
    const double olderFlat = r.levelOf(older, newer);
    const double newerFlat = r.levelOf(newer, older);

    r.eq().TrackBar1k.setPosition(-6);
    EXPECT_NEAR(dB(r.levelOf(older, newer) / olderFlat), 0.0, 0.05);
    EXPECT_NEAR(dB(r.levelOf(newer, older) / newerFlat), 6.0, 0.25);

    // The decks stop: no title carries the bands, a bar move touches nothing.
    r.t.form().seteq(0);
    EXPECT_EQ(r.eq().EqStream, 0u);
    r.eq().TrackBar1k.setPosition(0);
    EXPECT_EQ(r.eq().Label1kx.caption(), "0dB");
    EXPECT_NEAR(dB(r.levelOf(newer, older) / newerFlat), 6.0, 0.25);
}

TEST(TonelloEqualizer, StoredStateIsTakenOnlyWithItsTypeAndWrittenAtClose) {
    struct Case {
        const char* name;
        RegValues stored;
        bool on;
        int bar1k, bar80, top;
    };
    const RegValues typed = {{"EqEin", RegValue::ofDword(1)},
                             {"Eq1k", RegValue::ofDword(static_cast<std::uint32_t>(-6))},
                             {"Eq80", RegValue::ofDword(99)},  // beyond the bar: its end
                             {"EqTop", RegValue::ofDword(300)}};
    const RegValues mistyped = {{"EqEin", RegValue::ofString("1")},
                                {"Eq1k", RegValue::ofString("-6")},
                                {"Eq80", RegValue::ofBinary({1, 2, 3, 4})},
                                {"EqTop", RegValue::ofString("300")}};
    const Case cases[] = {
        {"nothing stored", {}, false, 0, 0, 160},
        {"integers", typed, true, -6, 15, 300},
        {"wrong types keep the designed defaults", mistyped, false, 0, 0, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        if (!c.stored.empty()) {
            ASSERT_TRUE(m.settings.writeValues(kSettingsKey, c.stored));
        }
        Tonello t(m);
        ASSERT_TRUE(t.program.start());
        TEqForm& eq = *t.program.EqForm;
        EXPECT_EQ(eq.EqCheckBox.checked(), c.on);
        EXPECT_EQ(eq.TrackBar1k.enabled(), c.on);
        EXPECT_EQ(eq.TrackBar1k.position(), c.bar1k);
        EXPECT_EQ(eq.TrackBar80.position(), c.bar80);
        EXPECT_EQ(eq.Label1kx.caption(), std::to_string(-c.bar1k) + "dB");
        EXPECT_EQ(eq.top(), c.top);
        EXPECT_FALSE(eq.visible());
    }

    // What the window shows is stored at close, as integers.
    Machine m;
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    t.form().EqualizerItem.click();
    EXPECT_TRUE(t.program.EqForm->visible());
    t.program.EqForm->EqCheckBox.click();
    t.program.EqForm->TrackBar15k.setPosition(-4);
    t.program.EqForm->setBounds(50, 70, t.program.EqForm->width(), t.program.EqForm->height());
    ASSERT_TRUE(t.closeAnswering(mrYes));
    const SettingsKey key(m.settings, kSettingsKey);
    int v = 0;
    EXPECT_TRUE(key.readInteger("EqEin", v) && v == 1);
    EXPECT_TRUE(key.readInteger("Eq15k", v) && v == -4);
    EXPECT_TRUE(key.readInteger("EqLeft", v) && v == 50);
    EXPECT_TRUE(key.readInteger("EqTop", v) && v == 70);
}

}  // namespace
}  // namespace qb::tonello::testing
