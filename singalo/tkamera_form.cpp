#include "singalo/tkamera_form.h"

#include <cstdlib>

namespace qb::singalo {

std::string cameraSource() {
    const char* s = std::getenv("QB_KAMERA");
    return s && *s ? std::string(s) : std::string(kDefaultCamera);
}

TKameraForm::TKameraForm(int width, int height) : ProjectorForm("KameraForm", "Video", width, height) {
    setFormStyle(FormStyle::StayOnTop);
    KameraPanel.setBevelOuter(Bevel::None);
    KameraPanel.setColor(clBlack);
    setgroesse(width, height);
}

void TKameraForm::setgroesse(int width, int height) {
    ProjectorForm::setgroesse(width, height);
    KameraPanel.setBounds(0, 0, width, width * 9 / 16);
}

void TKameraForm::kameraverbinden() {
    kameratrennen();
    if (!camera) return;
    // Never waits for the camera: one that does not answer leaves the
    // panel black, and Stop gives it up.
    camera->openLive(source);
    connected_ = true;
}

void TKameraForm::kameratrennen() {
    if (!camera) return;
    if (connected_ || camera->mode() != MediaMode::NotReady) camera->close();
    connected_ = false;
}

}  // namespace qb::singalo
