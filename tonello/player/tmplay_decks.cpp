// The decks of the main window: loading the next title ahead of time, the
// automatic advance, the crossfader, Play, Stop, Pause and the count-downs.
#include "tonello/player/tmplay_form.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/controls/dialogs.h"
#include "platform/core/event_loop.h"
#include "platform/core/regular_file.h"
#include "platform/core/text.h"
#include "shared/id3/id3_reader.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/commands.h"
#include "shared/protocol/companion_file.h"
#include "shared/protocol/senders.h"
#include "tonello/library/list_file.h"
#include "tonello/library/title_item.h"
#include "tonello/player/cross_curve.h"

namespace qb::tonello {

namespace fs = std::filesystem;

namespace {

enum class CopyResult { Ok, SourceFailed, TargetFailed };

// Copies source over target in blocks of 64 KiB. The copy is written beside
// the target and then put in its place, so that nothing that still reads the
// old copy (a decoder finishing its last page) ever sees a half-written file.
// Only a regular file is read: a FIFO or device named like a title would
// hold the window forever.
CopyResult copyToDeck(const std::string& source, const std::string& target) {
    std::FILE* in = openRegularFileStream(source);
    if (!in) return CopyResult::SourceFailed;
    const std::string temp = target + ".neu";
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return CopyResult::TargetFailed;
    }
    static char block[65536];
    bool ok = true;
    for (;;) {
        const std::size_t n = std::fread(block, 1, sizeof block, in);
        if (n > 0 && std::fwrite(block, 1, n, out) != n) ok = false;
        if (n < sizeof block || !ok) break;
    }
    ok = ok && !std::ferror(in);
    std::fclose(in);
    ok = std::fclose(out) == 0 && ok;
    std::error_code ec;
    if (ok) fs::rename(temp, target, ec);
    if (!ok || ec) {
        fs::remove(temp, ec);
        return CopyResult::TargetFailed;
    }
    return CopyResult::Ok;
}

bool upperExtensionIs(const std::string& path, const char* ext) {
    std::string e = fs::path(path).extension().string();
    for (char& c : e) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return e == ext;
}

}  // namespace

void TMPlayForm::wireDecks() {
    CheckTimer.onTimer = [this] { CheckTimerTimer(); };
    UBcTimer.onTimer = [this] { UBcTimerTimer(); };
    UBlTimer.onTimer = [this] { UBlTimerTimer(); };
    PlaySpeedButton.onClick = Play1SpeedButton.onClick = PlayItem.onClick = [this] { PlayItemClick(); };
    StopSpeedButton.onClick = StopItem.onClick = [this] { StopItemClick(); };
    PauseSpeedButton.onClick = PauseItem.onClick = [this] { PauseItemClick(); };
    Stop2SpeedButton.onClick = Stop2Item.onClick = [this] { Stop2ItemClick(); };
    LauterItem.onClick = [this] { LauterItemClick(); };
    LeiserItem.onClick = [this] { LeiserItemClick(); };
    CrossTrackBar.onChange = [this] { CrossTrackBarChange(); };
    CrossxTrackBar.onChange = [this] { CrossTrackBarChange(); };
    EinzelnCheckBox.onClick = [this] { EinzelnCheckBoxClick(); };
    NextSpeedButton.onMouseDown = [this](MouseButton, ShiftState, int, int) { NextSpeedButtonMouseDown(); };
    NextSpeedButton.onMouseUp = [this](MouseButton, ShiftState, int, int) { NextSpeedButtonMouseUp(); };
    TakeoverItem.onClick = [this] { TakeoverItemClick(); };
    TOLSTrackBar.onChange = [this] { TOLSTrackBarChange(); };
    TOOKButton.onClick = [this] { TOOKButtonClick(); };
    CrossImage.setBitmap(Bitmap(67, 67));
    // The caption follows the bar from the start, not only from its first
    // change (a stored position equal to the designed one changes nothing).
    TOLSTrackBarChange();
}

