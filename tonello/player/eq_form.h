#pragma once
// The equalizer window "Eqalizer": five vertical bars (80 Hz .. 15 kHz, the
// gain is the negated position, −15..15 dB) and the on/off box. It reads its
// stored state when it is made; the main window writes it back at close.
//
// The bands live on one stream at a time, EqStream: the title that started
// last (the main window's seteq lays them on). A bar move is heard at once on
// that stream only; a title that started before keeps the gains it had. All
// fields belong to the user-interface thread.

#include <array>

#include "platform/audio/audio_engine.h"
#include "platform/controls/controls.h"
#include "platform/settings/settings_key.h"

namespace qb::tonello {

class TEqForm : public Form {
public:
    explicit TEqForm(AudioEngine& audio);

    // Creation: place the window and set the box and bars from the key
    // (each value only when stored as an integer), then EqCheckBoxClick.
    void FormCreate(const SettingsKey& key);
    // The values the main window writes at close.
    void storeSettings(SettingsKey& key);

    // Enables the bars when ticked; the playing title keeps what it has.
    void EqCheckBoxClick();
    void TrackBar80Change() { bandChanged(0); }
    void TrackBar250Change() { bandChanged(1); }
    void TrackBar1kChange() { bandChanged(2); }
    void TrackBar4kChange() { bandChanged(3); }
    void TrackBar15kChange() { bandChanged(4); }
    // The value label of a band follows its bar; on EqStream the band's gain
    // becomes −position at once.
    void bandChanged(int band);

    // Lay the five bands on a title about to play (0: none plays). With the
    // box not ticked the title plays without bands and bar moves touch no
    // stream.
    void layBands(StreamHandle stream);

    CheckBox EqCheckBox{this, "EqCheckBox", "Equalizer"};
    TrackBar TrackBar80{this, "TrackBar80"};
    TrackBar TrackBar250{this, "TrackBar250"};
    TrackBar TrackBar1k{this, "TrackBar1k"};
    TrackBar TrackBar4k{this, "TrackBar4k"};
    TrackBar TrackBar15k{this, "TrackBar15k"};
    Label Label80x{this, "Label80x", "0dB"};
    Label Label250x{this, "Label250x", "0dB"};
    Label Label1kx{this, "Label1kx", "0dB"};
    Label Label4kx{this, "Label4kx", "0dB"};
    Label Label15kx{this, "Label15kx", "0dB"};
    Label Label80{this, "Label80", "80Hz"};
    Label Label250{this, "Label250", "250Hz"};
    Label Label1k{this, "Label1k", "1kHz"};
    Label Label4k{this, "Label4k", "4kHz"};
    Label Label15k{this, "Label15k", "15kHz"};

    std::array<TrackBar*, 5> bars() { return {&TrackBar80, &TrackBar250, &TrackBar1k, &TrackBar4k, &TrackBar15k}; }
    std::array<Label*, 5> valueLabels() { return {&Label80x, &Label250x, &Label1kx, &Label4kx, &Label15kx}; }

    // Centre frequencies and stored names of the bands, in band order; every
    // band is 18 semitones wide.
    static constexpr std::array<float, 5> kCentres{80.0f, 250.0f, 1000.0f, 4000.0f, 15000.0f};
    static constexpr float kBandwidth = 18.0f;
    static constexpr std::array<const char*, 5> kValueNames{"Eq80", "Eq250", "Eq1k", "Eq4k", "Eq15k"};

    // The stream that carries the bands now (0: none) and its five bands,
    // band 1 first; a band the engine refused is 0 and changes nothing.
    StreamHandle EqStream = 0;
    std::array<FxHandle, 5> EqBands{};
    EqBandParams EqParams;  // scratch record for one band

private:
    AudioEngine& audio_;
};

}  // namespace qb::tonello
