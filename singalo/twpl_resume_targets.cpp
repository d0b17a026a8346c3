// What a video's end may start again besides a picture show: the camera,
// a visualisation, and the still picture behind an announced video. Here is
// the main window's part (state, buttons, which window shows); the camera
// picture, the drawing of the visualisations and of the picture come with
// those windows.
#include "singalo/second_screen_forms.h"
#include "singalo/twpl_form.h"

namespace qb::singalo {

void TWplForm::kamerastart() {
    DisplayLatch = false;
    musikstop();
    PictureList = VisualMode = OwnVideoPosition = 0;
    CameraActive = 1;
    if (companions_.kamera) {
        companions_.kamera->KameraPanel.setBounds(0, 0, Bildbreite, Bildbreite * 9 / 16);
        companions_.kamera->show();
    }
    StopBitBtn.setEnabled(true);
}

void TWplForm::wellestart(int mode) {
    musikstop();
    VisualMode = mode;
    PictureList = CameraActive = OwnVideoPosition = 0;
    if (companions_.wellen) companions_.wellen->show();
    StopBitBtn.setEnabled(true);
}

void TWplForm::standbildzeigen(const std::string& path) {
    BackgroundPicture = path;
    if (companions_.bild) companions_.bild->show();
}

}  // namespace qb::singalo