void TMPlayForm::deckError(const char* text) {
    svc_.dialogs->messageBox(text, caption(), MsgButtons::Ok, MsgIcon::None);
}

void TMPlayForm::freeStream(StreamHandle& h) {
    if (!h) return;
    svc_.audio->stop(h);
    svc_.audio->freeStream(h);
    h = 0;
}

bool TMPlayForm::LoadDeck(const std::string& path) {
    AudioEngine& audio = *svc_.audio;
    const int next = deckAfter(CurrentDeck);
    // 1./2. The prepared stream and the next deck's stream go first: the
    // deck's copy file is overwritten only once nothing plays from it.
    freeStream(Prepared.stream);
    freeStream(deck(next).stream);
    deck(next).Remaining = 0;
    // 3. MP3 files play from the deck's copy, other files from their place.
    std::string file = path;
    if (upperExtensionIs(path, ".MP3")) {
        file = DeckFiles[static_cast<std::size_t>(next - 1)];
        switch (copyToDeck(path, file)) {
            case CopyResult::Ok: break;
            case CopyResult::SourceFailed:
                deckError("Error copytoplay open");
                file.clear();
                break;
            case CopyResult::TargetFailed:
                // The deck's copy still holds an earlier title: the title plays
                // from its own place instead of under another title's labels.
                deckError("Error copytoplay save");
                file = path;
                break;
        }
    }
    // 4.
    Prepared.stream = file.empty() ? 0 : audio.createStream(file);
    if (Prepared.stream) applyLevelGain(Prepared.stream, path);
    if (Prepared.stream) Prepared.lengthMs = streamMs(audio, Prepared.stream, audio.lengthBytes(Prepared.stream));
    else deckError("Error creating stream!");
    // 5. Two places after the current deck: neither playing nor fading,
    // unless a title shorter than the cross-fade time came between and the
    // title before it still sounds to the end of its file. That deck is
    // freed when it is the next deck again (step 2) or once it fell silent
    // (CheckTimerTimer).
    if (CurrentDeck != 0) {
        Deck& old = deck(deckAfter(deckAfter(CurrentDeck)));
        if (!old.stream || audio.state(old.stream) != StreamState::Playing) {
            freeStream(old.stream);
            old.Remaining = 0;
        }
    }
    return Prepared.stream != 0;
}

void TMPlayForm::PrepareNext() {
    // A line that names no playable title (its file is gone, or it is no
    // title item at all) goes when it reaches the top, and the list shows
    // red; the line after it is prepared instead. A stream prepared before
    // stays with the line it was made for.
    while (PlayListBox.count() > 0 && !(Prepared.item == PlayListBox.items()[0] && Prepared.stream)) {
        const std::string line = PlayListBox.items()[0];
        std::error_code ec;
        if (isDownloadItem(line)) {
            const std::string path(titleItemPath(line));
            if (!path.empty() && fs::exists(path, ec)) {
                Prepared.item = line;
                Prepared.record = TitleRecord{};
                Prepared.record.Intro = DlStart;
                Prepared.record.Outro = 0;
                Prepared.info = ReadId3(path);
                Prepared.VideoSent = false;
                Prepared.videoOffset = 0;
                LoadDeck(path);
                MpmLabel.setCaption("Pre");
                break;
            }
        } else if (const std::optional<TitleAddress> at = titleItemAddress(line)) {
            std::optional<TitleRecord> record;
            if (at->page >= 0 && static_cast<std::size_t>(at->page) < PageTable.size())
                record = readTitleRecord(DataFolder + "/" + PageTable[static_cast<std::size_t>(at->page)], at->record);
            if (record && !record->Pfad.empty() && fs::exists(record->Pfad, ec)) {
                Prepared.item = line;
                Prepared.record = *record;
                Prepared.info = ReadId3(record->Pfad);
                LoadDeck(record->Pfad);
                MpmLabel.setCaption("Pre");
                Prepared.VideoSent = false;
                Prepared.videoOffset = 0;
                if (svc_.messages->findWindow(protocol::caption::Singalo)) {
                    if (const auto companion = protocol::readCompanionFile(record->Pfad)) {
                        Prepared.VideoSent = protocol::announceVideos(*svc_.messages, Handle, *companion);
                        Prepared.videoOffset = protocol::announcedStartOffset(*companion, record->Intro);
                    }
                }
                break;
            }
        }
        PlayListBox.items().remove(0);
        PlayListBox.setColor(clRed);
    }
}

