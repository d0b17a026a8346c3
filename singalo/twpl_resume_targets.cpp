// The still picture behind an announced video: the background picture is
// drawn at once on the picture window, which shows it.
#include "singalo/tbild_form.h"
#include "singalo/twpl_form.h"

namespace qb::singalo {

void TWplForm::standbildzeigen(const std::string& path) {
    if (companions_.bild) companions_.bild->zeichnebild(path);
}

}  // namespace qb::singalo
