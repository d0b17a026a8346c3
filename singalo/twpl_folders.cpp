// Singalo's folders and title list: the folder walk below the root folders,
// reading one folder, the navigation and the title list's mouse and keys.
#include <algorithm>
#include <cassert>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/controls/dialogs.h"
#include "platform/core/text.h"
#include "platform/system/known_folders.h"
#include "shared/protocol/captions.h"
#include "singalo/twpl_form.h"

namespace qb::singalo {

void TWplForm::ordnerliste() {
    OrdnerListBox.items().clear();
    Titles.clear();
    TitelListBox.items().clear();
    const std::vector<std::string> roots(Ordner.begin(), Ordner.end());
    // The walk gets copies of the root folders and listFolder_, not the form's members; the second
    // lambda takes its result and fills the lists. waitFor then waits at most ListingWaitMs for
    // it.
    folderCall_.start([roots, list = listFolder_] { return walkRootFolders(roots, list); },
                      [this](FolderWalk walk) {
                          // Sorted once, then handed over whole (as the sorted list box orders).
                          OrdnerListBox.items().assign(walk.folders);
                          // Without folders the title list stays empty from the clearing above.
                          if (OrdnerListBox.count() == 0) return;  // no folder, no titles
                          OrdnerListBox.setItemIndex(0);
                          // A title started meanwhile keeps its name in the label.
                          if (!StopBitBtn.enabled()) TitelLabel.setCaption(literalCaption(walk.folders.front()));
                          // The first folder is selected, so only Forward can move, and only when
                          // there is a second folder.
                          OrdnerZurueckToolButton.setEnabled(false);
                          OrdnerVorToolButton.setEnabled(OrdnerListBox.count() > 1);
                          zeigeOrdner(std::move(walk.first));
                      });
    folderCall_.waitFor(ListingWaitMs);
}

bool TWplForm::waitForFolders(int ms) {
    if (folderCall_.running()) folderCall_.waitFor(ms);
    // True when no folder call is running, after waiting at most ms for one.
    return !folderCall_.running();
}

void TWplForm::ordnerlesen(const std::string& folder) {
    TitelLabel.setCaption(literalCaption(folder));
    Bilder1ListBox.items().clear();
    Bilder2ListBox.items().clear();
    Bilder3ListBox.items().clear();
    TitelListBox.items().clear();
    Titles.clear();
    const int sel = OrdnerListBox.itemIndex();
    OrdnerZurueckToolButton.setEnabled(sel != 0);
    // With three folders and sel 2, Forward is off and Back on.
    OrdnerVorToolButton.setEnabled(sel != OrdnerListBox.count() - 1);
    // A single folder reuses FolderWalk with no folder list; only its first part is shown.
    folderCall_.start([folder, list = listFolder_] { return FolderWalk{{}, readMediaFolder(folder, list)}; },
                      [this](FolderWalk read) { zeigeOrdner(std::move(read.first)); });
    folderCall_.waitFor(ListingWaitMs);
}

void TWplForm::zeigeOrdner(FolderContent content) {
    Bilder1ListBox.items().assign(content.pictures[0]);
    Bilder2ListBox.items().assign(content.pictures[1]);
    Bilder3ListBox.items().assign(content.pictures[2]);
    std::vector<std::string> texts;
    texts.reserve(content.entries.size());
    for (const TitleEntry& e : content.entries) texts.push_back(e.text);
    Titles = std::move(content.entries);
    // Titles and the list's lines are filled from the same entries in one order, which titleEntry
    // relies on.
    TitelListBox.items().assign(texts);
    TitelListBox.setItemIndex(0);
}

void TWplForm::OrdnerZurueckItemClick() {
    const int i = OrdnerListBox.itemIndex();
    // At the first folder the selection stays and that folder is read again; with nothing selected
    // nothing is read.
    if (i > 0) OrdnerListBox.setItemIndex(i - 1);
    if (OrdnerListBox.itemIndex() >= 0) ordnerlesen(OrdnerListBox.items()[OrdnerListBox.itemIndex()]);
}

void TWplForm::OrdnerVorItemClick() {
    const int i = OrdnerListBox.itemIndex();
    // At the last folder it is read again; with nothing selected and folders present, the first is
    // chosen.
    if (i < OrdnerListBox.count() - 1) OrdnerListBox.setItemIndex(i + 1);
    if (OrdnerListBox.itemIndex() >= 0) ordnerlesen(OrdnerListBox.items()[OrdnerListBox.itemIndex()]);
}

void TWplForm::OrdnerAuswahlItemClick() {
    // While choosing, the folder list covers the title list's place.
    OrdnerListBox.setBounds(0, TitelListBox.top(), TitelListBox.width(), TitelListBox.height());
    OrdnerListBox.show();
    OrdnerListBox.bringToFront();
    OrdnerListBox.setFocus();
}

void TWplForm::OrdnerListBoxDblClick() {
    const int i = OrdnerListBox.itemIndex();
    if (i >= 0) ordnerlesen(OrdnerListBox.items()[i]);
    OrdnerListBox.hide();
    TitelListBox.setFocus();
}

const TitleEntry* TWplForm::titleEntry(int i) const {
    // The entries and the list's lines are filled together, in one order.
    assert(Titles.size() == static_cast<std::size_t>(TitelListBox.count()));
    // Out of range gives nullptr, so callers need not check the index.
    if (i < 0 || i >= static_cast<int>(Titles.size()) || i >= TitelListBox.count()) return nullptr;
    return &Titles[static_cast<std::size_t>(i)];
}

std::string TWplForm::nextTitle() const {
    const int sel = TitelListBox.itemIndex();
    const TitleEntry* next = titleEntry(sel + 1);
    // With sel 3, entry 4 is taken unless its title contains "NTC", then entry 5; past the end the
    // result is empty.
    if (next && next->title.find("NTC") != std::string::npos) next = titleEntry(sel + 2);
    if (!next) return {};
    return trimTitle(next->title);
}

void TWplForm::TitelListBoxClick() {
    // Any click or key in the title list ends AutoAdvance.
    AutoAdvance = false;
    if (const TitleEntry* e = titleEntry(TitelListBox.itemIndex()); e && !e->path.empty())
        StatusBar1.setPanelText(0, e->path);
}

void TWplForm::TitelListBoxKeyDown(int& key, ShiftState) {
    AutoAdvance = false;
    if (key == key::Return) {
        // The key is set to 0 so the list box does not handle it further.
        key = 0;
        vorgang([this] { musikstart(); });
    } else if (key == key::Space) {
        key = 0;
        MausfestItemClick();
    }
}

void TWplForm::TitelListBoxDblClick() {
    // After the list is entered, the first double-click only arms; the next one starts the title.
    // Leaving the list disarms it again.
    if (DoubleClickArmed) musikstart();
    DoubleClickArmed = true;
}

void TWplForm::TitelListBoxExit() { DoubleClickArmed = false; }

void TWplForm::offerDemoLibrary() {
    const auto noFolder = [this] {
        return std::all_of(Ordner.begin(), Ordner.end(), [](const std::string& o) { return o.empty(); });
    };
    const std::optional<std::string> music =
        svc_.folders && noFolder() ? svc_.folders->musicLocation() : std::nullopt;
    if (!music) {
        offerDemoFolder();
        return;
    }
    DemoOffer::Hooks hooks;
    hooks.status = [this](const std::string& text) { StatusBar1.setPanelText(0, text); };
    hooks.finished = [this](bool) {
        // After the start the folder list is made again for the folder taken.
        if (offerDemoFolder() && Created) {
            ordnerliste();
            OpenDialog.initialDir = Ordner[0];
        }
    };
    demoOffer_.begin(*music, std::move(hooks));
}

bool TWplForm::offerDemoFolder() {
    if (!svc_.folders || !svc_.dialogs) return false;
    for (const std::string& o : Ordner)
        if (!o.empty()) return false;
    const std::optional<std::string> music = svc_.folders->music();
    if (!music) return false;
    const std::string karaoke = *music + "/Quillbrook Demo/Karaoke/";
    std::error_code ec;
    // The demo's Karaoke folder must exist; it is stored with its trailing slash in Ordner[0].
    if (!std::filesystem::is_directory(karaoke, ec)) return false;
    const int answer = svc_.dialogs->messageBox(
        "Es ist noch kein Ordner gewählt. Den Karaoke-Ordner der Demo-Bibliothek öffnen?\n" + karaoke,
        protocol::caption::Singalo, MsgButtons::YesNo, MsgIcon::Question);
    if (answer == mrYes) Ordner[0] = karaoke;
    return answer == mrYes;
}

}  // namespace qb::singalo