void TMPlayForm::StartNext() {
    if (PlayListBox.count() == 0 || !Prepared.stream) return;
    AudioEngine& audio = *svc_.audio;
    // 1.
    if (Prepared.record.Outro > 3000) Prepared.lengthMs = Prepared.record.Outro;
    Paused = false;
    // 2.
    const int n = deckAfter(CurrentDeck);
    Deck& d = deck(n);
    freeStream(d.stream);
    d.stream = Prepared.stream;
    audio.setPositionBytes(d.stream, audio.secondsToBytes(d.stream, Prepared.record.Intro / 1000.0));
    seteq(d.stream);
    // A title the crossfader starts is heard at the fader's volume from its
    // first sample, not at full volume until the fader's change follows.
    if (CrossCoupled)
        audio.setVolume(d.stream, faderVolumes(CrossTrackBar.position(), CrossxTrackBar.position()).incoming);
    // 3.
    if (audio.play(d.stream)) {
        d.EndPoint = d.Remaining = Prepared.lengthMs;
        CurrentDeck = n;
    } else {
        deckError("Error playing stream!");
    }
    // 4.
    Prepared.stream = 0;
    StartTime = svc_.loop->now();
    // 5.
    if (Prepared.VideoSent)
        protocol::postTo(*svc_.messages, protocol::caption::Singalo, protocol::singalo_cmd::StartAnnouncedVideo,
                         Prepared.videoOffset);
    // 6.
    MpmLabel.setCaption("Play");
    MpmLabel.setVisible(true);
    DauerLabel.setCaption(FormatMs(Prepared.lengthMs));
    Titel2Label.setCaption(Titel1Label.caption());
    Titel1Label.setCaption(Prepared.info.Titel);
    InterpretLabel.setCaption(Prepared.info.Interpret);
    AlbumLabel.setCaption(Prepared.info.Album);
    JahrLabel.setCaption(Prepared.info.Jahr);
    Lied = std::string(text::leftChars(Prepared.info.Interpret + " - " + Prepared.info.Titel, 255));
    // 7. The line leaves the playlist, and the title after it is prepared at
    // once, so that it can start at this title's fade point or end however
    // short this one is (a jingle). Whether it may start at the fade point is
    // decided here: only when that point still lies ahead. A title that
    // starts within the cross-fade time of its end (a jingle, or any title
    // while "Jetzt Überblenden" is held) keeps AdvancePending and is followed
    // at its end, or after the log step, never at once: one title per
    // advance, and the deck still fading out is not freed.
    CurrentItem = PlayListBox.items()[0];
    CurrentPfad = Prepared.record.Pfad;
    PlayListBox.items().remove(0);
    Prepared.item.clear();
    ColourPlaylist();
    const std::int32_t leftAtStart = Prepared.lengthMs - Prepared.record.Intro;
    AdvancePending = CurrentDeck != n || leftAtStart < crossFadeMs(UeberblendScrollBar.position());
    PrepareNext();
    // 8.
    CheckTimer.setEnabled(true);
    PostTimer.setEnabled(false);
    PostTimer.setEnabled(true);
}

