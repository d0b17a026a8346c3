// The take-over box: the operator speaks over the music ("Jetzt
// Überblenden" held down lowers the volume and starts the next title), and
// the shape of the crossfader's curves.
#include "tonello/player/tmplay_form.h"

#include <string>

namespace qb::tonello {

void TMPlayForm::NextSpeedButtonMouseDown() {
    if (TOCheckBox.checked()) {
        TakeoverVolumeMemo = LsTrackBar.position();
        LsTrackBar.setPosition(takeoverPosition(TakeoverVolumeMemo, TOLSTrackBar.position()));
    }
    if (UeberblendScrollBar.position() < 60) {
        TakeoverCrossMemo = UeberblendScrollBar.position();
        UeberblendScrollBar.setPosition(60);
    }
}

void TMPlayForm::NextSpeedButtonMouseUp() {
    if (TOCheckBox.checked()) LsTrackBar.setPosition(TakeoverVolumeMemo);
    UeberblendScrollBar.setPosition(TakeoverCrossMemo);
}

void TMPlayForm::TakeoverItemClick() {
    TakeoverGroupBox.setVisible(true);
    CrossTrackBarChange();
}

void TMPlayForm::TOLSTrackBarChange() { TOLSLabel.setCaption(std::to_string(100 - TOLSTrackBar.position()) + " %"); }

void TMPlayForm::TOOKButtonClick() {
    // A sound card selected in the sound-card box becomes the preview's, as
    // with that box's own OK button.
    storePreviewSoundCard();
    TakeoverGroupBox.setVisible(false);
}

}  // namespace qb::tonello
