// Tonello_Preview headless: start-up, titles, winding, time texts, messages,
// MIDI and the close question, in virtual time.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/audio/testing/signal.h"
#include "platform/settings/settings_key.h"
#include "tonello/library/list_file.h"
#include "preview/tests/preview_harness.h"
#include "shared/protocol/commands.h"
#include "shared/protocol/midi.h"

namespace qb::preview::testing {
namespace {

namespace fs = std::filesystem;
namespace cmd = protocol::preview_cmd;

// Packs a page and a record into the one lParam of a PlayTitle message, 65536 per page: address(1,
// 0) is 65536 and address(100, 0) is 6553600. Page 100 is the page used after copyData for a title
// given by path.
std::int32_t address(int page, int record) { return record + 65536 * page; }

// v starts at -99999, a value none of the checks below expect, so a setting that is not read fails
// the comparison instead of passing by chance.
int storedInteger(PreviewRig& rig, const char* name) {
    int v = -99999;
    SettingsKey(rig.settings, kSettingsKey).readInteger(name, v);
    return v;
}

TEST(PreviewStart, DefaultsWindowAndDefaultOutputThenMinimisedAfterThreeSeconds) {
    PreviewRig rig;
    rig.start();
    TPreviewForm& f = rig.form();
    EXPECT_EQ(f.caption(), "Preview");
    EXPECT_EQ(f.clientWidth(), 392);
    EXPECT_EQ(f.clientHeight(), 150);
    EXPECT_EQ(f.formStyle(), FormStyle::StayOnTop);
    EXPECT_EQ(f.borderStyle(), BorderStyle::Dialog);
    EXPECT_EQ(f.borderIcons(), (BorderIcons{false, false, false}));  // a title bar without buttons
    EXPECT_EQ(f.LsTrackBar.tickMarks, TickMarks::Both);
    EXPECT_EQ(f.LsTrackBar.frequency, 20);
    EXPECT_EQ(f.left(), 100);
    EXPECT_EQ(f.top(), 100);
    EXPECT_EQ(f.LsTrackBar.position(), 64);
    // The gain follows (65024 - position * 512) / 65024: at the default position 64 that is (65024
    // - 32768) / 65024 = 32256 / 65024, and position 0 gives 1.0.
    EXPECT_FLOAT_EQ(rig.audio->outputGainLeft(), 32256.0f / 65024.0f);
    EXPECT_FLOAT_EQ(rig.audio->outputGainRight(), 32256.0f / 65024.0f);
    EXPECT_EQ(f.PreviewPage, 100);
    EXPECT_EQ(f.InterpretLabel.caption(), "");
    EXPECT_FALSE(f.PlayBitBtn.enabled());
    EXPECT_FALSE(f.IntroBitBtn.enabled());
    EXPECT_TRUE(f.StopBitBtn.enabled());
    EXPECT_EQ(f.PreviewDevice, -1);
    EXPECT_TRUE(rig.messagesShown().empty());

    // The window minimises between 2.9 s and 3.1 s of virtual time, so three seconds after
    // start().
    rig.loop.advance(2900);
    EXPECT_FALSE(f.minimized());
    rig.loop.advance(200);
    EXPECT_TRUE(f.minimized());
}

TEST(PreviewStart, StoredValuesAndTheStoredCardChooseTheOutput) {
    struct Case {
        const char* storedCard;
        int expectDevice;  // -1: the system's default
    };
    // The stored card name chooses the output: only the second card gets device 2, while the main
    // card and a name no device has both fall back to the system default (-1).
    const Case cases[] = {
        {kSecondCard, 2},
        {kMainCard, -1},  // the default output is the main player's, never the preview's
        {"Gibt es nicht", -1},
    };
    for (const Case& c : cases) {
        PreviewRig rig;
        rig.storeString("PreviewSD", c.storedCard);
        rig.storeInteger("PreviewTop", 321);
        // A negative left position is taken as stored, not clamped to the screen.
        rig.storeInteger("PreviewLeft", -40);
        rig.storeInteger("PreviewLautstaerke", 100);
        rig.start();
        EXPECT_EQ(rig.form().PreviewDevice, c.expectDevice) << c.storedCard;
        // Device 2 is opened only in the case that chooses it.
        EXPECT_EQ(rig.output->isOpen(2), c.expectDevice == 2) << c.storedCard;
        EXPECT_EQ(rig.form().top(), 321);
        EXPECT_EQ(rig.form().left(), -40);
        EXPECT_EQ(rig.form().LsTrackBar.position(), 100);
        // Volume 100 gives (65024 - 100 * 512) / 65024 = (65024 - 51200) / 65024.
        EXPECT_FLOAT_EQ(rig.audio->outputGainLeft(), (65024.0f - 51200.0f) / 65024.0f);
        EXPECT_TRUE(rig.messagesShown().empty());
    }
}

TEST(PreviewStart, NoOutputSaysSoAndTheProgramStaysOpen) {
    // No output opens, so start() shows one error box yet the window stays up and a later
    // PlayTitle only adds "Error creating stream!".
    PreviewRig rig(/*refuseAll=*/true);
    rig.start();
    EXPECT_EQ(rig.messagesShown(), (std::vector<std::string>{"Error initializing audio!"}));
    const std::string song = rig.makeTitle("Lied.wav", 20);
    rig.copyData(song);
    rig.post(cmd::PlayTitle, address(100, 0));
    EXPECT_EQ(rig.messagesShown().back(), "Error creating stream!");
    EXPECT_EQ(rig.form().PreviewStream, 0u);
    EXPECT_TRUE(rig.form().visible());
}

TEST(PreviewTitles, APageWithoutListFilePlaysNothingAndShowsNothing) {
    PreviewRig rig;
    const std::string song = rig.makeTitle("A.wav", 20);
    // Three list files make three pages; page 5 lies beyond them and must play nothing and show no
    // error box.
    for (const char* name : {"Pop", "Rock", "Jazz"}) rig.makeList(name, {recordFor(song)});
    rig.start();
    rig.post(cmd::PlayTitle, address(5, 0));
    TPreviewForm& f = rig.form();
    EXPECT_FALSE(f.TitleLoaded);
    EXPECT_EQ(f.PreviewStream, 0u);
    EXPECT_EQ(f.InterpretLabel.caption(), "");
    EXPECT_EQ(f.DauerLabel.caption(), "00:00.0");
    EXPECT_TRUE(rig.messagesShown().empty());
    // Page 2 is "DateilistePop.dat" in the sorted order (Jazz, Pop, Rock).
    rig.post(cmd::PlayTitle, address(1, 0));
    EXPECT_TRUE(f.TitleLoaded);
    EXPECT_EQ(f.ListPath, rig.dataFolder + "/DateilistePop.dat");
}

// A path that cannot be looked at (here a link that points to itself in a
// ring) is a title that is not there: nothing plays, nothing throws, and the
// next good title plays.
TEST(PreviewTitles, ALoopedLinkByPathOrInAListRecordPlaysNothing) {
    PreviewRig rig;
    const std::string ring = rig.home + "/Music/Ring.mp3";
    // The two links point at each other, so resolving either one loops.
    fs::create_symlink(ring + ".zwei", ring);
    fs::create_symlink(ring, ring + ".zwei");
    const std::string song = rig.makeTitle("Gut.wav", 20);
    rig.makeList("Rock", {recordFor(ring, 5000, 9000), recordFor(song)});
    rig.start();
    TPreviewForm& f = rig.form();
    rig.copyData(ring);
    // The same looped path is tried by path (page 100 after copyData) and through record 0 of the
    // list; record 1 then plays normally.
    for (const std::int32_t at : {address(100, 0), address(0, 0)}) {
        EXPECT_NO_THROW(rig.post(cmd::PlayTitle, at)) << at;
        EXPECT_FALSE(f.TitleLoaded) << at;
        EXPECT_EQ(f.PreviewStream, 0u) << at;
        EXPECT_EQ(f.InterpretLabel.caption(), "") << at;
    }
    EXPECT_TRUE(rig.messagesShown().empty());
    rig.post(cmd::PlayTitle, address(0, 1));
    EXPECT_TRUE(f.TitleLoaded);
    EXPECT_NE(f.PreviewStream, 0u);
}

TEST(PreviewTitles, ATitleByPathPlaysWithoutMarksAndItsMarksGoToTonello) {
    PreviewRig rig;
    const std::string song = rig.makeTitle("07_Band - Stueck.wav", 60);
    const std::string list = rig.makeList("Rock", {recordFor(song, 5000, 50000)});
    rig.start();
    rig.loop.advance(3100);  // minimised by now
    rig.copyData(song);
    // Before playing, the label shows the whole file name. Once loaded, the leading "07_" and the
    // ".wav" are gone.
    EXPECT_EQ(rig.form().InterpretLabel.caption(), "07_Band - Stueck.wav");
    rig.post(cmd::PlayTitle, address(100, 0));
    TPreviewForm& f = rig.form();
    ASSERT_TRUE(f.TitleLoaded);
    // Playing a title brings the window back from the minimised state reached after 3.1 s.
    EXPECT_FALSE(f.minimized());
    EXPECT_EQ(f.InterpretLabel.caption(), "Band - Stueck");
    EXPECT_EQ(f.DauerLabel.caption(), " 1:00.0");
    // The bar counts tenths of a second: 60 s gives a maximum of 600.
    EXPECT_EQ(f.PlayTrackBar.max(), 600);
    EXPECT_EQ(f.PlayTrackBar.selStart(), 0);
    EXPECT_EQ(f.PlayTrackBar.selEnd(), 0);
    EXPECT_TRUE(f.IntroBitBtn.enabled());
    rig.loop.advance(500);
    const auto& heard = rig.output->captured(-1);
    EXPECT_GT(audiotest::peak(audiotest::channel(heard, 0, 0, static_cast<std::int64_t>(heard.size() / 2))), 0.1);

    // "In" at 500 + 11500 = 12000 ms goes to Tonello as DlStart 12000 and sets the selection start
    // to 120. The list record keeps its 5000, since a title by path writes no list file.
    const auto listBefore = fs::last_write_time(list);
    rig.loop.advance(11500);
    f.IntroBitBtn.click();
    rig.loop.runUntilIdle();
    ASSERT_EQ(rig.toTonello.size(), 1u);
    EXPECT_EQ(rig.toTonello[0].first, protocol::orvelia_cmd::DlStart);
    EXPECT_NEAR(rig.toTonello[0].second, 12000, 250);
    EXPECT_NEAR(f.PlayTrackBar.selStart(), 120, 3);
    // "Out" at 12000 + 20000 = 32000 ms only moves the bar to 320; no second message goes out.
    rig.loop.advance(20000);
    f.OuttroBitBtn.click();
    rig.loop.runUntilIdle();
    EXPECT_EQ(rig.toTonello.size(), 1u);  // the outro of such a title is not stored
    EXPECT_NEAR(f.PlayTrackBar.selEnd(), 320, 3);
    // Reset of a title by path is told to Tonello as DlStart with 0.
    f.ResetBitBtn.click();
    rig.loop.runUntilIdle();
    EXPECT_EQ(rig.toTonello.back(), (std::pair<std::uint32_t, std::int32_t>{protocol::orvelia_cmd::DlStart, 0}));
    EXPECT_EQ(fs::last_write_time(list), listBefore);
    EXPECT_EQ(readTitleRecord(list, 0)->Intro, 5000);
    EXPECT_FALSE(fs::exists(rig.dataFolder + "/Preview.mp3"));  // only MP3 titles are copied
}

TEST(PreviewTitles, ATitleStopsByItselfOneSecondBeforeItsEnd) {
    PreviewRig rig;
    const std::string song = rig.makeTitle("Lang.wav", 190);
    rig.makeList("Rock", {recordFor(song)});
    rig.start();
    rig.post(cmd::PlayTitle, address(0, 0));
    TPreviewForm& f = rig.form();
    // The title's length is 190000 ms. At the poll at 188.8 s the countdown reads 190 - 188.8 =
    // 1.2 s. The poll at 189.2 s is past the one-second margin and stops the stream.
    ASSERT_EQ(f.PreviewLength, 190000);
    rig.loop.advance(188900);
    EXPECT_NE(f.PreviewStream, 0u);
    EXPECT_EQ(f.CountdownLabel.caption(), " 0:01.2");  // polled at 188.8 s
    rig.loop.advance(400);                             // the poll at 189.2 s is past 3:09.0
    EXPECT_EQ(f.PreviewStream, 0u);
    EXPECT_EQ(f.DauerLabel.caption(), "00:00.0");
    EXPECT_FALSE(f.PlayTrackBar.enabled());
    EXPECT_TRUE(f.TitleLoaded);          // a stop by the end keeps the title
    EXPECT_TRUE(rig.toTonello.empty());  // and does not tell Tonello
}

TEST(PreviewTitles, WindingBackForwardAndToTheEnd) {
    PreviewRig rig;
    const std::string song = rig.makeTitle("Lied.wav", 100);
    rig.makeList("Rock", {recordFor(song)});
    rig.start();
    rig.post(cmd::PlayTitle, address(0, 0));
    TPreviewForm& f = rig.form();
    // Position in seconds, read back from the stream's byte position.
    auto pos = [&] { return rig.audio->bytesToSeconds(f.PreviewStream, rig.audio->positionBytes(f.PreviewStream)); };
    rig.loop.advance(4000);
    // At 4 s, going back lands at 0. Then forward adds 10 s, and "Ende" goes to 100 - 30 = 70 s.
    f.ZurueckBitBtn.click();
    EXPECT_NEAR(pos(), 0.0, 0.01);
    f.VorBitBtn.click();
    EXPECT_NEAR(pos(), 10.0, 0.01);
    f.EndeBitBtn.click();
    EXPECT_NEAR(pos(), 70.0, 0.01);
    rig.loop.advance(1000);
    EXPECT_NEAR(pos(), 71.0, 0.05);  // it plays on from there
    EXPECT_NEAR(f.PlayTrackBar.position(), 710, 3);
}

TEST(PreviewTitles, TimeTexts) {
    struct Case {
        std::int64_t ms;
        const char* text;
    };
    // Minutes are padded to two places with a space. Tenths are cut, not rounded: 59999 ms gives "
    // 0:59.9", not " 1:00.0". A negative time shows as zero.
    const Case cases[] = {{185300, " 3:05.3"}, {65000, " 1:05.0"},  {0, " 0:00.0"},
                          {59999, " 0:59.9"},  {600000, "10:00.0"}, {-5, " 0:00.0"}};
    for (const Case& c : cases) EXPECT_EQ(previewTimeText(c.ms), c.text) << c.ms;
}

TEST(PreviewTitles, StopTellsTonelloAndMinimisesWhileCommandTwoOnlyStops) {
    PreviewRig rig;
    const std::string song = rig.makeTitle("Lied.wav", 30);
    rig.makeList("Rock", {recordFor(song)});
    rig.start();
    rig.post(cmd::PlayTitle, address(0, 0));
    // The Stop command ends the stream but keeps the title and sends nothing, unlike StopBitBtn
    // below, which drops the title, minimises and posts PreviewStopped.
    rig.post(cmd::Stop);
    EXPECT_EQ(rig.form().PreviewStream, 0u);
    EXPECT_TRUE(rig.form().TitleLoaded);
    EXPECT_TRUE(rig.toTonello.empty());
    rig.form().PlayBitBtn.setEnabled(true);
    rig.form().PlayBitBtn.click();  // plays the last requested title again
    EXPECT_NE(rig.form().PreviewStream, 0u);
    rig.form().StopBitBtn.click();
    rig.loop.runUntilIdle();
    EXPECT_FALSE(rig.form().TitleLoaded);
    EXPECT_TRUE(rig.form().minimized());
    EXPECT_EQ(rig.toTonello,
              (std::vector<std::pair<std::uint32_t, std::int32_t>>{{protocol::orvelia_cmd::PreviewStopped, 0}}));
}

TEST(PreviewMessages, MidiNotesActOnlyWithVelocityAndALoadedTitle) {
    PreviewRig rig;
    const std::string song = rig.makeTitle("Lied.wav", 30);
    rig.makeList("Rock", {recordFor(song)});
    rig.start();
    // 146 is a MIDI note-on status and 36 the note that plays here. A velocity of 0 does nothing,
    // and a velocity of 100 does nothing until a title has been requested.
    const std::uint32_t play0 = protocol::packMidi(146, 36, 0);
    const std::uint32_t play100 = protocol::packMidi(146, 36, 100);
    rig.post(play100);  // nothing requested yet
    EXPECT_EQ(rig.form().PreviewStream, 0u);
    rig.post(cmd::PlayTitle, address(0, 0));
    rig.post(cmd::Stop);
    rig.post(play0);
    EXPECT_EQ(rig.form().PreviewStream, 0u);
    rig.post(play100);
    EXPECT_NE(rig.form().PreviewStream, 0u);
    // Controller 20 is the volume, top loud.
    rig.post(protocol::packMidi(178, 20, 127));
    EXPECT_EQ(rig.form().LsTrackBar.position(), 0);
    EXPECT_FLOAT_EQ(rig.audio->outputGainLeft(), 1.0f);
    // Controller 96 winds by (value - 64) / 60 s, not below 0.
    rig.loop.advance(2000);
    rig.post(protocol::packMidi(178, 96, 124));
    rig.loop.advance(200);
    EXPECT_NEAR(rig.form().PreviewPosition, 3200, 60);
    rig.post(protocol::packMidi(178, 96, 0));
    rig.post(protocol::packMidi(178, 96, 0));
    rig.post(protocol::packMidi(178, 96, 0));
    rig.loop.advance(200);
    EXPECT_LE(rig.form().PreviewPosition, 250);
}

TEST(PreviewClose, BeendenAsksCommandThreeDoesNotAndBothStoreTheValues) {
    {
        PreviewRig rig;
        rig.start();
        rig.form().LsTrackBar.setPosition(90);
        // Answering "Nein" keeps the program running, yet the volume of 90 is already stored by
        // the question.
        rig.dialogs.answerModal([](Form& jn) { static_cast<TJNForm&>(jn).NeinBitBtn.click(); });
        rig.form().CloseItem.click();
        ASSERT_EQ(rig.dialogs.count(DialogKind::Modal), 1);
        auto* jn = static_cast<TJNForm*>(rig.dialogs.last(DialogKind::Modal)->form);
        EXPECT_EQ(jn->TextLabel.caption(), "Das Programm beenden ?");
        EXPECT_EQ(jn->caption(), "Achtung");
        EXPECT_FALSE(rig.loop.quitRequested());
        EXPECT_EQ(storedInteger(rig, "PreviewLautstaerke"), 90);
        // The moved bounds are stored only when "Ja" ends the program.
        rig.form().setBounds(250, 260, rig.form().width(), rig.form().height());
        rig.dialogs.answerModal([](Form& j) { static_cast<TJNForm&>(j).JaBitBtn.click(); });
        rig.form().CloseItem.click();
        rig.loop.runUntilIdle();
        EXPECT_TRUE(rig.loop.quitRequested());
        EXPECT_EQ(storedInteger(rig, "PreviewLeft"), 250);
        EXPECT_EQ(storedInteger(rig, "PreviewTop"), 260);
    }
    {
        PreviewRig rig;
        rig.storeString("PreviewSD", kSecondCard);
        rig.start();
        rig.form().LsTrackBar.setPosition(10);
        // The End command quits without asking. It stores the volume and leaves the top at its
        // default 100. PreviewSD stays as Tonello wrote it, and the "Preview" window leaves the
        // message bus.
        rig.post(cmd::End);
        EXPECT_EQ(rig.dialogs.count(DialogKind::Modal), 0);
        EXPECT_TRUE(rig.loop.quitRequested());
        EXPECT_EQ(storedInteger(rig, "PreviewLautstaerke"), 10);
        EXPECT_EQ(storedInteger(rig, "PreviewTop"), 100);
        std::string card;
        SettingsKey(rig.settings, kSettingsKey).readString("PreviewSD", card);
        EXPECT_EQ(card, kSecondCard);  // Tonello's value, not ours to write
        EXPECT_FALSE(rig.messages.findWindow("Preview"));
    }
}

}  // namespace
}  // namespace qb::preview::testing
