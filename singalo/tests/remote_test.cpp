// Singalo's MIDI remote in virtual time: the messages Padlink posts (status,
// note or controller, velocity or value packed in the command word) against
// what each one does, with note-offs and bytes no controller sends.
#include <gtest/gtest.h>

#include <functional>

#include "shared/protocol/midi.h"
#include "singalo/tests/singalo_rig.h"

namespace qb::singalo::testing {
namespace {

// Three titles go in folder A and one in B. After start, folder item 1 is read so the titles of A
// are listed.
struct RemoteRig : SingaloRig {
    RemoteRig() {
        file("A/Eins.mp3", 60000);
        file("A/Zwei.mp3", 60000);
        file("A/Drei.mp3", 60000);
        file("B/Vier.mp3", 60000);
        useFolder(1);
        start();
        // The first folder with titles.
        form().OrdnerListBox.setItemIndex(1);
        form().ordnerlesen(form().OrdnerListBox.items()[1]);
    }
    void midi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
        // The three bytes are packed into the command word and posted to the form's window.
        // Running the loop until idle makes sure the handler has finished before the check.
        ASSERT_TRUE(bus.postMessage(form().Handle, protocol::packMidi(status, data1, data2), 0));
        loop.runUntilIdle();
    }
};

TEST(SingaloRemote, EachMessageDoesItsAction) {
    struct Case {
        const char* name;
        std::function<void(RemoteRig&)> before;
        std::uint8_t status, data1, data2;
        std::function<void(RemoteRig&)> check;
    };
    const auto folder = [](RemoteRig& r) { return r.form().OrdnerListBox.itemIndex(); };
    const auto selected = [](RemoteRig& r) { return r.form().TitelListBox.itemIndex(); };
    // Status 145 is a note-on on MIDI channel 2, 146 on channel 3, 181 a control change on channel
    // 6. A velocity of 0 counts as a note-off and does nothing.
    const Case cases[] = {
        {"next folder", {}, 145, 7, 100,
         [&](RemoteRig& r) {
             // Note 7 moves to the next folder and reads it, so only "Vier" is listed. Note 4 goes
             // back.
             EXPECT_EQ(folder(r), 2);
             // Notes 5 and 6 move the selection up and down, and stop at the first and last title.
             EXPECT_EQ(r.titles(), std::vector<std::string>{"Vier"});
         }},
        {"previous folder", {}, 145, 4, 1, [&](RemoteRig& r) { EXPECT_EQ(folder(r), 0); }},
        {"up at the top", {}, 145, 5, 100, [&](RemoteRig& r) { EXPECT_EQ(selected(r), 0); }},
        {"up", [](RemoteRig& r) { r.form().TitelListBox.setItemIndex(2); }, 145, 5, 100,
         [&](RemoteRig& r) { EXPECT_EQ(selected(r), 1); }},
        {"down", {}, 145, 6, 100, [&](RemoteRig& r) { EXPECT_EQ(selected(r), 1); }},
        {"down at the end", [](RemoteRig& r) { r.form().TitelListBox.setItemIndex(2); }, 145, 6, 100,
         [&](RemoteRig& r) { EXPECT_EQ(selected(r), 2); }},
        {"sound off", {}, 145, 20, 100,
         [](RemoteRig& r) {
             // Note 20 unchecks the sound switch and silences the player. Note 21 checks it,
             // restoring level 127.
             EXPECT_FALSE(r.form().LsCheckBox.checked());
             EXPECT_EQ(r.player.volume(), 0.0);
         }},
        {"sound on", [](RemoteRig& r) { r.form().LsCheckBox.setChecked(false); }, 145, 21, 100,
         [](RemoteRig& r) {
             EXPECT_TRUE(r.form().LsCheckBox.checked());
             EXPECT_EQ(r.player.volume(), volumeGain(127));
         }},
        {"play", {}, 145, 22, 100,
         [](RemoteRig& r) {
             EXPECT_EQ(r.player.mode(), MediaMode::Playing);
             // The titles are sorted, so play starts "Drei", the first one listed.
             EXPECT_EQ(stripAccelerator(r.form().TitelLabel.caption()), "Drei");
         }},
        {"play released (note-off)", {}, 145, 22, 0,
         [](RemoteRig& r) { EXPECT_EQ(r.player.mode(), MediaMode::NotReady); }},
        {"stop", [](RemoteRig& r) { r.form().PlayBitBtn.click(); }, 145, 23, 100,
         [&](RemoteRig& r) {
             EXPECT_EQ(r.player.mode(), MediaMode::NotReady);
             // Note 23 stops the title that was playing and selects title 1.
             EXPECT_EQ(selected(r), 1);  // the next title made ready, as the Stop button does
         }},
        {"note of another channel", {}, 144, 22, 100,
         [](RemoteRig& r) { EXPECT_EQ(r.player.mode(), MediaMode::NotReady); }},
        {"velocity beyond 7 bits", {}, 145, 22, 200,
         [](RemoteRig& r) { EXPECT_EQ(r.player.mode(), MediaMode::NotReady); }},
        {"Wellen 1", {}, 146, 0, 100, [](RemoteRig& r) { EXPECT_EQ(r.form().VisualMode, 3); }},
        {"Oszi 3", {}, 146, 3, 100, [](RemoteRig& r) { EXPECT_EQ(r.form().VisualMode, 6); }},
        {"Wolke 2", {}, 146, 7, 100,
         [](RemoteRig& r) {
             // In these cases the visual mode is the note plus 3 (0 → 3, 3 → 6, 7 → 10). Note 8
             // and a note-off give 0.
             EXPECT_EQ(r.form().VisualMode, 10);
             EXPECT_TRUE(r.form().StopBitBtn.enabled());
         }},
        {"no visualisation 8", {}, 146, 8, 100, [](RemoteRig& r) { EXPECT_EQ(r.form().VisualMode, 0); }},
        {"visualisation released", {}, 146, 2, 0, [](RemoteRig& r) { EXPECT_EQ(r.form().VisualMode, 0); }},
        {"volume at the top", [](RemoteRig& r) { r.form().LsTrackBar.setPosition(60); }, 181, 3, 127,
         [](RemoteRig& r) {
             // Controller 3 sets the bar to 127 minus the value: 127 → position 0 (loudest), 0 →
             // position 127 (silent). Controller 4 leaves the bar alone.
             EXPECT_EQ(r.form().LsTrackBar.position(), 0);
             EXPECT_EQ(r.player.volume(), volumeGain(127));
         }},
        {"volume at the bottom", {}, 181, 3, 0,
         [](RemoteRig& r) {
             EXPECT_EQ(r.form().LsTrackBar.position(), 127);
             EXPECT_EQ(r.player.volume(), 0.0);
         }},
        {"another controller", {}, 181, 4, 0,
         [](RemoteRig& r) { EXPECT_EQ(r.form().LsTrackBar.position(), 0); }},
    };
    // Each case gets a fresh rig, so no case sees another's state, and each first checks the
    // sorted titles it relies on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoteRig rig;
        ASSERT_EQ(rig.titles(), (std::vector<std::string>{"Drei", "Eins", "Zwei"}));
        if (c.before) c.before(rig);
        rig.midi(c.status, c.data1, c.data2);
        c.check(rig);
    }
}

}  // namespace
}  // namespace qb::singalo::testing
