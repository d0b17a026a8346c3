// The sound-card box: the preview's device stored as "PreviewSD", and the
// desktop's sound settings.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/core/text.h"
#include "platform/settings/settings_key.h"
#include "tonello/player/tests/tonello_harness.h"

namespace qb::tonello::testing {
namespace {

// Reads PreviewSD straight from the settings store. A missing value comes back as "(none)" so that
// it cannot be mistaken for any device name.
std::string storedPreviewSD(Machine& m) {
    std::string v;
    const SettingsKey key(m.settings, kSettingsKey);
    return key.readString("PreviewSD", v) ? v : std::string("(none)");
}

// 40 characters, umlauts among them, so that 31 characters are 35 bytes.
const std::string kLongName = "Kopfhörer-Ausgang über USB (Ä Ö Ü) Karte";

// The list must show every output in the order given, with the long name cut to 31 characters
// rather than bytes (31 characters here are 35 bytes), and nothing selected. OK stores the cut
// entry and hides the box, and a reopen rebuilds the list.
TEST(TonelloSoundCards, TheBoxListsEveryOutputAndStoresTheChoiceCutToWholeCharacters) {
    ASSERT_EQ(text::charCount(kLongName), 40u);
    Machine m;
    // Two wave outputs, no MIDI inputs and no own Processes, with these names as the machine's
    // sound outputs.
    Tonello t(m, 2, 0, nullptr, {"Eingebaute Ausgabe", kLongName});
    ASSERT_TRUE(t.program.start());
    TMPlayForm& f = t.form();
    EXPECT_FALSE(f.SoundGroupBox.visible());

    f.SoundkarteItem.click();
    EXPECT_TRUE(f.SoundGroupBox.visible());
    ASSERT_EQ(f.SKListBox.count(), 2);
    EXPECT_EQ(f.SKListBox.items()[0], "Eingebaute Ausgabe");
    const std::string cut = f.SKListBox.items()[1];
    EXPECT_EQ(text::charCount(cut), 31u);
    // leftChars pins the cut to whole characters, so a cut that splits a multibyte umlaut would
    // not match.
    EXPECT_EQ(cut, std::string(text::leftChars(kLongName, 31)));
    EXPECT_EQ(f.SKListBox.itemIndex(), -1);

    f.SKListBox.selectItem(1);
    f.SoundOKButton.click();
    EXPECT_FALSE(f.SoundGroupBox.visible());
    // What is stored is the shortened list text, not the device's full name.
    EXPECT_EQ(storedPreviewSD(m), "Kopfhörer-Ausgang über USB (Ä Ö");
    EXPECT_EQ(text::charCount(storedPreviewSD(m)), 31u);

    // Opened again, the list is fresh and nothing is selected.
    f.SoundkarteItem.click();
    EXPECT_EQ(f.SKListBox.count(), 2);
    EXPECT_EQ(f.SKListBox.itemIndex(), -1);
}

// PreviewSD is written before start so that the program reads "Alte Karte". Neither OK without a
// selection nor closing with Yes may overwrite it.
TEST(TonelloSoundCards, OkWithoutASelectionOnlyHidesTheBox) {
    Machine m;
    ASSERT_TRUE(m.settings.writeValues(kSettingsKey, {{"PreviewSD", RegValue::ofString("Alte Karte")}}));
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    t.form().SoundkarteItem.click();
    t.form().SoundOKButton.click();
    EXPECT_FALSE(t.form().SoundGroupBox.visible());
    EXPECT_EQ(storedPreviewSD(m), "Alte Karte");

    // Nor does the close write it.
    ASSERT_TRUE(t.closeAnswering(mrYes));
    EXPECT_EQ(storedPreviewSD(m), "Alte Karte");
}

// Each case removes programs from the recorded machine: pavucontrol is started when present, then
// gnome-control-center. With neither, no start happens and one message names the install command.
TEST(TonelloSoundCards, SoundSettingsOpenWhatTheDesktopHasOrSayWhatToInstall) {
    struct Case {
        const char* name;
        std::set<std::string> missing;
        std::vector<RecordingProcesses::Start> started;
    };
    const Case cases[] = {
        {"pavucontrol on its output page", {}, {{"pavucontrol", {"--tab=3"}}}},
        {"the desktop's own settings", {"pavucontrol"}, {{"gnome-control-center", {"sound"}}}},
        {"nothing installed", {"pavucontrol", "gnome-control-center"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        Tonello t(m);
        // Set before start so that every launch the program tries sees the missing programs.
        t.recorded.missing = c.missing;
        ASSERT_TRUE(t.program.start());
        t.form().SoundkarteItem.click();
        t.form().SKListBox.selectItem(0);
        // Virtual time: it advances 250 ms only when a program was started, and not at all when
        // only the message is shown.
        const std::int64_t before = m.loop.monotonicMs();
        t.form().SoundButton.click();
        EXPECT_EQ(t.form().SKListBox.itemIndex(), -1);
        EXPECT_EQ(t.recorded.starts, c.started);
        if (c.started.empty()) {
            ASSERT_EQ(t.dialogs.count(DialogKind::Message), 1);
            EXPECT_NE(t.dialogs.last(DialogKind::Message)->text.find("apt-get install pavucontrol"), std::string::npos);
        } else {
            EXPECT_EQ(t.dialogs.count(DialogKind::Message), 0);
            EXPECT_EQ(m.loop.monotonicMs() - before, 250);  // the pause after a start
        }
        // In every case the sound box stays open after the button.
        EXPECT_TRUE(t.form().SoundGroupBox.visible());
    }
}

}  // namespace
}  // namespace qb::tonello::testing
