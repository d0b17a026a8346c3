// Singalo steered from outside: Kinolux's reports of length, position and
// end, the videos Tonello announces, the MIDI remote, and the companions'
// "to the front" and "read the folder again". A video's end brings back what
// an announced video interrupted.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <limits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/core/regular_file.h"
#include "platform/core/text.h"
#include "platform/system/known_folders.h"
#include "shared/protocol/commands.h"
#include "singalo/twpl_form.h"

namespace qb::singalo {

namespace fs = std::filesystem;
namespace cmd = protocol::singalo_cmd;
namespace st = protocol::midi_status;
namespace note = protocol::singalo_midi;

namespace {
std::string fileName(const std::string& path) { return std::string(text::fileNameOf(path)); }

// Announced videos and replays start muted, Singalo's sound off.
protocol::KinoluxStart mutedStart(const std::string& path, int width, int height, int startMs) {
    protocol::KinoluxStart start;
    start.path = path;
    start.width = width;
    start.height = height;
    start.startMs = startMs;
    start.volume = 0;
    return start;
}
}  // namespace

std::int32_t TWplForm::windowMessage(const WindowMessage& m) {
    // Carried out in arrival order, never inside a start, stop or resume
    // that runs (one of its boxes lets messages through).
    vorgang([this, m] { nachricht(m); });
    return m.kind == MessageKind::CopyData ? 1 : 0;
}

void TWplForm::nachricht(const WindowMessage& m) {
    if (m.kind == MessageKind::CopyData) {
        vorschauansage(m.text);
        return;
    }
    const protocol::PlayerParam p = protocol::decodeWParam(m.wParam, cmd::kAll);
    if (!p.isCommand) {
        fernbedienung(p.midi);
        return;
    }
    // Kinolux's reports count only from the one Singalo started last.
    const bool current = kinolux_.fromCurrent(m.senderPid);
    switch (p.code) {
        case cmd::ToFront: nachvorne(); break;
        case cmd::StartAnnouncedVideo:
            if (isRegularFile(AnnouncedVideo)) {
                AnnouncedIntro = m.lParam;
                vorschaustart();
            }
            break;
        case cmd::VideoClosed:
            // A late report of a Kinolux that was replaced or stopped counts
            // for nothing; only the end reached resumes.
            if (current && VideoReportsOpen && m.lParam == protocol::report_cmd::EndReached) videoende();
            break;
        case cmd::VideoPosition:
            if (current && VideoReportsOpen) videoposition(m.lParam);
            break;
        case cmd::VideoLength:
            if (current && VideoPlaying) videolaenge(m.lParam);
            break;
        case cmd::RereadFolder: ordnerneulesen(); break;
        default: break;
    }
}

void TWplForm::nachvorne() {
    // As Tonello on its command 99: a minimised window comes back, then rises.
    show();
    bringToFront();
}

void TWplForm::ordnerneulesen() {
    const int folder = OrdnerListBox.itemIndex();
    if (folder < 0) return;
    // The list stays as it is until the folder is read again.
    const std::string path = OrdnerListBox.items()[folder];
    folderCall_.start([path, list = listFolder_] { return FolderWalk{{}, readMediaFolder(path, list)}; },
                      [this](FolderWalk read) {
                          const int selected = TitelListBox.itemIndex();
                          zeigeOrdner(std::move(read.first));
                          // A list that became shorter keeps its last entry selected.
                          TitelListBox.setItemIndex(std::min(selected, TitelListBox.count() - 1));
                      });
    folderCall_.waitFor(ListingWaitMs);
}

// ------------------------------------------------------- Kinolux's reports

void TWplForm::kinoluxstart(const protocol::KinoluxStart& start) {
    // Owned from this moment: a stop or the next start ends this one, even
    // before it has a window. No pause follows: nothing waits for its window.
    kinolux_.start(protocol::kinoluxCommandLine(start));
    DisplayLatch = false;  // the new video's first position shows
    VideoPlaying = true;
    VideoReportsOpen = false;
}

void TWplForm::videolaenge(int length) {
    VideoLength = length;
    PlayTrackBar.setMax(length / 100);
    DauerxLabel.setCaption(zeitformat(length));
    VideoReportsOpen = true;
}

void TWplForm::videoposition(int p) {
    assert(VideoPlaying && VideoReportsOpen);
    anzeigeschritt(p, std::int64_t{VideoLength} - p);
    if (!AnnouncedVideoRunning) OwnVideoPosition = p;
}

void TWplForm::videoende() {
    if (PictureList > 0) musikstart();
    else if (CameraActive > 0) kamerastart();
    else if (VisualMode > 0) wellestart(VisualMode);
    else if (AnnouncedVideoRunning && OwnVideoPosition > 3000) videoreplay();
    else {
        // An own video that ran to its end does not come back after the
        // next announced one.
        musikstop();
        OwnVideoPosition = 0;
    }
}

void TWplForm::vergessen() { PictureList = VisualMode = CameraActive = OwnVideoPosition = 0; }

// ------------------------------------------------------ Tonello's videos

void TWplForm::vorschauansage(const std::string& path) {
    AnnouncedIntro = 0;
    AnnouncedVideo = path;
    TitelLabel.setCaption(literalCaption("Prev: " + fileName(path)));
}

std::string TWplForm::hintergrundbild() const {
    const std::string name = Bildbreite <= 1500 ? "Hintergrund.jpg" : "Hintergrund_hd.jpg";
    std::error_code ec;
    const fs::path here = fs::current_path(ec) / name;
    if (!ec && isRegularFile(here.string())) return here.string();
    if (svc_.folders) {
        if (const auto data = svc_.folders->localAppData()) {
            const std::string there = *data + "/Quillbrook/Singalo/" + name;
            if (isRegularFile(there)) return there;
        }
    }
    return {};
}

void TWplForm::vorschaustart() {
    musikstop();
    AnnouncedVideoRunning = true;
    // Any offset may arrive: one near the largest stays the largest.
    AnnouncedIntro = AnnouncedIntro > std::numeric_limits<int>::max() - 500 ? std::numeric_limits<int>::max()
                                                                             : AnnouncedIntro + 500;
    if (AnnouncedIntro < 0) {
        const std::string picture = hintergrundbild();
        if (!picture.empty()) standbildzeigen(picture);
    }
    TitelLabel.setCaption(literalCaption("Play: " + fileName(AnnouncedVideo)));
    LsCheckBox.setChecked(false);
    kinoluxstart(mutedStart(AnnouncedVideo, Bildbreite, Bildhoehe, AnnouncedIntro));
    StopBitBtn.setEnabled(true);
    AnnouncedVideo.clear();
}

void TWplForm::videoreplay() {
    musikstop();
    TitelLabel.setCaption(literalCaption("Replay: " + fileName(CurrentVideo)));
    kinoluxstart(mutedStart(CurrentVideo, Bildbreite, Bildhoehe, OwnVideoPosition));
    StopBitBtn.setEnabled(true);
}

// ------------------------------------------------------------ MIDI remote

void TWplForm::fernbedienung(const protocol::MidiMessage& m) {
    // MIDI data bytes have 7 bits: anything else is no controller's message.
    if (m.data1 > 127 || m.data2 > 127) return;
    const bool noteOn = m.data2 > 0;
    if (m.status == st::NoteCh2 && noteOn) {
        const int i = TitelListBox.itemIndex();
        switch (m.data1) {
            case note::NotePrevFolder: OrdnerZurueckItemClick(); break;
            case note::NoteUp:
                if (i > 0) TitelListBox.setItemIndex(i - 1);
                break;
            case note::NoteDown:
                if (i < TitelListBox.count() - 1) TitelListBox.setItemIndex(i + 1);
                break;
            case note::NoteNextFolder: OrdnerVorItemClick(); break;
            case note::NoteSoundOff: LsCheckBox.setChecked(false); break;
            case note::NoteSoundOn: LsCheckBox.setChecked(true); break;
            case note::NotePlay: PlayItemClick(); break;
            case note::NoteStop: StopItemClick(); break;
            default: break;
        }
    } else if (m.status == st::NoteCh3 && noteOn && m.data1 <= note::NoteLastVisual) {
        // "Wellen 1" (mode 3) to "Wolke 2" (mode 10).
        wellestart(static_cast<int>(m.data1) + 3);
    } else if (m.status == st::ControlCh6 && m.data1 == note::CtrlVolume) {
        LsTrackBar.setPosition(127 - static_cast<int>(m.data2));
    }
}

}  // namespace qb::singalo