void TMPlayForm::StopAll() {
    // 1. A title not logged yet is logged now.
    if (PostTimer.enabled()) LogStartedTitle();
    // 2.
    CheckTimer.setEnabled(false);
    UBcTimer.setEnabled(false);
    CrossTrackBar.setPosition(127);
    AdvancePending = CrossCoupled = Paused = false;
    // 3.
    for (Deck& d : Decks) freeStream(d.stream);
    freeStream(Prepared.stream);
    seteq(0);
    // 4.
    CurrentDeck = 0;
    for (Deck& d : Decks) d.Remaining = 0;
    // 5.
    MpmLabel.setCaption("Stop");
    MpmLabel.setVisible(true);
    for (Label* l : {&DauerLabel, &Countdown1Label, &Countdown2Label}) l->setCaption("00:00.0");
    for (Label* l : {&Titel1Label, &Titel2Label, &InterpretLabel, &AlbumLabel, &JahrLabel}) l->setCaption("");
    Prepared.item.clear();
    // 6.
    PrepareNext();
}

void TMPlayForm::ReleaseOtherDecks() {
    AdvancePending = false;
    if (CurrentDeck == 0) return;
    for (int n = 1; n <= kDeckCount; ++n) {
        if (n == CurrentDeck) continue;
        freeStream(deck(n).stream);
        deck(n).Remaining = 0;
    }
}

void TMPlayForm::TogglePause() {
    if (CurrentDeck == 0 || !deck(CurrentDeck).stream) return;
    const StreamHandle h = deck(CurrentDeck).stream;
    if (Paused) svc_.audio->play(h);
    else svc_.audio->pause(h);
    Paused = !Paused;
    BlinkCount = 8;
    MpmLabel.setVisible(true);
}

void TMPlayForm::CheckTimerTimer() {
    if (ListBusy) return;
    AudioEngine& audio = *svc_.audio;
    // 1./2.
    const std::int32_t t = crossFadeMs(UeberblendScrollBar.position());
    const bool autoAdvance = !EinzelnCheckBox.checked() && (PlayListBox.count() > 0 || ZufallCheckBox.checked());
    // 3. A stream that stopped by itself before its end point (its file
    // ended early: it got shorter after it was opened) has ended its title.
    bool allZero = true;
    for (int n = 1; n <= kDeckCount; ++n) {
        Deck& d = deck(n);
        if (d.stream && n != CurrentDeck && n != deckBefore(CurrentDeck) &&
            audio.state(d.stream) == StreamState::Stopped) {
            // A deck kept past its turn because it still sounded (LoadDeck,
            // step 5) goes once it is silent.
            freeStream(d.stream);
        }
        d.Remaining = d.stream ? d.EndPoint - streamMs(audio, d.stream, audio.positionBytes(d.stream)) : 0;
        if (d.Remaining > 0 && audio.state(d.stream) == StreamState::Stopped) d.Remaining = 0;
        if (d.Remaining != 0) allZero = false;
    }
    // 4.
    if (CurrentDeck == 0) {
        Countdown1Label.setCaption("00:00.0");
        Countdown2Label.setCaption("00:00.0");
    } else {
        Countdown1Label.setCaption(FormatMs(deck(CurrentDeck).Remaining));
        Countdown2Label.setCaption(FormatMs(deck(deckBefore(CurrentDeck)).Remaining));
    }
    // 5./6. The next title starts at the current one's fade point (when that
    // lay ahead at its start, or the cross-fade time was shortened since),
    // and in any case within the last tick before its end point: a queued
    // title never waits behind silence, also after a title shorter than the
    // cross-fade time. Only then does the player stop when all decks read 0.
    bool advance = false;
    if (CurrentDeck != 0) {
        const std::int32_t left = deck(CurrentDeck).Remaining;
        if (AdvancePending && left >= t) AdvancePending = false;
        const bool atFadePoint = !AdvancePending && left < t;
        const bool atEnd = !Paused && left <= kCheckTickMs;
        advance = autoAdvance && (atFadePoint || atEnd) && Prepared.stream != 0 && PlayListBox.count() > 0;
    }
    if (advance) {
        AdvancePending = true;
        // A manual fade left coupled would let the animation below set the
        // new title's volume, and its last jump to the top would silence it.
        CrossCoupled = false;
        CrossTrackBar.setPosition(110);
        StartNext();
        UBcTimer.setEnabled(true);
    } else if (allZero) {
        StopAll();
    }
    // 7.
    if (Paused) {
        if (--BlinkCount <= 0) {
            MpmLabel.setVisible(!MpmLabel.visible());
            BlinkCount = 4;
        }
    } else {
        MpmLabel.setVisible(true);
    }
}

