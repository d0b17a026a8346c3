// Equal loudness on the decks: the option and its target are stored, a title
// with an analysis plays at target minus its loudness (cut at the true-peak
// ceiling), a title without one and every title with the option off play as
// mastered. The analysis runs in its real background thread here.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/audio/testing/signal.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/settings/settings_key.h"
#include "tonello/analysis/background_analyser.h"
#include "tonello/analysis/level_gain.h"
#include "tonello/library/list_file.h"
#include "tonello/library/list_file_names.h"
#include "tonello/library/title_item.h"
#include "tonello/player/tests/tonello_harness.h"

namespace qb::tonello::testing {
namespace {

using namespace qb::audiotest;

TEST(TonelloLoudness, OptionAndTargetAreOffByDefaultAndStoredAtClose) {
    Machine m;
    {
        Tonello t(m);
        ASSERT_TRUE(t.program.start());
        TMPlayForm& f = t.form();
        EXPECT_FALSE(f.Lautheit);
        EXPECT_FALSE(f.LautheitItem.checked());
        EXPECT_EQ(f.Ziellautheit, -14);
        ASSERT_EQ(f.ZiellautheitItem.count(), 16);
        EXPECT_EQ(f.ZiellautheitItem.item(0)->caption(), "-23 LUFS");
        EXPECT_TRUE(f.ZiellautheitItem.item(-14 + 23)->checked());
        f.LautheitItem.click();
        f.ZiellautheitItem.item(-20 + 23)->click();
        EXPECT_TRUE(f.Lautheit);
        EXPECT_EQ(f.Ziellautheit, -20);
        EXPECT_FALSE(f.ZiellautheitItem.item(-14 + 23)->checked());
        ASSERT_TRUE(t.closeAnswering(mrYes));
    }
    const SettingsKey key(m.settings, kSettingsKey);
    bool on = false;
    int target = 0;
    EXPECT_TRUE(key.readBool("Lautheit", on) && on);
    EXPECT_TRUE(key.readInteger("Ziellautheit", target) && target == -20);
    Tonello again(m);
    ASSERT_TRUE(again.program.start());
    EXPECT_TRUE(again.form().LautheitItem.checked());
    EXPECT_TRUE(again.form().ZiellautheitItem.item(-20 + 23)->checked());
}

TEST(TonelloLoudness, StoredTargetOutOfRangeIsBroughtIntoIt) {
    Machine m;
    ASSERT_TRUE(m.settings.writeValues(kSettingsKey, {{"Ziellautheit", RegValue::ofDword(static_cast<std::uint32_t>(-40))}}));
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    EXPECT_EQ(t.form().Ziellautheit, -23);
}

struct Loudness : ::testing::Test {
    Machine m;
    Tonello t{m};
    TMPlayForm& f() { return t.form(); }
    std::string list;
    void SetUp() override {
        ASSERT_TRUE(t.program.start());  // the analysis starts with the program
        list = f().DataFolder + "/" + listFileName("Test");
        ASSERT_TRUE(createEmptyListFile(list));
        f().LoadPageList();
    }
    int page() const { return pageOf(*t.program.MPlayForm, listFileName("Test")); }
    void addTitle(const std::string& path, const std::string& name) {
        ASSERT_TRUE(appendToPlaylist(f(), list, page(), path, name));
    }
    std::string sineWav(const std::string& name, double amp) {
        const std::string p = m.home + "/" + name + ".wav";
        EXPECT_TRUE(writeWav(p, sine(1000.0, amp, 12.0)));
        return p;
    }
    // Up to two minutes: the analysis runs at idle priority, and other tests
    // beside this one can keep it waiting.
    void analyseAll(std::uint64_t titles) {
        f().analyseAfterScan();
        for (int i = 0; i < 2400; ++i) {
            const auto p = f().Analyser->progress();
            if (!p.busy && p.total == titles && p.done == titles) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        FAIL() << "the analysis did not finish";
    }
    double heardRms(double fromMs, double toMs) {
        const auto& mix = t.outputView->captured();
        const auto from = static_cast<std::int64_t>(fromMs * 44.1);
        const auto to = static_cast<std::int64_t>(toMs * 44.1);
        return rms(channel(mix, 0, from, to - from));
    }
};

TEST_F(Loudness, AnalysedTitleIsBroughtToTheTargetAndOffPlaysAsMastered) {
    // A loud title: 1 kHz at -3 dBFS on both channels, about -3 LUFS, true
    // peak -3 dBTP. At -14 LUFS it is lowered by 11 dB.
    const std::string loud = sineWav("laut", std::pow(10.0, -3.0 / 20.0));
    ASSERT_NO_FATAL_FAILURE(addTitle(loud, "Laut"));
    ASSERT_NO_FATAL_FAILURE(analyseAll(1));
    const auto rec = f().Analyser->store().findCurrent(loud);
    ASSERT_TRUE(rec);
    const double expectDb = *analysis::levelGainDb(rec, -14);
    EXPECT_NEAR(expectDb, -11.0, 0.3);

    f().LautheitItem.click();
    // The title was prepared before its analysis existed; the next one gets it.
    f().PlayListBox.items().clear();
    ASSERT_NO_FATAL_FAILURE(addTitle(loud, "Laut"));
    t.outputView->clearCaptured();
    f().PlayItemClick();
    const StreamHandle h = f().Decks[0].stream;
    ASSERT_NE(h, 0u);
    EXPECT_NEAR(t.audio->levelGain(h), analysis::linearGain(expectDb), 1e-5);
    m.loop.advance(1000);
    const double on = heardRms(300, 900);
    EXPECT_NE(f().DeckAnalyseLabel.caption().find("D1:"), std::string::npos);
    EXPECT_NE(f().DeckAnalyseLabel.caption().find("LUFS"), std::string::npos);

    // Off: the gain is gone at once, the title is heard as mastered.
    f().LautheitItem.click();
    EXPECT_EQ(t.audio->levelGain(h), 1.0f);
    m.loop.advance(1000);
    const double off = heardRms(1300, 1900);
    EXPECT_NEAR(20.0 * std::log10(on / off), expectDb, 0.1);
}

TEST_F(Loudness, TitleWithoutAnalysisPlaysAsToday) {
    const std::string quiet = sineWav("leise", 0.05);
    f().LautheitItem.click();
    // No analysis yet (the job knows no title): no gain.
    ASSERT_NO_FATAL_FAILURE(addTitle(quiet, "Leise"));
    f().PlayItemClick();
    ASSERT_NE(f().Decks[0].stream, 0u);
    EXPECT_EQ(t.audio->levelGain(f().Decks[0].stream), 1.0f);
    EXPECT_EQ(f().DeckAnalyseLabel.caption(), "");
}

}  // namespace
}  // namespace qb::tonello::testing
