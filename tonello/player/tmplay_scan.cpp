// The library scan on the main window: "D&urchsuchen" with its folder
// dialog, the scan-method box, the progress shown while the folders are
// walked, and what follows a scan (pages reloaded, the preview told).
#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/dialogs.h"
#include "platform/core/event_loop.h"
#include "platform/core/text.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/commands.h"
#include "shared/protocol/senders.h"
#include "tonello/library/library_scan.h"
#include "tonello/library/list_file.h"
#include "tonello/library/title_item.h"
#include "tonello/player/tmplay_form.h"

namespace qb::tonello {

namespace {
// Pending events run every this many folders while a scan walks.
constexpr int kScanPumpFolders = 20;
}  // namespace

void TMPlayForm::connectScan() {
    FileSearchItem.onClick = [this] { FileSearchItemClick(); };
    SuchItem.onClick = [this] { SuchItemClick(); };
    SuchmethodeAbbrButton.onClick = [this] { SuchmethodeAbbrButtonClick(); };
    SuchmethodeOKButton.onClick = [this] { SuchmethodeOKButtonClick(); };
}

void TMPlayForm::SuchItemClick() {
    (Suchmethode ? ID3TagRadioButton : DateinamenRadioButton).setChecked(true);
    SuchmethodeGroupBox.setVisible(true);
    SuchmethodeGroupBox.bringToFront();
}

void TMPlayForm::SuchmethodeAbbrButtonClick() { SuchmethodeGroupBox.setVisible(false); }

void TMPlayForm::SuchmethodeOKButtonClick() {
    Suchmethode = ID3TagRadioButton.checked();
    SuchmethodeGroupBox.setVisible(false);
}

void TMPlayForm::FileSearchItemClick() {
    // Events run during the scan; a second scan does not start inside it.
    if (Scanning) return;
    Scanning = true;
    // 1. The folder, starting at the music folder; cancel changes nothing.
    std::optional<std::string> chosen = svc_.dialogs->chooseFolder("Musikordner wählen", MusicFolder);
    // The scan a fresh installation starts with has been offered.
    FirstRun = false;
    if (!chosen || chosen->empty()) {
        Scanning = false;
        return;
    }
    // 2. Without a trailing "/" (the file-system root stays "/").
    std::string root = *chosen;
    while (root.size() > 1 && root.back() == '/') root.pop_back();

    // 4. The count starts again; the music folder is the new root. A scan
    // that fails puts the old lists back, and with them the old count.
    const int oldAnzahl = Anzahl;
    Anzahl = 0;
    MusicFolder = root;
    int pump = kScanPumpFolders;
    const std::string oldCaption = AuswahlGroupBox.caption();
    // 3., 5., 6. The walk over the drives with the old lists kept aside.
    const ScanResult result = scanLibrary({DataFolder, root, Suchmethode}, *svc_.drives,
                                          [&](const std::string& folder, std::uint64_t titles) {
                                              AuswahlGroupBox.setCaption(displayTextOfName(folder));
                                              StatusBar1.setPanelText(0, std::to_string(titles) + " Titel gefunden");
                                              repaint();
                                              if (--pump == 0) {
                                                  pump = kScanPumpFolders;
                                                  svc_.loop->processPending();
                                              }
                                          });
    Anzahl = result.ok ? static_cast<int>(std::min<std::uint64_t>(result.titles, 0x7FFFFFFF)) : oldAnzahl;
    AuswahlGroupBox.setCaption(oldCaption);
    StatusBar1.setPanelText(0, std::to_string(Anzahl) + " Titel gefunden");
    Scanning = false;

    // 7. The pages again, and the current one shown.
    LoadPageList();
    ShowPage();
    // 8. The preview reads the list files again.
    protocol::postTo(*svc_.messages, protocol::caption::Preview, protocol::preview_cmd::ReloadLists);

    if (!result.ok) {
        svc_.dialogs->messageBox(result.error, caption(), MsgButtons::Ok, MsgIcon::Error);
    } else if (result.skippedLongPath > 0) {
        svc_.dialogs->messageBox(
            std::to_string(result.skippedLongPath) + " Dateien übersprungen: Pfad zu lang (mehr als 255 Bytes)",
            caption(), MsgButtons::Ok, MsgIcon::Warning);
    }
}

}  // namespace qb::tonello