void TMPlayForm::UBcTimerTimer() {
    if (CrossTrackBar.position() < 6) {
        CrossTrackBar.setPosition(127);
        UBcTimer.setEnabled(false);
    } else {
        CrossTrackBar.setPosition(CrossTrackBar.position() - 5);
    }
}

void TMPlayForm::CrossTrackBarChange() {
    const int p = CrossTrackBar.position();
    const bool ready = Prepared.stream != 0 && PlayListBox.count() > 0;
    const double b = (CrossxTrackBar.position() - 64) / 63.0;
    if (TakeoverGroupBox.visible()) DrawCrossCurve(b);
    if (p >= 123) {
        CrossTopArmed = true;
    } else if (p >= 112 && p <= 119) {
        if (CrossTopArmed && CrossBottomArmed && ready) {
            CrossTopArmed = CrossBottomArmed = false;
            CrossCoupled = true;
            StartNext();
        }
    } else if (p <= 4) {
        ReleaseOtherDecks();
        CrossBottomArmed = true;
        CrossTopArmed = false;
        CrossCoupled = false;
    }
    if (CrossCoupled && CurrentDeck != 0) {
        const CrossVolumes v = faderVolumes(p, CrossxTrackBar.position());
        if (StreamHandle h = deck(CurrentDeck).stream) svc_.audio->setVolume(h, v.incoming);
        if (StreamHandle h = deck(deckBefore(CurrentDeck)).stream) svc_.audio->setVolume(h, v.outgoing);
    }
}

void TMPlayForm::DrawCrossCurve(double b) {
    drawCrossCurve(CrossImage.canvas(), b);
    CrossImage.changedPicture();
}

void TMPlayForm::PlayItemClick() {
    bool playing = false;
    for (const Deck& d : Decks) playing = playing || d.Remaining > 0;
    if (playing) {
        // The volume to come back to is taken only when no fade of Play runs:
        // a second Play while the bar is lowered (or rising again) keeps the
        // first one's.
        if (!UBlTimer.enabled()) PlayVolumeMemo = LsTrackBar.position();
        FadeOutForPlay = true;
        UBlTimer.setEnabled(true);
    } else {
        StopAll();
        CrossTrackBar.setPosition(0);
        StartNext();
        CrossTrackBar.setPosition(127);
    }
}

void TMPlayForm::UBlTimerTimer() {
    if (FadeOutForPlay) {
        if (LsTrackBar.position() >= 110) {
            UBlTimer.setEnabled(false);
            StopAll();
            StartNext();
            FadeOutForPlay = false;
            UBlTimer.setEnabled(true);
        } else {
            LsTrackBar.setPosition(LsTrackBar.position() + 10);
        }
    } else if (PlayVolumeMemo + 10 < LsTrackBar.position()) {
        LsTrackBar.setPosition(LsTrackBar.position() - 20);
    } else {
        LsTrackBar.setPosition(PlayVolumeMemo);
        UBlTimer.setEnabled(false);
    }
}

void TMPlayForm::EinzelnCheckBoxClick() { UeberblendScrollBar.setEnabled(!EinzelnCheckBox.checked()); }

void TMPlayForm::LauterItemClick() { LsTrackBar.setPosition(LsTrackBar.position() - 8); }

void TMPlayForm::LeiserItemClick() { LsTrackBar.setPosition(LsTrackBar.position() + 8); }

}  // namespace qb::tonello
