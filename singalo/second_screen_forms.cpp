#include "singalo/second_screen_forms.h"

namespace qb::singalo {

ProjectorForm::ProjectorForm(std::string name, std::string caption, int width, int height)
    : Form(std::move(name), std::move(caption)) {
    setBorderStyle(BorderStyle::None);
    setColor(clBlack);
    setVisible(false);
    setBounds(0, 0, width, height);
}

void ProjectorForm::setgroesse(int width, int height) { setBounds(left(), top(), width, height); }

void ProjectorForm::place(const ScreenList& screens) {
    const ScreenPoint p = secondScreenOrigin(screens);
    setBounds(p.x, p.y, width(), height());
}

TKameraForm::TKameraForm(int width, int height) : ProjectorForm("KameraForm", "Video", width, height) {
    setFormStyle(FormStyle::StayOnTop);
    KameraPanel.setBevelOuter(Bevel::None);
    KameraPanel.setColor(clBlack);
    KameraPanel.setBounds(0, 0, width, width * 9 / 16);
}

TVZForm::TVZForm() : Form("VZForm", "Videozeit") {
    setFormStyle(FormStyle::StayOnTop);
    setClientSize(384, 361);
    setLeft(10);
    setTop(10);
    setVisible(false);
}

}  // namespace qb::singalo
