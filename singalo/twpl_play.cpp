// Singalo's playback: starting the selected entry (audio in the own media
// player, videos in Kinolux), stopping, pause, the 50 ms position check,
// seeking and the volume.
#include <filesystem>

#include "platform/core/event_loop.h"
#include "platform/core/text.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/commands.h"
#include "singalo/second_screen_forms.h"
#include "singalo/tbild_form.h"
#include "singalo/tedit_form.h"
#include "singalo/ttext_form.h"
#include "singalo/tkamera_form.h"
#include "singalo/twellen_form.h"
#include "singalo/twpl_form.h"

namespace qb::singalo {

namespace kcmd = protocol::kinolux_cmd;

namespace {
// Both playing and paused count as active, so stop, seek and pause act only while a file is in one
// of these modes.
bool active(MediaMode m) { return m == MediaMode::Playing || m == MediaMode::Paused; }
}  // namespace

// A Kinolux that was started but has no window yet counts as not running, so pause, seek and
// volume then go to the own player.
bool TWplForm::kinoluxRuns() { return kinolux_.window() != 0; }

void TWplForm::postKinolux(std::uint32_t code, std::int32_t lParam) { kinolux_.post(code, lParam); }

// ---------------------------------------------------------- one at a time

void TWplForm::vorgang(std::function<void()> fn) {
    // A call made while another action runs is queued instead of nesting inside it.
    if (InVorgang) {
        Wartend.push_back(std::move(fn));
        return;
    }
    InVorgang = true;
    fn();
    // What came meanwhile, in order; what comes while one of these runs
    // joins the end of the line.
    for (std::size_t i = 0; i < Wartend.size(); ++i) {
        // The loop indexes the queue and checks its size on every pass, because a queued action
        // may push more actions while it runs. Iterators would be invalidated by those pushes.
        std::function<void()> next = std::move(Wartend[i]);
        // Once the window is closing, the remaining actions are skipped but still drained and
        // cleared.
        if (!Closing) next();
    }
    Wartend.clear();
    InVorgang = false;
}

// Inside an action, the step runs at once as part of that action instead of waiting behind it.
void TWplForm::vorgangsschritt(const std::function<void()>& fn) {
    if (InVorgang) fn();
    else vorgang(fn);
}

// ------------------------------------------------------------------ start

void TWplForm::musikstart() {
    // Starts the selected entry after a full stop and a reset of everything the previous title
    // set.
    musikstop();
    DoubleClickArmed = false;
    DisplayLatch = false;
    PictureList = VisualMode = CameraActive = OwnVideoPosition = 0;
    CurrentVideo.clear();
    LyricsFile.clear();
    StillPicture.clear();
    VideoMarksFile.clear();

    // Without an entry the start ends here, with everything already stopped.
    const TitleEntry* entry = titleEntry(TitelListBox.itemIndex());
    if (!entry) return;
    const std::string next = nextTitle();
    TitelLabel.setCaption(literalCaption(trimTitle(entry->title)));

    // An entry with an empty path is a picture list. BilderTimerTimer shows a picture at once:
    // from a list with no selection it takes entry 0.
    if (entry->path.empty()) {
        // A picture entry: the show starts with its first picture.
        PictureList = entry->pictureList;
        BilderTimerTimer();
        BilderTimer.setEnabled(true);
    } else {
        switch (mediaClassOf(entry->path)) {
            case MediaClass::Text: LyricsFile = entry->path; break;
            case MediaClass::Audio:
                // A failed open returns early. refused has already stopped everything, so Next and
                // Stop stay disabled.
                if (!startAudio(*entry)) return;
                break;
            default: startVideo(*entry); break;
        }
        if (!LyricsFile.empty() && companions_.edit) companions_.edit->zeichnetext(LyricsFile);
        if (!StillPicture.empty() && companions_.bild) companions_.bild->zeichnebild(StillPicture);
    }
    NextBitBtn.setEnabled(true);
    StopBitBtn.setEnabled(true);
    AutoAdvance = true;
    if (UdpActive && !next.empty()) udpsenden("N=" + next);
}

// A path containing "NTC" is announced as "O=", any other as "R=".
void TWplForm::announceTitle(const TitleEntry& entry) {
    if (!UdpActive) return;
    const bool ntc = entry.path.find("NTC") != std::string::npos;
    udpsenden((ntc ? "O=" : "R=") + trimTitle(entry.title));
}

bool TWplForm::startAudio(const TitleEntry& entry) {
    // While NextIsVolume is set, the Next button lowers the volume while held instead of stepping
    // lyric lines. Lyrics clear it.
    NextIsVolume = true;
    announceTitle(entry);
    // The companions as the folder's listing found them: no folder is read here.
    LyricsFile = currentLyrics(entry);
    if (!LyricsFile.empty()) NextIsVolume = false;
    else StillPicture = entry.picture;

    if (!player_.open(entry.path)) {
        refused(entry.path);
        return false;
    }
    const std::int64_t length = player_.lengthMs();
    DauerxLabel.setCaption(zeitformat(length));
    // The length is in milliseconds, so 185000 ms gives a track bar maximum of 1850.
    PlayTrackBar.setMax(static_cast<int>(length / 100));
    player_.play();
    CheckTimer.setEnabled(true);
    PauseBitBtn.setEnabled(true);
    return true;
}

void TWplForm::startVideo(const TitleEntry& entry) {
    NextIsVolume = true;
    CurrentVideo = entry.path;
    VideoMarksFile = entry.marks;
    if (companions_.vz) {
        if (VideoMarksFile.empty()) companions_.vz->hide();
        else companions_.vz->ladezeit(VideoMarksFile);
    }
    announceTitle(entry);
    protocol::KinoluxStart start;
    start.path = entry.path;
    start.width = Bildbreite;
    start.height = Bildhoehe;
    // Own videos start at the operator's volume, unlike announced videos and replays, which start
    // muted.
    start.volume = bedienlautstaerke();
    kinoluxstart(start);
    PauseBitBtn.setEnabled(true);
}

void TWplForm::refused(const std::string& path) {
    // The player's error is read before musikstop closes the player.
    const std::string why = player_.lastError();
    musikstop();
    StatusBar1.setPanelText(0, (why.empty() ? std::string("Die Datei kann nicht abgespielt werden.") : why) + " " +
                                   std::string(text::fileNameOf(path)));
}

// ------------------------------------------------------------------- stop

void TWplForm::musikstop() {
    CheckTimer.setEnabled(false);
    BilderTimer.setEnabled(false);
    kinolux_.stop();  // Singalo's own Kinolux, however far it got
    if (companions_.wellen) companions_.wellen->stopwelle();
    if (companions_.kamera) companions_.kamera->kameratrennen();
    if (companions_.kamera) companions_.kamera->hide();
    if (companions_.bild) companions_.bild->stopbild();
    if (companions_.text) companions_.text->stoptext();
    if (companions_.edit) {
        companions_.edit->hideUnlessRecording();
        companions_.edit->resetTiming();
    }
    DoubleClickArmed = false;
    if (UdpActive) udpsenden("S=Stop");

    // Only an active player is stopped, and only a player that is not NotReady is closed.
    if (active(player_.mode())) player_.stop();
    // The file is let go, so that it is not held open between titles.
    if (player_.mode() != MediaMode::NotReady) player_.close();

    // A reduction held by "Next/Vol" ends with the title (its button is
    // disabled now and would never see the release).
    if (HoldingVolume) {
        HoldingVolume = false;
        setWaveVolume(HeldVolume);
    }

    PlayTrackBar.setMax(2000);
    PlayTrackBar.setPosition(0);
    setCaption(protocol::caption::Singalo);
    TitelLabel.setCaption("");
    DauerxLabel.setCaption("00:00.0");
    PositionxLabel.setCaption("00:00.0");
    CountdownxLabel.setCaption("00:00.0");
    PauseBitBtn.setEnabled(false);
    NextBitBtn.setEnabled(false);
    StopBitBtn.setEnabled(false);
    AutoAdvance = false;
    NextIsVolume = false;
    AnnouncedVideoRunning = false;
    VideoPlaying = VideoReportsOpen = false;
}

// The next entry is selected only if AutoAdvance is still set. anzeigeschritt clears it once it
// has moved the selection in the last 5 s, so the selection never moves twice.
void TWplForm::StopItemClick() {
    // The next title is made ready, unless the operator chose one meanwhile.
    if (AutoAdvance && TitelListBox.itemIndex() < TitelListBox.count() - 1)
        TitelListBox.setItemIndex(TitelListBox.itemIndex() + 1);
    musikstop();
    // Clearing these keeps videoende from bringing back pictures, a visual mode, the camera or the
    // own video.
    vergessen();
}

void TWplForm::PauseItemClick() {
    if (kinoluxRuns()) postKinolux(kcmd::Pause, kcmd::PauseToggle);
    else if (active(player_.mode())) player_.togglePause();
}

// ------------------------------------------------------------- position

void TWplForm::CheckTimerTimer() {
    // Example: with length 180000 and position 120000, 60000 ms remain, which is more than 1000,
    // so the break is reported. A NotReady player reports nothing.
    if (!active(player_.mode())) {
        // The title stops 500 ms before its end by itself (below); a player
        // that stopped earlier could not play on (a damaged file).
        const bool brokeOff = player_.mode() != MediaMode::NotReady &&
                              player_.lengthMs() - player_.positionMs() > 1000;
        const std::string why = brokeOff ? "Die Wiedergabe wurde abgebrochen: " + TitelLabel.caption() : "";
        musikstop();
        if (brokeOff) StatusBar1.setPanelText(0, stripAccelerator(why));
        return;
    }
    const std::int64_t p = player_.positionMs();
    // The lyrics run on the song's time moved by the text delay.
    if (companions_.edit) companions_.edit->lyricsStep(p - Textverzoegerung);
    const std::int64_t r = player_.lengthMs() - p;
    anzeigeschritt(p, r);
    if (r < 500) musikstop();
}

void TWplForm::anzeigeschritt(std::int64_t p, std::int64_t remaining) {
    // Four times a second: the first check in each 250 ms window shows.
    if (p % 250 >= 125) {
        DisplayLatch = false;
    } else if (!DisplayLatch) {
        if (!SeekDragging) PlayTrackBar.setPosition(static_cast<int>(p / 100));
        PositionxLabel.setCaption(zeitformat(p));
        if (UdpActive) udpsenden("T=" + std::to_string(p));
        DisplayLatch = true;
    }
    CountdownxLabel.setCaption(zeitformat(remaining));
    if (AutoAdvance && remaining < 5000) {
        AutoAdvance = false;
        if (TitelListBox.itemIndex() < TitelListBox.count() - 1)
            TitelListBox.setItemIndex(TitelListBox.itemIndex() + 1);
    }
}

void TWplForm::PlayTrackBarMouseDown() { SeekDragging = true; }

// A seek goes to position * 100 ms, so 1234 becomes 123400 ms. The player is stopped, moved and
// restarted, then paused again if it was paused before.
void TWplForm::PlayTrackBarMouseUp() {
    SeekDragging = false;
    const int to = PlayTrackBar.position() * 100;
    if (kinoluxRuns()) {
        postKinolux(kcmd::Seek, to);
        return;
    }
    const MediaMode m = player_.mode();
    if (!active(m)) return;
    player_.stop();
    player_.setPositionMs(to);
    player_.play();
    if (m == MediaMode::Paused) player_.pause();
}

// ---------------------------------------------------------------- volume

void TWplForm::setWaveVolume(int v) { player_.setVolume(volumeGain(v)); }

// Example: position 27 with sound on gives 100. With sound off the result is always 0.
int TWplForm::bedienlautstaerke() const { return (127 - LsTrackBar.position()) * SoundOn; }

void TWplForm::sendVolume(int v) {
    if (kinoluxRuns()) postKinolux(kcmd::Volume, v);
    else setWaveVolume(v);
}

void TWplForm::LsTrackBarChange() {
    const int v = bedienlautstaerke();
    // The wave volume is set whether or not Kinolux runs, unlike sendVolume, which chooses one of
    // the two.
    if (kinoluxRuns()) postKinolux(kcmd::Volume, v);
    setWaveVolume(v);
}

void TWplForm::LsCheckBoxClick() {
    const bool on = LsCheckBox.checked();
    LsTrackBar.setEnabled(on);
    SoundOn = on ? 1 : 0;
    const int v = bedienlautstaerke();
    if (kinoluxRuns()) postKinolux(kcmd::Volume, v);
    setWaveVolume(v);
}

// With a volume hold armed, clicks do nothing. During a picture show, a click shows the next
// picture at once.
void TWplForm::NextItemClick() {
    if (NextIsVolume) return;
    if (BilderTimer.enabled()) {
        BilderTimerTimer();
        return;
    }
    if (companions_.edit) companions_.edit->nextLine();
}

void TWplForm::NextBitBtnMouseDown() {
    // The guard keeps a second press from overwriting the held volume. On release, the full held
    // volume is restored.
    if (!NextIsVolume || HoldingVolume) return;
    HeldVolume = bedienlautstaerke();
    HoldingVolume = true;
    sendVolume(HeldVolume / VolumeDivisor);
}

void TWplForm::NextBitBtnMouseUp() {
    if (!HoldingVolume) return;
    HoldingVolume = false;
    sendVolume(HeldVolume);
}

}  // namespace qb::singalo
