/*
 * Gives each projector window the same frame: borderless, black and hidden, at the origin with the
 * given size. setgroesse changes only the size, and place moves only the top left, to the second
 * screen.
 */
#include "singalo/second_screen_forms.h"

namespace qb::singalo {

ProjectorForm::ProjectorForm(std::string name, std::string caption, int width, int height)
    : Form(std::move(name), std::move(caption)) {
    setBorderStyle(BorderStyle::None);
    setPosition(FormPosition::Projector);
    setColor(clBlack);
    setVisible(false);
    setBounds(0, 0, width, height);
}

void ProjectorForm::setgroesse(int width, int height) { setBounds(left(), top(), width, height); }

void ProjectorForm::place(const ScreenList& screens) {
    const ScreenPoint p = secondScreenOrigin(screens);
    setBounds(p.x, p.y, width(), height());
}

}  // namespace qb::singalo
