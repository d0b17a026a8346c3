/*
 * Builds the equalizer dialog, restores and stores its place, switch and five gains through a
 * settings key, and keeps five engine bands on one stream in step with the bars. layBands replaces
 * the bands for each new title. bandChanged then updates the gain of that band on EqStream,
 * reading its current parameters from the engine first. Bar position and gain have opposite signs,
 * so a bar at -6 gives +6 dB.
 */
#include "tonello/player/eq_form.h"

#include <string>

namespace qb::tonello {

TEqForm::TEqForm(AudioEngine& audio) : Form("EqForm", "Eqalizer"), audio_(audio) {
    setBorderStyle(BorderStyle::Dialog);
    setFormStyle(FormStyle::StayOnTop);
    setFont(Font::fromPixels("Arial", 13, true));
    setClientSize(324, 231);
    // Passing the current size moves the form without resizing it.
    setBounds(200, 160, width(), height());  // designed place, until one is stored
    setVisible(false);

    EqCheckBox.setBounds(16, 204, 120, 20);
    EqCheckBox.setHint("Equalizer einschalten");
    EqCheckBox.onClick = [this] { EqCheckBoxClick(); };
    const auto b = bars();
    const auto v = valueLabels();
    const std::array<Label*, 5> names{&Label80, &Label250, &Label1k, &Label4k, &Label15k};
    for (int i = 0; i < 5; ++i) {
        // Bars and labels stand in columns 62 pixels apart from x 16, so the fifth band sits at x
        // 264.
        const int x = 16 + i * 62;
        b[i]->setOrientation(Orientation::Vertical);
        b[i]->setRange(-15, 15);
        b[i]->frequency = 2;
        b[i]->setBounds(x, 28, 40, 150);
        v[i]->setBounds(x, 8, 50, 16);
        names[i]->setBounds(x, 182, 50, 16);
    }
    TrackBar80.onChange = [this] { TrackBar80Change(); };
    TrackBar250.onChange = [this] { TrackBar250Change(); };
    TrackBar1k.onChange = [this] { TrackBar1kChange(); };
    TrackBar4k.onChange = [this] { TrackBar4kChange(); };
    TrackBar15k.onChange = [this] { TrackBar15kChange(); };
}

void TEqForm::FormCreate(const SettingsKey& key) {
    // Without a stored key every control keeps its designed value. EqCheckBoxClick still runs, so
    // the bars' enabled state matches the box.
    if (key.exists()) {
        int top = this->top(), left = this->left();
        if (key.readInteger("EqTop", top)) setTop(top);
        if (key.readInteger("EqLeft", left)) setLeft(left);
        int on = 0;
        if (key.readInteger("EqEin", on)) EqCheckBox.setChecked(on != 0);
        const auto b = bars();
        for (int i = 0; i < 5; ++i) {
            int pos = 0;
            if (key.readInteger(kValueNames[i], pos)) b[i]->setPosition(pos);
        }
    }
    EqCheckBoxClick();
}

void TEqForm::storeSettings(SettingsKey& key) {
    key.setInteger("EqTop", top());
    key.setInteger("EqLeft", left());
    key.setBool("EqEin", EqCheckBox.checked());
    const auto b = bars();
    for (int i = 0; i < 5; ++i) key.setInteger(kValueNames[i], b[i]->position());
}

void TEqForm::EqCheckBoxClick() {
    for (TrackBar* bar : bars()) bar->setEnabled(EqCheckBox.checked());
}

void TEqForm::bandChanged(int band) {
    const int position = bars()[band]->position();
    // The gain changes only when a stream carries bands and the engine fills EqParams with the
    // band's current values. Only the gain is replaced; centre and bandwidth stay as the engine
    // holds them.
    if (EqStream != 0 && audio_.eqBand(EqBands[band], EqParams)) {
        EqParams.gain = static_cast<float>(-position);
        audio_.setEqBand(EqBands[band], EqParams);
    }
    valueLabels()[band]->setCaption(std::to_string(-position) + "dB");
}

void TEqForm::layBands(StreamHandle stream) {
    // Handles of an earlier stream are cleared first, so bandChanged never touches the bands of a
    // title that started before.
    EqBands = {};
    if (!EqCheckBox.checked()) {
        EqStream = 0;
        return;
    }
    EqStream = stream;
    if (stream == 0) return;
    // Each band is added at 0 dB, and the loop below sets it to its bar's gain.
    for (int i = 0; i < 5; ++i) EqBands[i] = audio_.addEqBand(stream, {kCentres[i], kBandwidth, 0.0f});
    const auto b = bars();
    for (int i = 0; i < 5; ++i) {
        EqParams = {kCentres[i], kBandwidth, static_cast<float>(-b[i]->position())};
        audio_.setEqBand(EqBands[i], EqParams);
    }
}

}  // namespace qb::tonello
