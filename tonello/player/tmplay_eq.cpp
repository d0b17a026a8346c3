// The equalizer's part of the main window: the bands laid on each title as it
// starts, and the menu item that shows the equalizer window.
#include "tonello/player/eq_form.h"
#include "tonello/player/tmplay_form.h"

namespace qb::tonello {

void TMPlayForm::connectEqualizer() {
    EqualizerItem.onClick = [this] { EqualizerItemClick(); };
}

void TMPlayForm::seteq(StreamHandle stream) {
    // The bands follow the title that started last; the one before keeps the
    // bands it has, with the gains of this moment, until it is freed.
    if (eqForm_) eqForm_->layBands(stream);
}

void TMPlayForm::EqualizerItemClick() {
    if (eqForm_) eqForm_->show();
}

}  // namespace qb::tonello
