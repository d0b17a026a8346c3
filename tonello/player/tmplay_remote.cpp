// The remote control of the main window: the command codes that the
// controller companion, other programs and the preview post to "Orvelia", and
// the controller's MIDI messages the companion forwards (buttons, faders, jog
// wheels). Each message maps onto a handler of the selection, the decks, the
// playlist or the display options.
//
// The playlist commands go through their menu items (AddItem, DelItem,
// MoveTopItem), so that they do exactly what the menu does.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/system/clipboard.h"
#include "shared/protocol/commands.h"
#include "shared/protocol/midi.h"
#include "tonello/player/tmplay_form.h"

namespace qb::tonello {

namespace {

namespace cmd = protocol::orvelia_cmd;
namespace st = protocol::midi_status;
namespace note = protocol::orvelia_midi;

// A jog wheel sends a value around 64: above turns forwards, below backwards.
constexpr int kJogCentre = 64;
// Turns up to this many steps collect before the selection moves.
constexpr int kJogThreshold = 8;

// One jog message on a list with its accumulator: small turns collect; a turn
// past the threshold moves the selection by accumulator / 8 (truncated
// towards 0) and starts the count anew. The selection stays within the list.
void jogList(ListBox& list, int& accumulator, int d2) {
    accumulator += d2 - kJogCentre;
    if (std::abs(accumulator) <= kJogThreshold) return;
    const int step = accumulator / kJogThreshold;
    accumulator = 0;
    if (list.count() == 0) return;
    list.setItemIndex(std::clamp(list.itemIndex() + step, 0, list.count() - 1));
}

void toggle(CheckBox& box) { box.setChecked(!box.checked()); }

// The remote take-over of the volume (code 11, note 33 down): the volume bar
// goes to its take-over position. The position to give back is taken only
// when the remote take-over does not hold the volume already, so a repeated
// press never takes the lowered volume for it.
void holdVolume(TMPlayForm& f) {
    if (!f.RemoteVolumeHeld) {
        f.RemoteVolumeMemo = f.LsTrackBar.position();
        f.RemoteVolumeHeld = true;
    }
    f.LsTrackBar.setPosition(takeoverPosition(f.RemoteVolumeMemo, f.TOLSTrackBar.position()));
}

// Code 12, note 33 up: the volume comes back only when the remote take-over
// holds it (a release without a press leaves the volume alone).
void releaseVolume(TMPlayForm& f) {
    if (f.RemoteVolumeHeld && f.TOCheckBox.checked()) f.LsTrackBar.setPosition(f.RemoteVolumeMemo);
    f.RemoteVolumeHeld = false;
}

}  // namespace

void TMPlayForm::connectRemote() {
    RadTimer.onTimer = [this] { RadTimerTimer(); };
}

void TMPlayForm::RadTimerTimer() {
    for (int* a : {&FileJog, &PlaylistJog}) {
        if (*a > 0) --*a;
        else if (*a < 0) ++*a;
    }
}

void TMPlayForm::RemoteCommand(std::uint32_t w, std::int32_t l) {
    const protocol::PlayerParam p = protocol::decodeWParam(w, cmd::kAll);
    if (p.isCommand) {
        switch (p.code) {
            case cmd::PreviewStopped: PreviewActive = false; break;
            case cmd::ToFront:
                // Restores a minimised window, then raises it.
                show();
                bringToFront();
                break;
            case cmd::TakeOverOn:
                if (TOCheckBox.checked()) holdVolume(*this);
                if (!EinzelnCheckBox.checked() && UeberblendScrollBar.position() < 60) {
                    RemoteCrossMemo = UeberblendScrollBar.position();
                    UeberblendScrollBar.setPosition(60);
                }
                break;
            case cmd::TakeOverOff:
                releaseVolume(*this);
                if (!EinzelnCheckBox.checked()) UeberblendScrollBar.setPosition(RemoteCrossMemo);
                break;
            case cmd::PlayItem: PlayItemClick(); break;
            case cmd::StopAll: StopAll(); break;
            case cmd::DlStart: DlStart = l; break;
            case cmd::Remaining1: deck(1).Remaining = deck(1).EndPoint - l; break;
            case cmd::Remaining2: deck(2).Remaining = deck(2).EndPoint - l; break;
            case cmd::EndPoint1:
            case cmd::EndPoint2:
                deck(p.code == cmd::EndPoint1 ? 1 : 2).EndPoint = l;
                DauerLabel.setCaption(FormatMs(l));
                break;
            case cmd::PasteSearch:
                SuchEdit.selectAll();
                SuchEdit.setSelText(svc_.clipboard ? svc_.clipboard->text() : std::string());
                break;
            default: break;
        }
        return;
    }

    const std::uint32_t status = p.midi.status;
    const std::uint32_t d1 = p.midi.data1;
    // MIDI data bytes have 7 bits: anything else is no controller's message
    // (and would drive a bar past its end, the volume to the loudest).
    if (d1 > 127 || p.midi.data2 > 127) return;
    const int d2 = static_cast<int>(p.midi.data2);
    // The preview steers with channel 3 while it has a title of ours.
    if (PreviewActive && (status == st::NoteCh3 || status == st::ControlCh3)) return;
    const bool noteOn = d2 > 0;

    switch (status) {
        case st::NoteCh2:
            if (d1 == note::NoteTakeOverHold) {
                // The one note that also acts when released.
                if (!noteOn) releaseVolume(*this);
                else if (TOCheckBox.checked()) holdVolume(*this);
                return;
            }
            if (!noteOn) return;
            switch (d1) {
                case note::NoteFocusSearch: SuchEdit.setFocus(); break;
                case note::NoteCharts: toggle(ChartsCheckBox); break;
                case note::NoteTitInt: toggle(TitIntCheckBox); break;
                case note::NoteFontLarger: SchriftgroesserItemClick(); break;
                case note::NoteFontSmaller: SchriftkleinerItemClick(); break;
                case note::NoteLighter: FarbehellItemClick(); break;
                case note::NoteDarker: FarbedunkelItemClick(); break;
                case note::NotePreviewW: VorhoerwItemClick(); break;
                case note::NotePreview: VorhoerItemClick(); break;
                case note::NoteAdd: AddItem.click(); break;
                case note::NoteFirstFile:
                    if (DateiListBox.itemIndex() < 0 && DateiListBox.count() > 0) DateiListBox.setItemIndex(0);
                    break;
                case note::NoteStop2: Stop2ItemClick(); break;
                case note::NoteStop: StopItemClick(); break;
                case note::NotePause: PauseItemClick(); break;
                case note::NotePlay: PlayItemClick(); break;
                default: break;
            }
            break;
        case st::NoteCh3:
            if (!noteOn) return;
            switch (d1) {
                case note::NoteSingle: toggle(EinzelnCheckBox); break;
                case note::NoteRandom: toggle(ZufallCheckBox); break;
                case note::NoteDelete: DelItem.click(); break;
                case note::NotePreviewPlay: VorhoerPlayPuItemClick(); break;
                case note::NoteMoveTop: MoveTopItem.click(); break;
                case note::NoteCrossFade2: UeberblendScrollBar.setPosition(2); break;
                case note::NoteCrossFade10: UeberblendScrollBar.setPosition(10); break;
                default: break;
            }
            break;
        case st::NoteCh6:
            if (noteOn && d1 == note::NoteFocusSearchCh6) SuchEdit.setFocus();
            break;
        case st::ControlCh2:
            if (d1 == note::CtrlVolume) LsTrackBar.setPosition(127 - d2);
            else if (d1 == note::CtrlFileJog) jogList(DateiListBox, FileJog, d2);
            break;
        case st::ControlCh3:
            if (d1 == note::CtrlPlaylistJog) {
                jogList(PlayListBox, PlaylistJog, d2);
            } else if (d1 == note::CtrlPlaylistMove) {
                PlaylistJog += d2 - kJogCentre;
                if (std::abs(PlaylistJog) > kJogThreshold) {
                    PlaylistJog = 0;
                    MovePlaylistItem(d2 - kJogCentre);
                }
            }
            break;
        case st::ControlCh6:
            if (d1 == note::CtrlCrossX) {
                CrossxTrackBar.setPosition(d2);
            } else if (d1 == note::CtrlCross) {
                CrossTrackBar.setPosition(d2);
            } else if (d1 == note::CtrlPageJog) {
                if (d2 > kJogCentre) NachSeiteItemClick();
                else if (d2 < kJogCentre) VorSeiteItemClick();
            }
            break;
        default: break;
    }
}

}  // namespace qb::tonello
