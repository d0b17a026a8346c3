// The title selection of the main window: the page list, the pages shown in
// the title list, page change, letter buttons, search, charts, the name swap,
// the status-bar path and the hand-over to the preview. The pages are built
// by tonello/library/title_page.h; the list box gets each page in one go,
// filled while hidden.
#include <algorithm>
#include <cassert>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls/busy_cursor.h"
#include "platform/core/event_loop.h"
#include "platform/core/text.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/senders.h"
#include "tonello/library/list_file.h"
#include "tonello/library/list_file_names.h"
#include "tonello/library/title_item.h"
#include "tonello/library/title_page.h"
#include "tonello/library/title_search.h"
#include "tonello/player/tmplay_form.h"
#include "tonello/analysis/background_analyser.h"

namespace qb::tonello {

void TMPlayForm::wireSelection() {
    MusikSaveDialog.filter = "Musik(*.mp3)|*.mp3|Alle Dateien(*.*)|*.*";
    MusikSaveDialog.defaultExt = "mp3";
    MusikSaveDialog.overwritePrompt = true;
    GenreListBox.setSorted(false);  // filled in page order: entry k is page k

    VorSeiteItem.onClick = [this] { VorSeiteItemClick(); };
    NachSeiteItem.onClick = [this] { NachSeiteItemClick(); };
    GenreButton.onClick = [this] { GenreButtonClick(); };
    GenreListBox.onDblClick = [this] { GenreListBoxDblClick(); };
    ChartsCheckBox.onClick = [this] { ChartsCheckBoxClick(); };
    TitIntCheckBox.onClick = [this] { TitIntCheckBoxClick(); };
    for (std::size_t i = 0; i < LetterButtons.size(); ++i) {
        const char letter = i == 0 ? ' ' : static_cast<char>('A' + i - 1);
        LetterButtons[i]->onClick = [this, letter] { Button0Click(letter); };
    }
    SuchButton.onClick = [this] { SuchButtonClick(); };
    SuchEdit.onKeyPress = [this](char32_t& key) { SuchEditKeyPress(key); };
    DateiListBox.onClick = [this] { DateiListBoxClick(); };
    DateiListBox.onMouseDown = [this](MouseButton b, ShiftState s, int x, int y) { DateiListBoxMouseDown(b, s, x, y); };
    // A double click adds the title to the playlist, as "Add" does.
    DateiListBox.onDblClick = [this] { AddItem.click(); };
    for (MenuItem* m : {&VorhoerItem, &VorhoerPuItem}) m->onClick = [this] { VorhoerItemClick(); };
    VorhoerSpeedButton.onClick = [this] { VorhoerItemClick(); };
    VorhoerwItem.onClick = [this] { VorhoerwItemClick(); };
    VorhoerwSpeedButton.onClick = [this] { VorhoerwItemClick(); };
    VorhoerPlayPuItem.onClick = [this] { VorhoerPlayPuItemClick(); };
    for (MenuItem* m : {&FileSaveAsItem, &SaveAsPuItem}) m->onClick = [this] { FileSaveAsItemClick(); };
}

void TMPlayForm::LoadPageList() {
    const std::vector<std::string> files = enumerateListFiles(DataFolder);
    PageTable.assign(files.begin(), files.end());
    LastPage = static_cast<int>(std::min<std::size_t>(files.size(), kMaxListFiles)) - 1;
    // In page order, so that entry k stays page k whatever the short names'
    // own order is ("Rock-Pop" sorts before "Rock" as a file name).
    std::vector<std::string> names;
    names.reserve(PageTable.size() + 3);
    for (const std::string& file : PageTable) names.push_back(pageListName(file));
    names.insert(names.end(), {"Download", "Titelliste", "Interpretenliste"});
    GenreListBox.setSorted(false);
    GenreListBox.items().assign(names);
}

std::string TMPlayForm::PlayedTimeText(double played) const { return qb::PlayedTimeText(played, svc_.loop->now()); }

void TMPlayForm::ShowPage() {
    // The overview pages let pending events run while they read the lists; a
    // page change among them shows its own page, and this fill, overtaken,
    // stops without touching the list or its caption.
    const int fill = ++PageFills;
    std::vector<std::string> items;
    std::string caption;
    bool sorted = true;
    if (CurrentPage >= 0 && CurrentPage <= LastPage) {
        std::vector<TitleRecord> records;
        if (!readAllTitleRecords(DataFolder + "/" + PageTable[static_cast<std::size_t>(CurrentPage)], records)) {
            NichtgefundenLabel.hide();
            GenreListBox.hide();
            return;  // the list keeps what it shows
        }
        items = genrePageItems(records, CurrentPage, SwapNames, ChartsCheckBox.checked(), svc_.loop->now());
        caption = "Titelauswahl " + pageCaptionName(GenreListBox.items()[CurrentPage]);
        sorted = false;  // the prefixes went in place
    } else if (CurrentPage == LastPage + 1) {
        // Walking the download folders may take a while: the hourglass.
        const BusyCursor busy;
        caption = "Download";
        appendDownloadItems(DownloadFolder1, items);
        appendDownloadItems(DownloadFolder2, items);
        sortTitleItems(items);
    } else {
        const bool titles = CurrentPage == LastPage + 2;
        caption = titles ? "Titelliste" : "Interpretenliste";
        for (int p = 0; p <= LastPage; ++p) {
            std::vector<TitleRecord> records;
            if (readAllTitleRecords(DataFolder + "/" + PageTable[static_cast<std::size_t>(p)], records))
                appendOverviewItems(records, p, titles, items);
            svc_.loop->processPending();
            if (PageFills != fill) return;
        }
        sortTitleItems(items);
    }
    assert(PageFills == fill);
    // One fill while hidden: the list shows the page once.
    const int selected = std::max(DateiListBox.itemIndex(), 0);
    DateiListBox.hide();
    DateiListBox.setSorted(false);
    DateiListBox.items().assign(items);
    AuswahlGroupBox.setCaption(caption);
    // Items are in their sorted order already; the flag only decides where
    // later additions go.
    if (sorted) DateiListBox.setSorted(true);
    DateiListBox.setTopIndex(0);
    DateiListBox.setItemIndex(selected < DateiListBox.count() ? selected : 0);
    DateiListBox.show();
    NichtgefundenLabel.hide();
    GenreListBox.hide();
}

void TMPlayForm::ScanDownloadFolder(const std::string& folder) {
    std::vector<std::string> items;
    appendDownloadItems(folder, items);
    for (std::string& item : items) DateiListBox.items().add(std::move(item));
}

void TMPlayForm::NachSeiteItemClick() {
    CurrentPage = CurrentPage > LastPage ? 0 : CurrentPage + 1;
    ShowPage();
}

void TMPlayForm::VorSeiteItemClick() {
    CurrentPage = CurrentPage <= 0 ? LastPage + 1 : CurrentPage - 1;
    ShowPage();
}

void TMPlayForm::GenreButtonClick() { GenreListBox.setVisible(!GenreListBox.visible()); }

void TMPlayForm::GenreListBoxDblClick() {
    const int k = GenreListBox.itemIndex();
    if (k < 0) return;
    CurrentPage = k;
    ShowPage();
}

void TMPlayForm::ChartsCheckBoxClick() { ShowPage(); }

void TMPlayForm::TitIntCheckBoxClick() {
    SwapNames = TitIntCheckBox.checked();
    ShowPage();
}

void TMPlayForm::Button0Click(char letter) {
    ItemList& items = DateiListBox.items();
    if (items.empty()) return;
    DateiListBox.setItemIndex(-1);
    const int index = letterIndex(items.count(), letter, [&items](int k) { return itemFirstChar(items[k]); });
    DateiListBox.setTopIndex(index);
    DateiListBox.setItemIndex(index);
    DateiListBox.setFocus();
}

void TMPlayForm::SuchEditKeyPress(char32_t& key) {
    if (key != U'\r' && key != U'\n') return;
    key = 0;
    SuchButtonClick();
}

void TMPlayForm::SuchButtonClick() {
    const std::optional<SearchWords> words = parseSearchText(SuchEdit.text());
    if (!words) return;
    GenreListBox.hide();
    if (ChartsCheckBox.checked()) ChartsCheckBox.setChecked(false);  // refills unfiltered
    const int startPage = CurrentPage;
    const int startTop = DateiListBox.topIndex();
    auto nextGenrePage = [this](int page) { return page < LastPage ? page + 1 : 0; };

    // The page on show, after the selection (the last find).
    int i = DateiListBox.itemIndex();
    int page = CurrentPage;
    int found = -1;
    const bool onShownPage = i < DateiListBox.count() - 1;
    if (onShownPage) {
        const std::vector<std::string> shown = DateiListBox.items().strings();
        found = findMatch(*words, shown, i + 1);
    }
    // Then every genre page once, the first again, without showing the pages
    // it passes: a page is shown only when it holds a match.
    if (found < 0 && LastPage >= 0) {
        page = nextGenrePage(page);
        for (int toGo = onShownPage ? LastPage - 1 : LastPage; toGo >= -1; --toGo, page = nextGenrePage(page)) {
            std::vector<TitleRecord> records;
            if (!readAllTitleRecords(DataFolder + "/" + PageTable[static_cast<std::size_t>(page)], records)) continue;
            if (!genrePageMatches(*words, records, page, SwapNames, svc_.loop->now())) continue;
            CurrentPage = page;
            ShowPage();
            found = findMatch(*words, DateiListBox.items().strings(), 0);
            if (found >= 0) break;
        }
    }
    if (found >= 0) {
        DateiListBox.setTopIndex(found);
        DateiListBox.setItemIndex(found);
        return;
    }
    CurrentPage = startPage;
    ShowPage();
    DateiListBox.setTopIndex(startTop);
    NichtgefundenLabel.show();
}

void TMPlayForm::DateiListBoxClick() {
    const int i = DateiListBox.itemIndex();
    if (i < 0) return;
    const std::string path(titleItemPath(DateiListBox.items()[i]));
    // Tempo and loudness before the path: a long path is cut at the panel's
    // end, the values are not.
    std::string text = analysisText(Analyser ? Analyser->store().findCurrent(path) : std::nullopt);
    if (!text.empty()) text += "   ";
    text += path;
    StatusBar1.setPanelText(0, std::move(text));
}

void TMPlayForm::DateiListBoxMouseDown(MouseButton button, ShiftState, int x, int y) {
    if (button != MouseButton::Right) return;
    const int i = DateiListBox.itemAtPos(x, y);
    if (i >= 0) DateiListBox.setItemIndex(i);
}

void TMPlayForm::VorhoerItemClick() {
    const int i = DateiListBox.itemIndex();
    if (i < 0) return;
    DateiListBox.setItemIndex(i);
    SendToPreview(DateiListBox.items()[i]);
}

void TMPlayForm::VorhoerwItemClick() {
    const int i = DateiListBox.itemIndex();
    if (i < 0) return;
    // On the last item there is no next title: it stays selected and is
    // pre-listened again.
    const int next = std::min(i + 1, DateiListBox.count() - 1);
    DateiListBox.setItemIndex(next);
    SendToPreview(DateiListBox.items()[next]);
}

void TMPlayForm::VorhoerPlayPuItemClick() {
    const int i = PlayListBox.itemIndex();
    if (i < 0) return;
    SendToPreview(PlayListBox.items()[i]);
}

void TMPlayForm::SendToPreview(const std::string& item) {
    if (!svc_.messages->findWindow(protocol::caption::Preview)) return;
    if (isDownloadItem(item)) {
        DlStart = 0;
        if (!protocol::previewPath(*svc_.messages, Handle, titleItemPath(item))) return;
    } else {
        const std::optional<TitleAddress> a = titleItemAddress(item);
        if (!a || !protocol::previewTitle(*svc_.messages, protocol::TitleAddress{a->page, static_cast<int>(a->record)}))
            return;
    }
    PreviewActive = true;
}

}  // namespace qb::tonello
