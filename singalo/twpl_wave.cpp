// The main window's visualisation, advert, test picture, "Pegel" and camera
// menu items: they hand over to TWellenForm and TKameraForm.
#include <filesystem>

#include "platform/controls/dialogs.h"
#include "platform/core/regular_file.h"
#include "platform/core/text.h"
#include "singalo/tkamera_form.h"
#include "singalo/twellen_form.h"
#include "singalo/twpl_form.h"

namespace qb::singalo {

namespace fs = std::filesystem;

void TWplForm::wellestart(int mode) {
    musikstop();
    VisualMode = mode;
    PictureList = 0;
    CameraActive = 0;
    OwnVideoPosition = 0;
    if (companions_.wellen) companions_.wellen->startwelle(mode, AdvertActive);
    StopBitBtn.setEnabled(true);
}

void TWplForm::kamerastart() {
    DisplayLatch = false;
    musikstop();
    PictureList = 0;
    VisualMode = 0;
    OwnVideoPosition = 0;
    CameraActive = 1;
    if (TKameraForm* k = companions_.kamera) {
        k->setgroesse(Bildbreite, Bildhoehe);
        // Shown first: the picture's display comes up with the window and
        // must be there before the camera opens.
        k->show();
        k->kameraverbinden();
    }
    StopBitBtn.setEnabled(true);
}

void TWplForm::TestbildItemClick() {
    musikstop();
    PictureList = 0;
    VisualMode = 0;
    CameraActive = 0;
    if (companions_.wellen) companions_.wellen->zeichnetestbild();
    StopBitBtn.setEnabled(true);
}

void TWplForm::PegelItemClick() {
    // The sound server's input devices, where the recording level is set.
    programmstart({"pavucontrol", {"--tab=4"}});
}

void TWplForm::FileWerbungItemClick() {
    WerbungOpenDialog.filter = "Werbung (W*.txt)|W*.txt|Text (*.txt)|*.txt";
    WerbungOpenDialog.defaultExt = "txt";
    if (!WerbungOpenDialog.execute(*svc_.dialogs)) {
        AdvertActive = false;
        return;
    }
    WerbungOpenDialog.initialDir = fs::path(WerbungOpenDialog.fileName).parent_path().string() + "/";
    std::string bytes;
    if (!readRegularFile(WerbungOpenDialog.fileName, bytes)) bytes.clear();
    const std::vector<std::string> lines = text::splitLines(text::decodeTextBytes(bytes));
    if (companions_.wellen) {
        ListBox& list = companions_.wellen->WerbungListBox;
        list.items().assign(lines);
        list.setItemIndex(lines.empty() ? -1 : 0);
    }
    AdvertActive = !lines.empty();
}

}  // namespace qb::singalo
