// The still picture behind an announced video: the main window's part
// (which picture, which window shows); the drawing comes with the picture
// window.
#include "singalo/second_screen_forms.h"
#include "singalo/twpl_form.h"

namespace qb::singalo {

void TWplForm::standbildzeigen(const std::string& path) {
    BackgroundPicture = path;
    if (companions_.bild) companions_.bild->show();
}

}  // namespace qb::singalo
