// The play log of the main window: ten seconds after a title from the
// library started (or at once when it is stopped or the program closes), its
// record's Gespielt and a line in the day's play log; "Zurücksetzen" and
// "Wiederherstellen" of all start times.
//
// Gespielt is written by changing only its own eight bytes of the record, so
// that Tonello_Preview writing Intro or Outro of the same record at the same
// moment loses nothing. A log line or a Gespielt that cannot be written is
// not reported.
#include <string>
#include <vector>

#include "platform/core/event_loop.h"
#include "platform/core/text.h"
#include "tonello/library/list_file.h"
#include "tonello/library/play_log.h"
#include "tonello/library/played_times.h"
#include "tonello/library/title_item.h"
#include "tonello/library/title_paths.h"
#include "tonello/player/tmplay_form.h"

namespace qb::tonello {

void TMPlayForm::LogStartedTitle() {
    PostTimer.setEnabled(false);
    // 1. Titles from the library only; download titles are neither logged
    // nor marked.
    std::optional<TitleAddress> at = isDownloadItem(CurrentItem) ? std::nullopt : titleItemAddress(CurrentItem);
    const auto listOf = [this](const TitleAddress& a) {
        return DataFolder + "/" + PageTable[static_cast<std::size_t>(a.page)];
    };
    const auto onAPage = [this](const std::optional<TitleAddress>& a) {
        return a && a->page >= 0 && static_cast<std::size_t>(a->page) < PageTable.size();
    };
    std::optional<TitleRecord> record;
    if (onAPage(at)) record = readTitleRecord(listOf(*at), at->record);
    // The record must still hold the file that was loaded into the deck; when
    // the lists changed under the title, it is looked for by that file.
    if (record && record->Pfad != CurrentPfad) {
        record.reset();
        const auto found = findTitlesByPath(DataFolder, PageTable, {CurrentPfad});
        at = found.empty() ? std::nullopt : std::optional<TitleAddress>(found.begin()->second);
        if (onAPage(at)) record = readTitleRecord(listOf(*at), at->record);
    }
    if (record && record->Pfad == CurrentPfad) {
        writeTitleRecordField(listOf(*at), at->record, RecordField::Gespielt, StartTime, CurrentPfad);
        text::appendCrLfLine(PlayLogFile,
                             playLogLine(StartTime, ZufallCheckBox.checked(), record->Interpret, record->Titel));
        if (at->page == CurrentPage) refillTitleList();
    }
    // 2.
    AddRandomTitle();
    // 3. The next title was prepared when this one started; a line that
    // came first since is prepared now. From here on the next title may
    // start at once when the cross-fade time is longer than what is left.
    ColourPlaylist();
    PrepareNext();
    AdvancePending = false;
}

void TMPlayForm::refillTitleList() {
    const int top = DateiListBox.topIndex();
    const int selected = DateiListBox.itemIndex();
    ShowPage();
    DateiListBox.setTopIndex(top);
    DateiListBox.setItemIndex(selected);
}

void TMPlayForm::ResetItemClick() {
    if (RewritingTimes) return;
    RewritingTimes = true;
    ListBusy = true;
    for (int p = 0; p <= LastPage; ++p) {
        resetPlayedTimes(DataFolder + "/" + PageTable[static_cast<std::size_t>(p)]);
        svc_.loop->processPending();  // the window stays responsive
    }
    refillTitleList();
    ListBusy = false;
    RewritingTimes = false;
}

void TMPlayForm::UndoresetItemClick() {
    if (RewritingTimes) return;
    RewritingTimes = true;
    ListBusy = true;
    std::vector<PlayLogEntry> entries;
    if (readPlayLog(PlayLogFile, LogDate, entries) && !entries.empty()) {
        const PlayLogMoments moments(entries);
        for (int p = 0; p <= LastPage; ++p) {
            restorePlayedTimes(DataFolder + "/" + PageTable[static_cast<std::size_t>(p)], moments);
            svc_.loop->processPending();
        }
    }
    refillTitleList();
    ListBusy = false;
    RewritingTimes = false;
}

}  // namespace qb::tonello
