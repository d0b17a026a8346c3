// The playlist of the main window: adding from the title list, deleting,
// moving by buttons, by the jog wheel and by dragging with the mouse, the
// playlist files and the random title of "Zufall".
//
// Everything runs on the user-interface thread. ListBusy is set while the
// mouse is down on the playlist or a line is dragged, so that the monitor of
// the decks never starts a title from a list the operator is rearranging.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/controls/dialogs.h"
#include "platform/core/text.h"
#include "tonello/library/random_title.h"
#include "tonello/library/title_item.h"
#include "tonello/library/title_item_file.h"
#include "tonello/player/tmplay_form.h"

namespace qb::tonello {

namespace fs = std::filesystem;

void TMPlayForm::wirePlaylist() {
    PlaylistOpenDialog.filter = "Playlist(*.txt)|*.txt";
    PlayListSaveDialog.filter = "Playlist(*.txt)|*.txt";
    PlayListSaveDialog.defaultExt = "txt";
    PlayListSaveDialog.overwritePrompt = true;
    PlayListBox.setSorted(false);
    PlayListBox.setDragMode(DragMode::Automatic);

    AddItem.onClick = AddPuItem.onClick = AddSpeedButton.onClick = [this] { AddItemClick(); };
    DelItem.onClick = DelPuItem.onClick = DelSpeedButton.onClick = [this] { DelItemClick(); };
    MoveTopItem.onClick = PlayPuItem.onClick = TopSpeedButton.onClick = [this] { MoveTopItemClick(); };
    MoveUpItem.onClick = UpSpeedButton.onClick = [this] { MoveUpItemClick(); };
    MoveDownItem.onClick = DownSpeedButton.onClick = [this] { MoveDownItemClick(); };
    FileNewItem.onClick = [this] { FileNewItemClick(); };
    FileOpenItem.onClick = [this] { FileOpenItemClick(); };
    FileSaveItem.onClick = [this] { FileSaveItemClick(); };
    ZufallCheckBox.onClick = [this] { ZufallCheckBoxClick(); };

    PlayListBox.onDblClick = [this] { PlayListBoxDblClick(); };
    PlayListBox.onMouseDown = [this](MouseButton b, ShiftState s, int x, int y) { PlayListBoxMouseDown(b, s, x, y); };
    PlayListBox.onMouseUp = [this](MouseButton b, ShiftState s, int x, int y) { PlayListBoxMouseUp(b, s, x, y); };
    PlayListBox.onStartDrag = [this] { PlayListBoxStartDrag(); };
    PlayListBox.onDragOver = [this](Control* src, int x, int y, bool& accept) {
        PlayListBoxDragOver(src, x, y, accept);
    };
    PlayListBox.onDragDrop = [this](Control* src, int x, int y) { PlayListBoxDragDrop(src, x, y); };
    PlayListBox.onEndDrag = [this](Control* target, int x, int y) { PlayListBoxEndDrag(target, x, y); };

    PostTimer.onTimer = [this] { LogStartedTitle(); };
    ResetItem.onClick = [this] { ResetItemClick(); };
    UndoresetItem.onClick = [this] { UndoresetItemClick(); };
}

void TMPlayForm::AddItemClick() {
    const int i = DateiListBox.itemIndex();
    if (DateiListBox.count() == 0 || i < 0) return;
    const std::string& item = DateiListBox.items()[i];
    if (AuswahlGroupBox.caption() == "Download") {
        // Download titles are never compared: the same file may come twice.
        PlayListBox.items().add(item);
    } else {
        // The playlist keeps columns 1..130. With its time prefix, a title
        // whose last start changed meanwhile counts as another line.
        std::string line(titleItemWithoutPath(item));
        if (PlayListBox.items().indexOf(line) < 0) {
            PlayListBox.setItemIndex(PlayListBox.items().add(std::move(line)));
            CrossBottomArmed = true;
        }
    }
    ColourPlaylist();
    PrepareNext();
}

void TMPlayForm::DelItemClick() {
    const int i = PlayListBox.itemIndex();
    if (i >= 0) PlayListBox.items().remove(i);
    ColourPlaylist();
    if (i >= 0) PrepareNext();
}

void TMPlayForm::MoveTopItemClick() {
    const int i = PlayListBox.itemIndex();
    if (i > 0) {
        PlayListBox.items().move(i, 0);
        PlayListBox.setItemIndex(0);
    }
    PrepareNext();
}

void TMPlayForm::PlayListBoxDblClick() {
    const int i = PlayListBox.itemIndex();
    if (i > 0) {
        PlayListBox.items().move(i, 0);
        PlayListBox.setItemIndex(i);  // the selection index stays where it was
    }
    PrepareNext();
}

void TMPlayForm::MoveUpItemClick() {
    const int i = PlayListBox.itemIndex();
    if (i > 0) {
        PlayListBox.items().move(i, i - 1);
        PlayListBox.setItemIndex(i - 1);
    }
    PrepareNext();
}

void TMPlayForm::MoveDownItemClick() {
    const int i = PlayListBox.itemIndex();
    if (i >= 0 && i < PlayListBox.count() - 1) {
        PlayListBox.items().move(i, i + 1);
        PlayListBox.setItemIndex(i + 1);
    }
    PrepareNext();
}

void TMPlayForm::MovePlaylistItem(int n) {
    if (PlayListBox.count() == 0) return;
    ListBusy = true;
    if (PlayListBox.itemIndex() < 0) PlayListBox.setItemIndex(PlayListBox.count() - 1);
    const int i = PlayListBox.itemIndex();
    const int to = static_cast<int>(std::clamp<long long>(static_cast<long long>(i) + n, 0, PlayListBox.count() - 1));
    PlayListBox.items().move(i, to);
    PlayListBox.setItemIndex(to);
    PrepareNext();
    ListBusy = false;
}

void TMPlayForm::PlayListBoxMouseDown(MouseButton button, ShiftState, int x, int y) {
    // The right button selects the line under the mouse before the popup
    // menu opens, so that its items act on that line.
    if (button == MouseButton::Right) {
        const int i = PlayListBox.itemAtPos(x, y);
        if (i >= 0) PlayListBox.setItemIndex(i);
    }
    ListBusy = true;
}

void TMPlayForm::PlayListBoxMouseUp(MouseButton, ShiftState, int, int) { ListBusy = false; }

void TMPlayForm::PlayListBoxStartDrag() {
    DragSource = PlayListBox.itemIndex();
    ListBusy = true;
}

void TMPlayForm::PlayListBoxDragOver(Control* source, int x, int y, bool& accept) {
    accept = source == &PlayListBox;
    if (!accept) return;
    // The selection follows the line under the mouse; below the last line
    // it stays on the line it was on.
    const int i = PlayListBox.itemAtPos(x, y);
    if (i >= 0) PlayListBox.setItemIndex(i);
}

void TMPlayForm::PlayListBoxDragDrop(Control* source, int, int) {
    const int s = DragSource;
    const int t = PlayListBox.itemIndex();
    if (source != &PlayListBox || t < 0 || s < 0 || s >= PlayListBox.count()) return;
    // The moved line ends at the target index, selected.
    PlayListBox.items().move(s, t);
    PlayListBox.setItemIndex(t);
    PrepareNext();
}

void TMPlayForm::PlayListBoxEndDrag(Control*, int, int) {
    DragSource = -1;
    ListBusy = false;
}

void TMPlayForm::FileNewItemClick() {
    PlayListBox.items().clear();
    ColourPlaylist();
}

void TMPlayForm::FileOpenItemClick() {
    if (!PlaylistOpenDialog.execute(*svc_.dialogs)) return;
    std::vector<std::string> lines;
    // Any line is taken; a line that is no title item goes when it reaches
    // the top, as a title whose file has vanished does.
    if (readTitleItemFile(PlaylistOpenDialog.fileName, lines)) PlayListBox.items().assign(lines);
    ColourPlaylist();
    PrepareNext();
}

void TMPlayForm::FileSaveItemClick() {
    if (!PlayListSaveDialog.execute(*svc_.dialogs)) return;
    const std::string& file = PlayListSaveDialog.fileName;
    // The title list is written beside every playlist under its own name: a
    // playlist of that name would be overwritten by it at once.
    if (text::upperLatin(fs::path(file).filename().string()) == text::upperLatin(kTitleListFileName)) {
        svc_.dialogs->messageBox("Der Name \"" + std::string(kTitleListFileName) +
                                     "\" ist der Titelliste vorbehalten. Bitte die Playlist unter einem "
                                     "anderen Namen speichern.",
                                 caption(), MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    const std::string titleList = (fs::path(file).parent_path() / std::string(kTitleListFileName)).string();
    const bool ok = writeTitleItemFile(file, PlayListBox.items().strings()) &&
                    writeTitleItemFile(titleList, DateiListBox.items().strings());
    if (!ok) svc_.dialogs->messageBox("Fehler beim Speichern", caption(), MsgButtons::Ok, MsgIcon::Error);
}

void TMPlayForm::AddRandomTitle() {
    if (!ZufallCheckBox.checked() || PlayListBox.count() != 0 || DateiListBox.count() <= 1) return;
    const ItemList& titles = DateiListBox.items();
    const int k = pickRandomTitle(
        titles.count(), [&titles](int i) { return std::string_view(titles[i]); }, Random);
    // A download title keeps its whole path; cut to 130 columns it would
    // name no file.
    const std::string& item = titles[k];
    PlayListBox.items().add(isDownloadItem(item) ? item : std::string(titleItemWithoutPath(item)));
    ColourPlaylist();
    PrepareNext();
}

}  // namespace qb::tonello
