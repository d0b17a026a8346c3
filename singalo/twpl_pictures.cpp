// Singalo's picture show on the main window's side: the next picture every
// BilderTimer interval (longer for names with "ZX" and a digit), asked for a
// whole interval ahead, the sale notice on every third picture and the
// "Bilder" box for the transition.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/core/text.h"
#include "singalo/tbild_form.h"
#include "singalo/twpl_form.h"

namespace qb::singalo {

namespace {
// A whole positive number filling the text; 0 otherwise.
int positiveNumber(const std::string& t) { return t.size() > 6 ? 0 : text::digitsNumber(t).value_or(0); }

// A decimal number with a point ("1.5"); 0 when it is none.
double decimalNumber(const std::string& t) {
    if (t.empty()) return 0;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    for (; end && *end == ' '; ++end) {}
    return end && *end == '\0' && std::isfinite(v) && v > 0 ? v : 0;
}
}  // namespace

void TWplForm::designBilderBox() {
    BilderGroupBox.setBounds(100, 60, 260, 200);
    BilderGroupBox.setHint("Timing zum Bilderüberblenden einstellen");
    BilderGroupBox.setVisible(false);
    ModusRadioGroup.setBounds(12, 20, 110, 110);
    ModusRadioGroup.items().assign({"Hart", "Blende", "Aus/Ein"});
    SchritteLabel.setBounds(136, 24, 100, 16);
    SchritteComboBox.setBounds(136, 42, 100, 24);
    SchritteComboBox.items().assign({"5", "10"});
    ZeitLabel.setBounds(136, 76, 100, 16);
    ZeitComboBox.setBounds(136, 94, 100, 24);
    ZeitComboBox.items().assign({"0.5 s", "1.0 s", "1.5 s", "2.0 s"});
    BilderOKButton.setBounds(40, 150, 80, 28);
    BilderAbbrButton.setBounds(140, 150, 80, 28);
    BilderItem.onClick = [this] { BilderItemClick(); };
    BilderOKButton.onClick = [this] { BilderOKButtonClick(); };
    BilderAbbrButton.onClick = [this] { BilderAbbrButtonClick(); };
    BilderTimer.onTimer = [this] {
        if (!InVorgang) BilderTimerTimer();  // not inside an action (a box of it is open)
    };
}

int TWplForm::pictureInterval(const std::string& path, int current) const {
    const std::size_t slash = path.find_last_of('/');
    const std::string name = text::upperLatin(slash == std::string::npos ? path : path.substr(slash + 1));
    const std::size_t zx = name.find("ZX");
    if (zx == std::string::npos) return PicturePause;
    const char d = zx + 2 < name.size() ? name[zx + 2] : '\0';
    if (d >= '1' && d <= '9') return (d - '0') * PicturePause;
    return current;
}

void TWplForm::BilderTimerTimer() {
    ListBox* list = PictureList == 1   ? &Bilder1ListBox
                    : PictureList == 2 ? &Bilder2ListBox
                    : PictureList == 3 ? &Bilder3ListBox
                                       : nullptr;
    if (!list || list->count() == 0) return;
    const int at = list->itemIndex();
    const int i = at < 0 || at >= list->count() - 1 ? 0 : at + 1;
    list->setItemIndex(i);
    const std::string path = list->items()[i];
    if (companions_.bild) {
        companions_.bild->zeichnebild(path, KaufenLabel.visible() && i % 3 == 0);
        // The picture after it is made while this one stays.
        companions_.bild->vorladen(list->items()[i + 1 < list->count() ? i + 1 : 0]);
    }
    BilderTimer.setInterval(pictureInterval(path, BilderTimer.interval()));
}

void TWplForm::BilderItemClick() {
    if (!companions_.bild) return;
    const TBildForm& b = *companions_.bild;
    ModusRadioGroup.setItemIndex(b.Blendmodus);
    const int steps = 100 / std::max(1, b.Schrittweite);
    SchritteComboBox.setText(std::to_string(steps));
    char zeit[32];
    std::snprintf(zeit, sizeof zeit, "%.1f s", steps * b.Blendpause / 1000.0);
    ZeitComboBox.setText(zeit);
    BilderGroupBox.show();
}

void TWplForm::BilderOKButtonClick() {
    if (companions_.bild) {
        TBildForm& b = *companions_.bild;
        if (ModusRadioGroup.itemIndex() >= 0) b.Blendmodus = ModusRadioGroup.itemIndex();
        // A steps text of 0 or no positive number keeps the old values.
        const int n = positiveNumber(SchritteComboBox.text());
        if (n > 0 && n <= 100) {
            b.Schrittweite = 100 / n;
            const double t = decimalNumber(ZeitComboBox.text().substr(0, 3));
            if (t > 0) b.Blendpause = std::max(1, static_cast<int>(std::lround(t * 1000 / n)));
        }
    }
    BilderGroupBox.hide();
}

void TWplForm::BilderAbbrButtonClick() { BilderGroupBox.hide(); }

}  // namespace qb::singalo
