// The remote control of Tonello with virtual time: command codes and MIDI
// messages posted to "Orvelia" as the controller companion and the preview
// post them, the two jog wheels and RadTimer, the remote take-over and the
// channel-3 messages left to the preview.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/testing/front_requests.h"
#include "platform/audio/testing/signal.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/settings/settings_key.h"
#include "shared/protocol/commands.h"
#include "shared/protocol/midi.h"
#include "tonello/library/list_file.h"
#include "tonello/library/list_file_names.h"
#include "tonello/library/title_item.h"
#include "tonello/player/tests/selection_fixture.h"

namespace qb::tonello::testing {
namespace {

using namespace qb::audiotest;
using protocol::packMidi;

std::vector<std::string> lines(int n, const char* prefix = "Zeile ") {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(prefix + std::string(i < 10 ? "0" : "") + std::to_string(i));
    return v;
}

struct Remote : ::testing::Test {
    Machine m;
    std::unique_ptr<Tonello> t;
    std::string list;
    std::vector<WindowMessage> toPreview;
    WindowHandle previewWindow = 0;

    // A Tonello on a machine with a MIDI controller (so the companion and
    // RadTimer start one second after start-up).
    // The list "Test" (the playable titles of addTitle) is the last page.
    void start(int midiInputs = 1) {
        writeList(m, "Test", {});
        t = std::make_unique<Tonello>(m, 1, midiInputs);
        ASSERT_TRUE(t->program.start());
        list = f().DataFolder + "/" + listFileName("Test");
    }
    // Two pages before it; page 1, shown at start, holds ABBA (record 1),
    // Cher (0) and Nena (2) in that order.
    // The titles' files exist, so that the playlist keeps them.
    void library() {
        writeList(m, "A", {{"Elvis", "Hound Dog", "Pop", wav("Elvis", 2)}});
        writeList(m, "B",
                  {{"Cher", "Believe", "Pop", wav("Cher", 2)},
                   {"ABBA", "Waterloo", "Pop", wav("ABBA", 2)},
                   {"Nena", "Irgendwie", "Pop", wav("Nena", 2)}});
    }
    std::string wav(const std::string& name, double seconds = 20) {
        const std::string path = m.home + "/" + name + ".wav";
        EXPECT_TRUE(
            writeWav(path, makeSignal(44100, 2, static_cast<std::int64_t>(seconds * 44100), [](std::int64_t i, int) {
                         return static_cast<float>(0.3 * std::sin(0.05 * static_cast<double>(i)));
                     })));
        return path;
    }
    void TearDown() override {
        if (previewWindow) m.messages.unregisterWindow(previewWindow);
    }
    TMPlayForm& f() { return t->form(); }

    // Posted to "Orvelia" as another program posts it, then handled.
    void post(std::uint32_t w, std::int32_t l = 0) {
        ASSERT_TRUE(m.messages.postMessage(m.messages.findWindow("Orvelia"), w, l));
        m.loop.runUntilIdle();
    }
    void midi(std::uint8_t status, std::uint8_t d1, std::uint8_t d2) { post(packMidi(status, d1, d2)); }

