/*
 * Shows the sound held in the wave buffer. The main window calls ladewave to load a file,
 * waveanzeige to measure, draw and show it, and savewave to write it back. normalisieren raises
 * and trims the buffer with measure and normalise and hands the main window back its save mode.
 * waveLoaded and levelsValid_ record whether the buffer and the stored levels belong to the
 * current file. The OK button starts HideTimer, whose handler closes the window.
 */
#include "tagsmith/wave_form.h"

#include <algorithm>
#include <filesystem>

#include "platform/controls/dialogs.h"
#include "platform/system/processes.h"
#include "tagsmith/text_form.h"
#include "tagsmith/tmp3_form.h"
#include "tagsmith/wave_picture.h"

namespace qb::tagsmith {

TWaveForm::TWaveForm(Services& services)
    : Form("WaveForm", "Wave"), HideTimer(*services.loop, "HideTimer", 1000, false), services_(services) {
    design();
}

void TWaveForm::design() {
    setBorderStyle(BorderStyle::Dialog);
    setFont(Font::fromPixels("Arial", 13));
    // The pictures start at 64 and stack with a 4-pixel gap, ending at 64 + 2H + 4, so 8 pixels
    // remain below them.
    setClientSize(kWavePictureWidth + 8, 64 + 2 * kWavePictureHeight + 12);
    setBounds(30, 30, width(), height());
    setVisible(false);

    TopPanel.setAlign(Align::Top);
    TopPanel.setHeight(60);
    const struct {
        Label& label;
        int left, top, width;
    } labels[] = {
        {LaengeLabel, 8, 10, 70},   {LaengexLabel, 82, 10, 80},  {LaengenxLabel, 166, 10, 80},
        {StartLabel, 8, 34, 70},    {StartxLabel, 82, 34, 80},   {StopxLabel, 166, 34, 80},
        {AusstLabel, 262, 10, 160}, {AusstlxLabel, 426, 10, 44}, {AusstrxLabel, 474, 10, 44},
    };
    for (const auto& l : labels) l.label.setBounds(l.left, l.top, l.width, 16);
    const struct {
        BitBtn& button;
        int left;
        const char* hint;
        void (TWaveForm::*handler)();
    } buttons[] = {
        {CancelBitBtn, 521, "Abbrechen", &TWaveForm::CancelBitBtnClick},
        {PlayBitBtn, 593, "", &TWaveForm::PlayBitBtnClick},
        {NormalBitBtn, 665, "Normalisieren und Start/Stop setzen", &TWaveForm::NormalBitBtnClick},
        {OKBitBtn, 737, "Normalisieren, Start/Stop setzen und schliessen", &TWaveForm::OKBitBtnClick},
    };
    for (const auto& b : buttons) {
        b.button.setBounds(b.left, 16, 66, 28);
        b.button.setHint(b.hint);
        b.button.setShowHint(true);
        // The member-function pointer is captured by value, so each button calls its own handler
        // on this window.
        b.button.onClick = [this, h = b.handler] { (this->*h)(); };
    }
    LinksImage.setBounds(4, 64, kWavePictureWidth, kWavePictureHeight);
    RechtsImage.setBounds(4, 64 + kWavePictureHeight + 4, kWavePictureWidth, kWavePictureHeight);
    for (Image* image : {&LinksImage, &RechtsImage}) {
        clearWavePicture(image->bitmap());
        image->changedPicture();
    }
    HideTimer.onTimer = [this] { HideTimerTimer(); };
    onShow = [this] { FormShow(); };
    onHide = [this] { FormHide(); };
}

void TWaveForm::FormCreate(const SettingsKey& key) {
    int t = 30, l = 30;
    key.readInteger("EditWavTop", t);
    key.readInteger("EditWavLeft", l);
    setBounds(l, t, width(), height());
}

void TWaveForm::storeSettings(SettingsKey& key) const {
    key.setInteger("EditWavTop", top());
    key.setInteger("EditWavLeft", left());
}

void TWaveForm::setWindows(TMp3Form* main, TTextForm* text) {
    main_ = main;
    text_ = text;
}

// Without a track list window, or with its Auto box unchecked, messages are shown.
bool TWaveForm::batchRun() const { return text_ && text_->AutoCheckBox.checked(); }

long long TWaveForm::ladewave(const std::string& dname) {
    // Both flags drop before loading, so a failed load never leaves the old sound or levels marked
    // as current.
    waveLoaded = false;
    levelsValid_ = false;
    const WaveBuffer::LoadResult r = sound.load(dname);
    waveLoaded = r == WaveBuffer::LoadResult::Loaded;
    // The checks run in order, so an unsupported format or a broken layout is reported instead of
    // the size.
    if (!batchRun()) {
        if (r == WaveBuffer::LoadResult::NotPcm) services_.dialogs->messageBox(kNotPcm, "Tagsmith");
        else if (r == WaveBuffer::LoadResult::BadLayout) services_.dialogs->messageBox(kBadLayout, "Tagsmith");
        else if (!sound.fits()) services_.dialogs->messageBox(kTooBigToNormalise, "Tagsmith");
    }
    return waveLoaded ? sound.frameCount() : 0;
}

bool TWaveForm::savewave(const std::string& dname) {
    if (!waveLoaded) return false;  // the buffer holds no sound of the current title
    if (sound.fits()) return sound.save(dname);
    // Temp.wav is skipped without a message when the sound is too big; any other name gets one.
    if (std::filesystem::path(dname).filename() != "Temp.wav") services_.dialogs->messageBox(kTooBigToSave, "Tagsmith");
    return false;
}

void TWaveForm::waveanzeige(bool) {
    // Stops a pending OK hide, so the window about to be shown is not closed by an earlier timer.
    HideTimer.setEnabled(false);
    const bool sound0 = !waveLoaded || sound.frameCount() == 0;
    levels = sound0 ? WaveLevels{} : measure(sound);
    // Levels count as measured even for zero frames, where they are empty.
    levelsValid_ = waveLoaded;
    if (sound0) {
        for (Image* image : {&LinksImage, &RechtsImage}) {
            clearWavePicture(image->bitmap());
            image->changedPicture();
        }
        for (Label* l : {&LaengexLabel, &LaengenxLabel, &StartxLabel, &StopxLabel, &AusstlxLabel, &AusstrxLabel})
            l->setCaption("");
    } else {
        // Mono gives 0, so both pictures show it; stereo and more give 1, so a 6-channel file
        // shows channels 0 and 1.
        const int right = std::min(1, sound.channels() - 1);  // mono: the one channel in both pictures
        drawWaveChannel(LinksImage.bitmap(), sound, 0, levels);
        LinksImage.changedPicture();
        drawWaveChannel(RechtsImage.bitmap(), sound, right, levels);
        RechtsImage.changedPicture();
        const int rate = sound.rate();
        // The length shown is frameCount() - 1 frames: 441000 frames at 44100 Hz give 440999,
        // which rounds to " 0:10.0 s".
        LaengexLabel.setCaption(zeitstring(sound.frameCount() - 1, rate));
        StartxLabel.setCaption(zeitstring(levels.startFrame, rate));
        StopxLabel.setCaption(zeitstring(levels.stopFrame, rate));
        LaengenxLabel.setCaption(zeitstring(levels.stopFrame - levels.startFrame, rate));
        AusstlxLabel.setCaption(levelText(levels.peaks[0], sound.sampleBytes()));
        AusstrxLabel.setCaption(levelText(levels.peaks[static_cast<std::size_t>(right)], sound.sampleBytes()));
    }
    if (main_) setCaption(main_->KuenstlerEdit.text() + " - " + main_->TitelEdit.text());
    show();
}

void TWaveForm::normalisieren() {
    HideTimer.setEnabled(false);
    // The buffer may still hold the sound of an earlier file (a title saved
    // tag-only is not decoded): then nothing changes, not even the save mode.
    if (!waveLoaded) return;
    if (sound.fits()) {
        // Levels are measured again only when the stored ones belong to another sound.
        if (!levelsValid_) levels = measure(sound);
        normalise(sound, levels);
        // Redraws from the trimmed, raised buffer, so the labels show the new length and levels.
        waveanzeige(true);
    }
    // Even a sound too big to normalise switches to re-encoding.
    if (main_) {
        main_->directTagMode = false;
        main_->saveAllowed = true;
        // Save is offered again; the menus stay open or locked as they are.
        main_->setzemenu(main_->FileOpenItem.enabled());
    }
}

void TWaveForm::NormalBitBtnClick() { normalisieren(); }

void TWaveForm::OKBitBtnClick() {
    normalisieren();
    // Enabled after normalisieren, whose redraw switches the timer off; the timer's first tick
    // then hides the window.
    HideTimer.setEnabled(true);
}

void TWaveForm::HideTimerTimer() {
    HideTimer.setEnabled(false);
    hide();
}

void TWaveForm::CancelBitBtnClick() {
    HideTimer.setEnabled(false);
    hide();
}

void TWaveForm::PlayBitBtnClick() {
    HideTimer.setEnabled(false);
    if (!main_) return;
    const std::string preview = main_->workFolder + "Preview.wav";
    savewave(preview);
    // The desktop's default player opens it (an older "Preview.wav" when
    // nothing was written now).
    services_.processes->start("xdg-open", {preview});
}

void TWaveForm::FormShow() {
    if (!main_) return;
    // The Normal menu item and tool button are usable only while this window is shown.
    main_->NormalItem.setEnabled(true);
    main_->NormalToolButton.setEnabled(true);
}

void TWaveForm::FormHide() {
    if (!main_) return;
    main_->NormalItem.setEnabled(false);
    main_->NormalToolButton.setEnabled(false);
}

}  // namespace qb::tagsmith
