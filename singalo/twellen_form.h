#pragma once
// TWellenForm: the visualisation window on the projector. It draws the
// sound at the default input in one of ten modes (wave_frames.h), fades the
// operator's advert lines in and out, shows the maker's name and web address
// in the corner every 30 seconds, and draws the test picture.
//
// Everything runs on the user-interface thread: the three timers, start,
// stop and the test picture. The input records on its own (sound_capture.h);
// WaveTimer only polls it.

#include <memory>
#include <string>

#include "platform/controls/controls.h"
#include "platform/services.h"
#include "singalo/second_screen_forms.h"
#include "singalo/core/sound_capture.h"
#include "singalo/core/text_fit.h"
#include "singalo/core/wave_frames.h"

namespace qb::singalo {

// The name and address faded in the corner: the suite's own, on a domain
// reserved for examples, so that no third party's site is advertised.
inline constexpr const char* kMakerName = "QUILLBROOK";
inline constexpr const char* kMakerWeb = "www.quillbrook.example";
// A frame needs more new samples than this.
inline constexpr int kFrameMinSamples = 1001;

class TWellenForm : public ProjectorForm {
public:
    TWellenForm(Services& services, int width, int height, int fontSize);
    ~TWellenForm() override;

    // Start capture and mode 1..10; adverts run when advertActive.
    void startwelle(int auswx, bool advertActive);
    // Stop capture and hide the window.
    void stopwelle();
    void WaveTimerTimer();
    void QuillbrookTimerTimer();
    // The screen's text widths: the maker's name and address are shrunk to
    // fit their corner label whole.
    void setTextWidth(TextWidth w) { textWidth_ = std::move(w); }
    void WerbungTimerTimer();
    void zeichnetestbild();
    // Window, picture and labels to W × H.
    void setgroesse(int width, int height) override;
    void setSchriftgr(int size);

    // The running mode (0: none), the picture and the colour counter.
    int mode() const { return mode_; }
    const WavePicture& picture() const { return *picture_; }
    bool capturing() const { return capturing_; }
    int werbungStep() const { return werbungStep_; }
    int quillbrookStep() const { return quillbrookStep_; }

    // The sound input (SDL's default input; tests put their own here).
    std::unique_ptr<WaveInput> input;

    ::qb::Image Image{this, "Image"};
    Label QuillbrookLabel{this, "QuillbrookLabel"};
    Label WerbungLabel{this, "WerbungLabel"};
    ListBox WerbungListBox{this, "WerbungListBox"};
    qb::Timer WaveTimer;
    qb::Timer QuillbrookTimer;
    qb::Timer WerbungTimer;

private:
    TextWidth textWidth_;
    void error(const char* text);
    void closeInput();
    void placeLabels();
    static void showGrey(Label& label, int g);

    Services& svc_;
    int mode_ = 0;
    int counter_ = 0;
    bool capturing_ = false;
    int werbungStep_ = 0;
    int quillbrookStep_ = 0;
    std::unique_ptr<WavePicture> picture_;
    WorkSamples work_{};
};

// The grey of a fade step: 16 at 1, 16 × step up to 15, 255 at 16;
// falling 240 … 16 from fadeOut to fadeOut + 14; -1 elsewhere (unchanged).
int fadeGrey(int step, int fadeOut);

}  // namespace qb::singalo
