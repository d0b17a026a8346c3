// The library scan on the main window: "D&urchsuchen" with its folder
// dialog, the scan-method box, the progress shown while the folders are
// walked, and what follows a scan (pages reloaded, the preview told).
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/controls/dialogs.h"
#include "platform/core/event_loop.h"
#include "platform/core/text.h"
#include "platform/system/known_folders.h"
#include "shared/first_start/demo_offer.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/commands.h"
#include "shared/protocol/senders.h"
#include "tonello/library/library_scan.h"
#include "tonello/library/list_file.h"
#include "tonello/library/title_item.h"
#include "tonello/library/title_paths.h"
#include "tonello/player/tmplay_form.h"

namespace qb::tonello {

namespace {
// Pending events run at least every this many milliseconds of scanning (the
// decks' monitor must see the cross-fade moment even inside one huge folder).
constexpr std::int64_t kScanPumpMs = 40;

// List names for a message: "Pop, Rock" (the root's own list is "(Musikordner)").
std::string joinedListNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) {
        if (!out.empty()) out += ", ";
        out += n.empty() ? std::string("(Musikordner)") : displayTextOfName(n);
    }
    return out;
}
}  // namespace

void TMPlayForm::connectScan() {
    FileSearchItem.onClick = [this] { FileSearchItemClick(); };
    SuchItem.onClick = [this] { SuchItemClick(); };
    SuchmethodeAbbrButton.onClick = [this] { SuchmethodeAbbrButtonClick(); };
    SuchmethodeOKButton.onClick = [this] { SuchmethodeOKButtonClick(); };
    ScanClock = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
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

void TMPlayForm::offerDemoLibrary() {
    // Only while the library is empty (a fresh installation, or no title
    // found yet): the music folder is where the demo library is made, and
    // the scan that follows offers it.
    const std::optional<std::string> music = svc_.folders->musicLocation();
    DemoOffer::Hooks hooks;
    hooks.status = [this](const std::string& text) { StatusBar1.setPanelText(0, text); };
    hooks.finished = [this, folder = music.value_or("")](bool made) {
        if (made) MusicFolder = folder;
        if ((made || FirstRun) && !Scanning) FileSearchItemClick();
    };
    if (!music || (!FirstRun && Anzahl > 0)) {
        hooks.finished(false);
        return;
    }
    DemoLibraryOffer->begin(*music, std::move(hooks));
}

void TMPlayForm::FileSearchItemClick() {
    // Events run during the scan; a second scan does not start inside it.
    if (Scanning) return;
    Scanning = true;
    StopScan = CloseAfterScan = false;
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

    // 3., 5. The walk over the drives writes the new lists beside the old
    // ones, which the decks, the play log and the preview go on using. The
    // chosen folder becomes the music folder only with the new lists, so
    // that settings written meanwhile (a session ending under the question
    // below) keep the folder of the lists in place.
    const std::string oldCaption = AuswahlGroupBox.caption();
    LibraryScan scan({DataFolder, root, Suchmethode}, *svc_.drives);
    std::int64_t pumped = ScanClock();
    ScanProgress progress;
    progress.folder = [&](const std::string& folder, std::uint64_t titles) {
        AuswahlGroupBox.setCaption(displayTextOfName(folder));
        StatusBar1.setPanelText(0, std::to_string(titles) + " Titel gefunden");
        repaint();
    };
    progress.keepGoing = [&] {
        if (ScanClock() - pumped >= kScanPumpMs) {
            svc_.loop->processPending();
            pumped = ScanClock();
        }
        return !StopScan;
    };
    ScanWalking = true;
    ScanResult result = scan.walk(progress);
    ScanWalking = false;
    AuswahlGroupBox.setCaption(oldCaption);

    // A scan that found nothing (a wrong folder, a drive not mounted) does
    // not wipe a library and its marks without asking.
    bool replace = result.ok && !result.cancelled;
    if (replace && result.titles == 0 && scan.oldTitles() > 0)
        replace = svc_.dialogs->messageBox("Keine Titel gefunden. Die bisherigen Titellisten ersetzen?", caption(),
                                           MsgButtons::YesNo, MsgIcon::Question, mrNo) == mrYes;
    // An old list whose folder is gone (not merely unreadable) goes only
    // when the operator agrees; otherwise it stays as it was.
    bool dropGone = true;
    if (replace && result.titles > 0) {
        const std::vector<std::string> gone = scan.goneLists();
        if (!gone.empty()) {
            std::string question = "Ordner nicht mehr gefunden: ";
            question += joinedListNames(gone);
            question += ". Ihre Titellisten löschen?";
            dropGone = svc_.dialogs->messageBox(question, caption(), MsgButtons::YesNo, MsgIcon::Question, mrNo) ==
                       mrYes;
        }
    }
    // 6. The new lists take the old ones' places (no events run from here
    // on until the playlist names the titles in them).
    if (replace) {
        const QueuedPaths queued = queuedPaths();
        result = scan.commit(dropGone);
        MusicFolder = root;
        LoadPageList();
        findQueuedTitlesAgain(queued);
    } else {
        scan.discard();
    }
    // "Anzahl" is the new count only when the new lists are in place.
    if (replace && result.ok)
        Anzahl = static_cast<int>(std::min<std::uint64_t>(result.titles + result.keptTitles, 0x7FFFFFFF));
    std::string status = std::to_string(Anzahl) + " Titel gefunden";
    if (replace && !result.keptLists.empty()) {
        status += "; nicht lesbar, Liste unverändert: ";
        status += joinedListNames(result.keptLists);
    }
    StatusBar1.setPanelText(0, status);
    Scanning = false;

    // 7. The pages again (read above when they changed), and the current one shown.
    if (!replace) LoadPageList();
    ShowPage();
    if (replace) {
        ColourPlaylist();
        PrepareNext();
        // 8. The preview reads the list files again.
        protocol::postTo(*svc_.messages, protocol::caption::Preview, protocol::preview_cmd::ReloadLists);
        analyseAfterScan();
    }

    if (CloseAfterScan) {
        close();
        return;
    }
    if (!result.ok) {
        svc_.dialogs->messageBox(result.error, caption(), MsgButtons::Ok, MsgIcon::Error);
    } else if (replace && result.skippedLongPath > 0) {
        svc_.dialogs->messageBox(
            std::to_string(result.skippedLongPath) + " Dateien übersprungen: Pfad zu lang (mehr als 255 Bytes)",
            caption(), MsgButtons::Ok, MsgIcon::Warning);
    }
}

TMPlayForm::QueuedPaths TMPlayForm::queuedPaths() const {
    QueuedPaths out;
    const auto pathOf = [this](const std::string& line) -> std::string {
        const std::optional<TitleAddress> at = isDownloadItem(line) ? std::nullopt : titleItemAddress(line);
        if (!at || at->page < 0 || static_cast<std::size_t>(at->page) >= PageTable.size()) return {};
        const std::optional<TitleRecord> r =
            readTitleRecord(DataFolder + "/" + PageTable[static_cast<std::size_t>(at->page)], at->record);
        return r ? r->Pfad : std::string();
    };
    for (const std::string& line : PlayListBox.items().strings()) out.lines.emplace_back(line, pathOf(line));
    out.current = CurrentPfad;
    return out;
}

void TMPlayForm::findQueuedTitlesAgain(const QueuedPaths& queued) {
    std::unordered_set<std::string> wanted;
    for (const auto& [line, path] : queued.lines)
        if (!path.empty()) wanted.insert(path);
    if (!queued.current.empty() && !isDownloadItem(CurrentItem)) wanted.insert(queued.current);
    const auto found = findTitlesByPath(DataFolder, PageTable, wanted);
    // A line keeps its text; only its address follows the title. A line
    // whose title is in no list goes; a line that named no readable title
    // before stays as it was (it goes when it reaches the top).
    const auto readdress = [&found](std::string& line, const std::string& path) {
        if (path.empty()) return true;
        const auto it = found.find(path);
        return it != found.end() && setTitleItemAddress(line, it->second);
    };
    std::vector<std::string> lines;
    lines.reserve(queued.lines.size());
    for (const auto& [line, path] : queued.lines) {
        std::string l = line;
        if (!readdress(l, path)) continue;
        // The prepared stream stays with its line.
        if (!Prepared.item.empty() && Prepared.item == line) Prepared.item = l;
        lines.push_back(std::move(l));
    }
    const int selected = PlayListBox.itemIndex();
    if (lines != PlayListBox.items().strings()) {
        PlayListBox.items().assign(lines);
        PlayListBox.setItemIndex(std::min(selected, PlayListBox.count() - 1));
    }
    // The title playing is logged into the record that holds it now.
    if (!queued.current.empty() && !isDownloadItem(CurrentItem) && !readdress(CurrentItem, queued.current))
        CurrentItem.clear();
}

}  // namespace qb::tonello
