#pragma once
// The wave window "TWaveForm" of the tag editor: the sound of the loaded
// title in the wave buffer, the pictures of its first and last 40 seconds per
// channel, its length, start, stop and levels, and the normaliser that raises
// a quiet recording to full scale and cuts the silence at both ends.
//
// Everything runs on the user-interface thread; the window owns the wave
// buffer and the levels measured last. The main window hands it the paths
// ("Temp.wav" after decoding, a WAV file the user opens) and reads
// `waveLoaded`; the window reads and sets the main window's save mode.

#include <cstdint>
#include <string>

#include "platform/controls/controls.h"
#include "platform/controls/timer.h"
#include "platform/services.h"
#include "platform/settings/settings_key.h"
#include "tagsmith/wave_buffer.h"
#include "tagsmith/wave_levels.h"

namespace qb::tagsmith {

class TMp3Form;
class TTextForm;

class TWaveForm : public Form {
public:
    static constexpr const char* kTooBigToNormalise = "Normalisieren nicht möglich, die Datei ist zu gross";
    static constexpr const char* kTooBigToSave = "Speichern nicht möglich, die Datei ist zu gross";
    static constexpr const char* kNotPcm = "Dateiformat nicht unterstützt (nur PCM)";
    static constexpr const char* kBadLayout =
        "Die WAV-Datei ist beschädigt: Kanalzahl und Blockgröße passen nicht zusammen.";

    explicit TWaveForm(Services& services);
    void FormCreate(const SettingsKey& key);
    void storeSettings(SettingsKey& key) const;
    // The main window (save mode, work folder, artist and title, the "Normal"
    // item) and the track list window (its "Auto" check box).
    void setWindows(TMp3Form* main, TTextForm* text);

    // Reads the sound of a WAV file into the wave buffer; the frames read.
    long long ladewave(const std::string& dname);
    // Writes the wave buffer as a WAV file when the whole sound is in it;
    // true only when it was written whole.
    bool savewave(const std::string& dname);
    // Measures the sound (peaks, start, stop), draws it, fills the labels and
    // shows the window. geteilt: the first and the last 40 seconds.
    void waveanzeige(bool geteilt);

    // Handlers.
    void NormalBitBtnClick();
    void OKBitBtnClick();
    void CancelBitBtnClick();
    void PlayBitBtnClick();
    void HideTimerTimer();
    void FormShow();
    void FormHide();

    // The buffer holds the sound of the file loaded last (cleared by every
    // loader of the main window, so that it never stands for another file).
    bool waveLoaded = false;
    WaveBuffer sound;
    WaveLevels levels;  // of the sound as drawn last

    Panel TopPanel{this, "TopPanel"};
    Label LaengeLabel{&TopPanel, "LaengeLabel", "Dauer/Neu:"};
    Label LaengexLabel{&TopPanel, "LaengexLabel"};
    Label LaengenxLabel{&TopPanel, "LaengenxLabel"};
    Label StartLabel{&TopPanel, "StartLabel", "Start/Stop:"};
    Label StartxLabel{&TopPanel, "StartxLabel"};
    Label StopxLabel{&TopPanel, "StopxLabel"};
    Label AusstLabel{&TopPanel, "AusstLabel", "Aussteuerung links/rechts:"};
    Label AusstlxLabel{&TopPanel, "AusstlxLabel"};
    Label AusstrxLabel{&TopPanel, "AusstrxLabel"};
    BitBtn CancelBitBtn{&TopPanel, "CancelBitBtn", "Abbr."};
    BitBtn PlayBitBtn{&TopPanel, "PlayBitBtn", "Play"};
    BitBtn NormalBitBtn{&TopPanel, "NormalBitBtn", "Norm"};
    BitBtn OKBitBtn{&TopPanel, "OKBitBtn", "OK"};
    Image LinksImage{this, "LinksImage"};
    Image RechtsImage{this, "RechtsImage"};
    Timer HideTimer;

private:
    void design();
    // Normalising and trimming; the save mode switches to re-encoding.
    void normalisieren();
    bool batchRun() const;

    Services& services_;
    TMp3Form* main_ = nullptr;
    TTextForm* text_ = nullptr;
    bool levelsValid_ = false;  // `levels` were measured on the sound now in the buffer
};

}  // namespace qb::tagsmith