    void fakePreview() {
        previewWindow = m.messages.registerWindow("Preview", [this](const WindowMessage& msg) {
            toPreview.push_back(msg);
            return 0;
        });
    }
    int page() { return pageOf(f(), listFileName("Test")); }
    // A playable title (a WAV of some seconds) in the list file, its line at
    // the end of the playlist.
    void addTitle(const std::string& name) { ASSERT_TRUE(appendToPlaylist(f(), list, page(), wav(name), name)); }
    std::vector<std::string> playlist() { return f().PlayListBox.items().strings(); }
};

// --- notes ---

TEST_F(Remote, PlayNoteActsOnlyWithAVelocity) {
    start();
    addTitle("Eins");
    midi(145, 100, 0);
    EXPECT_EQ(f().CurrentDeck, 0);
    EXPECT_EQ(f().MpmLabel.caption(), "Pre");
    midi(145, 100, 1);
    EXPECT_EQ(f().CurrentDeck, 1);
    EXPECT_EQ(f().MpmLabel.caption(), "Play");
    EXPECT_EQ(f().Titel1Label.caption(), "Eins");
    // Stop (98) with velocity 0 does nothing either; with one it stops.
    midi(145, 98, 0);
    EXPECT_EQ(f().CurrentDeck, 1);
    midi(145, 98, 127);
    EXPECT_EQ(f().CurrentDeck, 0);
    EXPECT_EQ(f().MpmLabel.caption(), "Stop");
}

TEST_F(Remote, PlayCommandStartsAndStopCommandStops) {
    start();
    addTitle("Eins");
    addTitle("Zwei");
    post(protocol::orvelia_cmd::PlayItem);
    EXPECT_EQ(f().CurrentDeck, 1);
    EXPECT_EQ(f().Titel1Label.caption(), "Eins");
    m.loop.advance(1000);
    // Pause (99) and again.
    midi(145, 99, 1);
    EXPECT_TRUE(f().Paused);
    midi(145, 99, 1);
    EXPECT_FALSE(f().Paused);
    post(protocol::orvelia_cmd::StopAll);
    EXPECT_EQ(f().CurrentDeck, 0);
    EXPECT_EQ(f().MpmLabel.caption(), "Pre");  // the next title is ready again
}

// Each note or controller of the tables against what it changes.
TEST_F(Remote, NotesAndControllersReachTheirControls) {
    library();
    start();
    struct Case {
        const char* what;
        std::uint8_t status, d1, d2;
        std::function<bool(TMPlayForm&)> check;
    };
    const int fontBefore = f().SuchEdit.font().size;
    const Case cases[] = {
        {"145/4 focuses the search", 145, 4, 1, [](TMPlayForm& x) { return x.SuchEdit.focused(); }},
        {"145/5 ticks Charts", 145, 5, 1, [](TMPlayForm& x) { return x.ChartsCheckBox.checked(); }},
        {"145/5 again unticks it", 145, 5, 1, [](TMPlayForm& x) { return !x.ChartsCheckBox.checked(); }},
        {"145/6 swaps the names", 145, 6, 1, [](TMPlayForm& x) { return x.TitIntCheckBox.checked() && x.SwapNames; }},
        {"145/6 swaps back", 145, 6, 1, [](TMPlayForm& x) { return !x.TitIntCheckBox.checked() && !x.SwapNames; }},
        {"145/20 larger font", 145, 20, 1,
         [fontBefore](TMPlayForm& x) {
             return x.SuchEdit.font().size == fontBefore + 2 && x.PlayListBox.font().size == fontBefore + 2;
         }},
        {"145/21 smaller font", 145, 21, 1,
         [fontBefore](TMPlayForm& x) { return x.SuchEdit.font().size == fontBefore; }},
        {"145/23 dark colours", 145, 23, 1, [](TMPlayForm& x) { return x.DateiListBox.color() == clBlack; }},
        {"145/22 light colours", 145, 22, 1, [](TMPlayForm& x) { return x.DateiListBox.color() == clWhite; }},
        {"146/4 ticks Einzelne", 146, 4, 1,
         [](TMPlayForm& x) { return x.EinzelnCheckBox.checked() && !x.UeberblendScrollBar.enabled(); }},
        {"146/4 again unticks it", 146, 4, 1,
         [](TMPlayForm& x) { return !x.EinzelnCheckBox.checked() && x.UeberblendScrollBar.enabled(); }},
        {"146/38 cross-fade 1 s", 146, 38, 1, [](TMPlayForm& x) { return x.UeberblendScrollBar.position() == 2; }},
        {"146/39 cross-fade 5 s", 146, 39, 1, [](TMPlayForm& x) { return x.UeberblendScrollBar.position() == 10; }},
        {"177/20 volume fader at the top", 177, 20, 127, [](TMPlayForm& x) { return x.LsTrackBar.position() == 0; }},
        {"177/20 volume fader at 27", 177, 20, 27, [](TMPlayForm& x) { return x.LsTrackBar.position() == 100; }},
        {"181/2 curve shape", 181, 2, 90, [](TMPlayForm& x) { return x.CrossxTrackBar.position() == 90; }},
        {"181/2 0 is the bar's least", 181, 2, 0, [](TMPlayForm& x) { return x.CrossxTrackBar.position() == 1; }},
        {"181/96 above 64: next page", 181, 96, 65, [](TMPlayForm& x) { return x.CurrentPage == 2; }},
        {"181/96 at 64: nothing", 181, 96, 64, [](TMPlayForm& x) { return x.CurrentPage == 2; }},
        {"181/96 below 64: previous page", 181, 96, 10, [](TMPlayForm& x) { return x.CurrentPage == 1; }},
        {"145/41 selects the first title", 145, 41, 1, [](TMPlayForm& x) { return x.DateiListBox.itemIndex() == 0; }},
    };
    f().LsTrackBar.setFocus();
    for (const Case& c : cases) {
        midi(c.status, c.d1, c.d2);
        EXPECT_TRUE(c.check(f())) << c.what;
    }
    // 145/41 leaves a selection alone.
    f().DateiListBox.setItemIndex(2);
    midi(145, 41, 1);
    EXPECT_EQ(f().DateiListBox.itemIndex(), 2);
    // 149/9 focuses the search as well; a velocity of 0 does not.
    f().LsTrackBar.setFocus();
    midi(149, 9, 0);
    EXPECT_FALSE(f().SuchEdit.focused());
    midi(149, 9, 5);
    EXPECT_TRUE(f().SuchEdit.focused());
}

TEST_F(Remote, PreviewNotesHandTheSelectedTitleOver) {
    library();
    start();
    fakePreview();
    // Page 1 sorted: ABBA (record 1), Cher (0), Nena (2).
    f().DateiListBox.setItemIndex(0);
    midi(145, 35, 1);  // Vorhören
    midi(145, 34, 1);  // Weiter/Vorh.: the next one
    m.loop.runUntilIdle();
    ASSERT_EQ(toPreview.size(), 2u);
    EXPECT_EQ(toPreview[0].lParam, 1 + 65536 * 1);
    EXPECT_EQ(toPreview[1].lParam, 0 + 65536 * 1);
    EXPECT_EQ(f().DateiListBox.itemIndex(), 1);
    EXPECT_TRUE(f().PreviewActive);
}

// --- jog wheels ---

TEST_F(Remote, SmallTurnsCollectAndTheThirdMovesTheSelectionByOne) {
    start();
    f().DateiListBox.items().assign(lines(20));
    f().DateiListBox.setItemIndex(4);
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        midi(177, 96, 67);
        seen.push_back(f().FileJog);
        if (i < 2) {
            EXPECT_EQ(f().DateiListBox.itemIndex(), 4);
        }
    }
    // 3, 6 collect; 9 is past the threshold, moves 9 div 8 = 1 and starts anew.
    EXPECT_EQ(seen, (std::vector<int>{3, 6, 0}));
    EXPECT_EQ(f().DateiListBox.itemIndex(), 5);
    EXPECT_EQ(f().PlaylistJog, 0);
}

TEST_F(Remote, JogTurnsStayWithinTheList) {
    start();
    struct Case {
        std::uint8_t status;  // 177: title list, 178: playlist
        int count, from;      // from -1: nothing selected
        std::uint8_t value;
        int to;
    };
    const Case cases[] = {
        {177, 20, 7, 20, 2},     // −44: 5 up
        {177, 20, 3, 20, 0},     // 5 up from the fourth: the first, no further
        {177, 20, 0, 0, 0},      // −64 at the first: stays
        {177, 20, 10, 127, 17},  // +63: 7 down
        {177, 20, 15, 127, 19},  // 7 down from the 16th: the last, no further
        {177, 20, -1, 73, 0},    // nothing selected: one down is the first
        {177, 20, -1, 50, 0},    // and one up as well
        {178, 6, 1, 90, 4},      // the playlist's wheel: +26 = 3 down
        {178, 6, 4, 100, 5},    {178, 6, 2, 28, 0},
    };
    for (const Case& c : cases) {
        ListBox& box = c.status == 177 ? f().DateiListBox : f().PlayListBox;
        box.items().assign(lines(c.count));
        box.setItemIndex(c.from);
        f().FileJog = f().PlaylistJog = 0;
        midi(c.status, 96, c.value);
        EXPECT_EQ(box.itemIndex(), c.to) << c.status << " from " << c.from << " value " << int(c.value);
        EXPECT_EQ(c.status == 177 ? f().FileJog : f().PlaylistJog, 0);
    }
    // An empty list takes the turn and selects nothing.
    f().DateiListBox.items().clear();
    midi(177, 96, 127);
    EXPECT_EQ(f().DateiListBox.itemIndex(), -1);
    EXPECT_EQ(f().FileJog, 0);
}

TEST_F(Remote, RadTimerLetsASlowTurnFadeAway) {
    start(1);
    EXPECT_FALSE(f().RadTimer.enabled());
    m.loop.advance(1000);  // the companion starts, the timer with it
    ASSERT_TRUE(f().RadTimer.enabled());
    f().DateiListBox.items().assign(lines(20));
    f().DateiListBox.setItemIndex(10);
    // One step every 60 ms never reaches the threshold: each tick of 50 ms
    // takes one step back.
    for (int i = 0; i < 30; ++i) {
        midi(177, 96, 65);
        midi(178, 96, 63);  // the playlist's wheel backwards, the same
        m.loop.advance(60);
    }
    EXPECT_EQ(f().DateiListBox.itemIndex(), 10);
    EXPECT_EQ(f().FileJog, 0);
    EXPECT_EQ(f().PlaylistJog, 0);
    // Collected steps go one per 50 ms: 6 are gone after 300 ms.
    midi(177, 96, 70);
    midi(178, 96, 58);
    EXPECT_EQ(f().FileJog, 6);
    EXPECT_EQ(f().PlaylistJog, -6);
    m.loop.advance(150);
    EXPECT_EQ(std::abs(f().FileJog), 3);
    m.loop.advance(150);
    EXPECT_EQ(f().FileJog, 0);
    EXPECT_EQ(f().PlaylistJog, 0);
}

TEST_F(Remote, WithoutTheControllerCompanionSlowTurnsAddUp) {
    start(0);
    m.loop.advance(2000);
    EXPECT_FALSE(f().RadTimer.enabled());
    f().DateiListBox.items().assign(lines(20));
    f().DateiListBox.setItemIndex(10);
    for (int i = 0; i < 9; ++i) {
        midi(177, 96, 65);
        m.loop.advance(60);
    }
    EXPECT_EQ(f().DateiListBox.itemIndex(), 11);
    // Started by hand from the menu, the companion brings the timer too.
    f().StartMidiItem.click();
    EXPECT_TRUE(f().RadTimer.enabled());
}

TEST_F(Remote, JogMoveCarriesTheSelectedPlaylistLine) {
    start();
    // Six playable titles A..F; an order below is spelled by their letters.
    for (const char* name : {"A", "B", "C", "D", "E", "F"}) addTitle(name);
    const std::vector<std::string> base = playlist();
    ASSERT_EQ(base.size(), 6u);
    auto order = [&](const std::string& letters) {
        std::vector<std::string> v;
        for (char c : letters) v.push_back(base[static_cast<std::size_t>(c - 'A')]);
        return v;
    };
    struct Case {
        int from;  // -1: nothing selected (the last line moves)
        std::vector<std::uint8_t> values;
        const char* after;
        int selected;
    };
    const Case cases[] = {
        {0, {73}, "BCDEFA", 5},                  // 9 places: no further than the end
        {1, {66, 66, 66, 66, 67}, "ACDEBF", 4},  // 2+2+2+2+3 = 11: moves 3 (the last value)
        {4, {50}, "EABCDF", 0},                  // 14 up: the top
        {-1, {54}, "FABCDE", 0},                 // −10: the last line, 10 up
        {2, {64, 64, 70}, "ABCDEF", 2},          // 6: collects, nothing moves
    };
    for (const Case& c : cases) {
        f().PlayListBox.items().assign(base);
        f().PlayListBox.setItemIndex(c.from);
        f().PlaylistJog = 0;
        for (std::uint8_t v : c.values) midi(178, 112, v);
        EXPECT_EQ(playlist(), order(c.after)) << "from " << c.from;
        EXPECT_EQ(f().PlayListBox.itemIndex(), c.selected) << "from " << c.from;
        EXPECT_FALSE(f().ListBusy);
    }
    // An empty playlist: nothing to move.
    f().PlayListBox.items().clear();
    midi(178, 112, 100);
    EXPECT_TRUE(playlist().empty());
    EXPECT_EQ(f().PlayListBox.itemIndex(), -1);
}

TEST_F(Remote, AMovedFirstLineIsPreparedAnew) {
    start();
    addTitle("Eins");
    addTitle("Zwei");
    ASSERT_EQ(f().Prepared.item, playlist()[0]);
    f().PlayListBox.setItemIndex(1);
    midi(178, 112, 50);  // Zwei to the top
    EXPECT_EQ(f().Prepared.item, playlist()[0]);
    EXPECT_NE(f().Prepared.item.find("Zwei"), std::string::npos);
}

// --- the preview's channel ---

TEST_F(Remote, ChannelThreeBelongsToThePreviewUntilItStops) {
    library();
    start();
    fakePreview();
    f().PlayListBox.items().assign(lines(5));
    f().PlayListBox.setItemIndex(0);
    f().DateiListBox.setItemIndex(0);
    midi(145, 35, 1);  // pre-listen
    ASSERT_TRUE(f().PreviewActive);
    midi(146, 38, 1);
    midi(146, 4, 1);
    midi(178, 96, 127);
    midi(178, 112, 127);
    midi(146, 35, 1);
    EXPECT_EQ(f().UeberblendScrollBar.position(), 10);
    EXPECT_FALSE(f().EinzelnCheckBox.checked());
    EXPECT_EQ(f().PlayListBox.itemIndex(), 0);
    EXPECT_EQ(playlist(), lines(5));
    EXPECT_EQ(f().PlaylistJog, 0);
    m.loop.runUntilIdle();
    EXPECT_EQ(toPreview.size(), 1u) << "the playlist's pre-listen note went to the preview, not to us";
    // Channel 2 and 6 still act.
    midi(177, 20, 127);
    EXPECT_EQ(f().LsTrackBar.position(), 0);
    // The preview stopped.
    post(protocol::orvelia_cmd::PreviewStopped);
    EXPECT_FALSE(f().PreviewActive);
    midi(146, 38, 1);
    EXPECT_EQ(f().UeberblendScrollBar.position(), 2);
    midi(178, 96, 127);
    EXPECT_EQ(f().PlayListBox.itemIndex(), 4);
}

TEST_F(Remote, DeleteNoteWaitsForThePreviewToStop) {
    library();
    start();
    if (!f().DelItem.onClick) GTEST_SKIP() << "the playlist's DelItemClick is not wired in this build";
    fakePreview();
    for (const char* name : {"Eins", "Zwei", "Drei"}) addTitle(name);
    const std::vector<std::string> three = playlist();
    f().PlayListBox.setItemIndex(1);
    f().DateiListBox.setItemIndex(0);
    midi(145, 35, 1);
    ASSERT_TRUE(f().PreviewActive);
    midi(146, 33, 1);
    EXPECT_EQ(playlist(), three);
    post(protocol::orvelia_cmd::PreviewStopped);
    midi(146, 33, 1);
    EXPECT_EQ(playlist(), (std::vector<std::string>{three[0], three[2]}));
}

TEST_F(Remote, AddAndMoveTopNotesActAsTheirMenuItems) {
    library();
    start();
    if (!f().AddItem.onClick || !f().MoveTopItem.onClick)
        GTEST_SKIP() << "the playlist's AddItemClick and MoveTopItemClick are not wired in this build";
    f().DateiListBox.setItemIndex(0);
    midi(145, 36, 1);  // ABBA
    f().DateiListBox.setItemIndex(1);
    midi(145, 36, 1);  // Cher
    ASSERT_EQ(f().PlayListBox.count(), 2);
    EXPECT_NE(playlist()[0].find("ABBA"), std::string::npos);
    f().PlayListBox.setItemIndex(1);
    midi(146, 36, 1);
    EXPECT_NE(playlist()[0].find("Cher"), std::string::npos);
    midi(145, 36, 0);  // no velocity: nothing added
    EXPECT_EQ(f().PlayListBox.count(), 2);
}

// --- crossfader ---

TEST_F(Remote, CrossfaderControllerStartsThePreparedTitle) {
    start();
    addTitle("Eins");
    addTitle("Zwei");
    midi(145, 100, 1);
    ASSERT_EQ(f().CurrentDeck, 1);
    m.loop.advance(10000);  // the log step prepares the next title
    ASSERT_NE(f().Prepared.stream, 0u);
    // The fader was at the top (Play leaves it there); the controller pulls it.
    EXPECT_EQ(f().CrossTrackBar.position(), 127);
    midi(181, 47, 115);
    EXPECT_EQ(f().CrossTrackBar.position(), 115);
    EXPECT_EQ(f().CurrentDeck, 2);
    EXPECT_EQ(f().Titel1Label.caption(), "Zwei");
    EXPECT_EQ(f().Titel2Label.caption(), "Eins");
}

// --- take-over ---

TEST_F(Remote, TakeOverCodesUseTheirOwnRememberedPositions) {
    ASSERT_TRUE(m.settings.writeValues(kSettingsKey, {{"Ueberblend", RegValue::ofDword(14)},
                                                      {"Lautstaerke", RegValue::ofDword(20)},
                                                      {"Takeover", RegValue::ofDword(1)},
                                                      {"Takeoverls", RegValue::ofDword(50)}}));
    start();
    ASSERT_EQ(f().UeberblendScrollBar.position(), 14);
    ASSERT_TRUE(f().TOCheckBox.checked());
    // 12 without an 11: the stored cross-fade value; the volume stays.
    f().UeberblendScrollBar.setPosition(30);
    post(protocol::orvelia_cmd::TakeOverOff);
    EXPECT_EQ(f().UeberblendScrollBar.position(), 14);
    EXPECT_EQ(f().LsTrackBar.position(), 20);

    // 11: volume to the take-over position, cross-fade 90 s; 12 gives both back.
    f().UeberblendScrollBar.setPosition(30);
    post(protocol::orvelia_cmd::TakeOverOn);
    EXPECT_EQ(f().LsTrackBar.position(), takeoverPosition(20, 50));
    EXPECT_EQ(f().UeberblendScrollBar.position(), 60);
    // "Jetzt Überblenden" meanwhile keeps its own positions.
    f().NextSpeedButton.mouseDown(MouseButton::Left, {}, 1, 1);
    f().NextSpeedButton.mouseUp(MouseButton::Left, {}, 1, 1);
    EXPECT_EQ(f().UeberblendScrollBar.position(), 14);
    f().UeberblendScrollBar.setPosition(60);
    // A repeated 11 does not take the lowered volume as the one to give back.
    post(protocol::orvelia_cmd::TakeOverOn);
    post(protocol::orvelia_cmd::TakeOverOff);
    EXPECT_EQ(f().LsTrackBar.position(), 20);
    EXPECT_EQ(f().UeberblendScrollBar.position(), 30);

    // With "Einzelne" the cross-fade time is not touched.
    f().EinzelnCheckBox.setChecked(true);
    f().UeberblendScrollBar.setPosition(8);
    post(protocol::orvelia_cmd::TakeOverOn);
    EXPECT_EQ(f().UeberblendScrollBar.position(), 8);
    EXPECT_EQ(f().LsTrackBar.position(), takeoverPosition(20, 50));
    f().UeberblendScrollBar.setPosition(9);
    post(protocol::orvelia_cmd::TakeOverOff);
    EXPECT_EQ(f().UeberblendScrollBar.position(), 9);
    EXPECT_EQ(f().LsTrackBar.position(), 20);

    // Take-over not ticked: the volume is not touched.
    f().EinzelnCheckBox.setChecked(false);
    f().TOCheckBox.setChecked(false);
    post(protocol::orvelia_cmd::TakeOverOn);
    EXPECT_EQ(f().LsTrackBar.position(), 20);
    EXPECT_EQ(f().UeberblendScrollBar.position(), 60);
    post(protocol::orvelia_cmd::TakeOverOff);
    EXPECT_EQ(f().UeberblendScrollBar.position(), 9);
}

TEST_F(Remote, TakeOverNoteHoldsTheVolumeOnlyWhileDown) {
    ASSERT_TRUE(m.settings.writeValues(kSettingsKey, {{"Lautstaerke", RegValue::ofDword(10)},
                                                      {"Takeover", RegValue::ofDword(1)},
                                                      {"Takeoverls", RegValue::ofDword(70)}}));
    start();
    const int low = takeoverPosition(10, 70);
    ASSERT_NE(low, 10);
    midi(145, 33, 127);
    EXPECT_EQ(f().LsTrackBar.position(), low);
    EXPECT_EQ(f().UeberblendScrollBar.position(), 10);  // the cross-fade time is not touched
    midi(145, 33, 127);                                 // a second press changes nothing
    EXPECT_EQ(f().LsTrackBar.position(), low);
    midi(145, 33, 0);
    EXPECT_EQ(f().LsTrackBar.position(), 10);
    // A release without a press leaves a changed volume alone.
    f().LsTrackBar.setPosition(40);
    midi(145, 33, 0);
    EXPECT_EQ(f().LsTrackBar.position(), 40);
    // Without take-over the note does nothing.
    f().TOCheckBox.setChecked(false);
    midi(145, 33, 127);
    EXPECT_EQ(f().LsTrackBar.position(), 40);
    // Take-over switched off while held: the release gives nothing back, and
    // the next press takes the volume of that moment.
    f().TOCheckBox.setChecked(true);
    midi(145, 33, 127);
    f().TOCheckBox.setChecked(false);
    midi(145, 33, 0);
    f().LsTrackBar.setPosition(30);
    f().TOCheckBox.setChecked(true);
    post(protocol::orvelia_cmd::TakeOverOn);
    EXPECT_EQ(f().LsTrackBar.position(), takeoverPosition(30, 70));
    post(protocol::orvelia_cmd::TakeOverOff);
    EXPECT_EQ(f().LsTrackBar.position(), 30);
}

// --- other codes ---

TEST_F(Remote, DeckCodesSetRemainingEndPointAndTheLengthShown) {
    start();
    f().Decks[0].EndPoint = 180000;
    f().Decks[1].EndPoint = 90000;
    struct Case {
        std::uint32_t code;
        std::int32_t l;
        int deck;
        std::int32_t endPoint, remaining;
        const char* dauer;
    };
    const Case cases[] = {
        {31, 60000, 0, 180000, 120000, "00:00.0"},  {32, 1500, 1, 90000, 88500, "00:00.0"},
        {33, 187500, 0, 187500, 120000, "03:07.5"}, {34, 61000, 1, 61000, 88500, "01:01.0"},
        {31, 200000, 0, 187500, -12500, "01:01.0"},  // past the end point: negative
    };
    for (const Case& c : cases) {
        post(c.code, c.l);
        EXPECT_EQ(f().Decks[c.deck].EndPoint, c.endPoint) << c.code;
        EXPECT_EQ(f().Decks[c.deck].Remaining, c.remaining) << c.code;
        EXPECT_EQ(f().DauerLabel.caption(), c.dauer) << c.code;
    }
}

TEST_F(Remote, PasteCodeReplacesTheWholeSearchText) {
    start();
    f().SuchEdit.setText("alter Suchtext");
    f().SuchEdit.setSelStart(3);
    m.clipboard.setText("Müller Westernhagen");
    post(protocol::orvelia_cmd::PasteSearch);
    EXPECT_EQ(f().SuchEdit.text(), "Müller Westernhagen");
    // An empty clipboard empties the field.
    m.clipboard.setText("");
    post(protocol::orvelia_cmd::PasteSearch);
    EXPECT_EQ(f().SuchEdit.text(), "");
}

TEST_F(Remote, DlStartCodeKeepsTheStartPoint) {
    start();
    post(protocol::orvelia_cmd::DlStart, 12345);
    EXPECT_EQ(f().DlStart, 12345);
    post(protocol::orvelia_cmd::DlStart, 0);
    EXPECT_EQ(f().DlStart, 0);
}

using FrontLog = qb::testing::FrontRequests;

TEST_F(Remote, CodeEightBringsTheWindowToTheFront) {
    start();
    FrontLog log;
    f().setViewListener(&log);
    f().hide();
    post(protocol::orvelia_cmd::ToFront);
    EXPECT_TRUE(f().visible());
    EXPECT_EQ(log.fronted, (std::vector<std::string>{"MPlayForm"}));
    f().setViewListener(nullptr);
}

// Whatever is not in the tables changes nothing that can be seen.
TEST_F(Remote, UnknownCodesAndMessagesAreIgnored) {
    library();
    start();
    fakePreview();
    addTitle("Eins");
    f().PlayListBox.setItemIndex(0);
    f().DateiListBox.setItemIndex(1);
    f().LsTrackBar.setFocus();
    const auto snapshot = [this] {
        std::vector<std::string> s = playlist();
        for (int v : {f().DateiListBox.itemIndex(), f().PlayListBox.itemIndex(), f().LsTrackBar.position(),
                      f().CrossTrackBar.position(), f().CrossxTrackBar.position(), f().UeberblendScrollBar.position(),
                      f().CurrentPage, f().CurrentDeck, f().FileJog, f().PlaylistJog, f().DlStart,
                      int(f().ChartsCheckBox.checked()), int(f().EinzelnCheckBox.checked()),
                      int(f().ZufallCheckBox.checked()), int(f().TitIntCheckBox.checked()), int(f().SuchEdit.focused()),
                      int(f().PreviewActive), f().SuchEdit.font().size})
            s.push_back(std::to_string(v));
        s.push_back(f().SuchEdit.text());
        s.push_back(f().DauerLabel.caption());
        s.push_back(f().MpmLabel.caption());
        return s;
    };
    const std::vector<std::string> before = snapshot();
    m.clipboard.setText("nicht einfügen");
    const std::uint32_t words[] = {
        0, 1, 3, 5, 9, 10, 16, 30, 35, 49, 51, 99, 1000,                            // codes not in the table
        packMidi(144, 100, 127), packMidi(147, 33, 127), packMidi(150, 9, 127),     // other note channels
        packMidi(176, 20, 0), packMidi(179, 96, 127), packMidi(182, 47, 10),        // other controller channels
        packMidi(128 + 1, 100, 0), packMidi(145, 7, 127), packMidi(145, 101, 127),  // note off, unknown notes
        packMidi(146, 6, 127), packMidi(146, 34, 127), packMidi(149, 4, 127), packMidi(177, 21, 0),
        packMidi(177, 97, 127), packMidi(178, 20, 127),  // unknown controllers
        packMidi(181, 3, 10), packMidi(181, 48, 10), 0xFFFFFFFFu,
        // data bytes past 7 bits: no controller sends them
        packMidi(177, 20, 200), packMidi(181, 47, 255), packMidi(177, 96, 255), packMidi(145, 228, 1),
        packMidi(177, 20, 0) | 0x01000000u, packMidi(145, 100, 0), packMidi(146, 38, 0),
        packMidi(149, 9, 0),  // notes without velocity
    };
    for (std::uint32_t w : words) post(w, 777);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(toPreview.empty());
}

}  // namespace
}  // namespace qb::tonello::testing
