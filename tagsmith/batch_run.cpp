// The track list lines applied to the main window and the batch run: every
// 3 seconds one command of the chain Normal, Text, Speichern, Vor while
// "Auto" is on.

#include "platform/core/text.h"
#include "tagsmith/text_form.h"
#include "tagsmith/tmp3_form.h"
#include "tagsmith/track_line.h"

namespace qb::tagsmith {

void TMp3Form::setzedaten(const std::string& ze) {
    const TrackLine t = parseTrackLine(ze);
    switch (t.kind) {
        case TrackLine::Kind::Ignored: break;
        case TrackLine::Kind::Track:
            TitelnrMaskEdit.setText(t.track);
            TitelEdit.setText(t.title);
            KuenstlerEdit.setText(t.artist);
            setzedateiname();
            break;
        case TrackLine::Kind::Album: AlbumEdit.setText(t.album); break;
    }
}

void TMp3Form::AutoTimerTimer() {
    AutoTimer.setEnabled(false);
    if (!text_ || !text_->AutoCheckBox.checked()) return;
    switch (autoStep) {
        case 1: VorItemClick(); break;
        case 2: NormalItemClick(); break;
        case 3: TextItemClick(); break;
        case 4: FileSaveItemClick(); break;
        default: break;
    }
    // "Auto" switched off during the command (an encoding lets the window
    // work) ends the run here: the timer runs only while "Auto" is on.
    if (text_->AutoCheckBox.checked()) AutoTimer.setEnabled(true);
}

}  // namespace qb::tagsmith
