/*
 * Loads a lyrics file into the list, keeps its line times and source, and on each timer step
 * advances the display's current line and sweeps the word wipe of the selected line. zeichnetext
 * resets every timing field before reading, so a missing file leaves an empty list under the
 * default title. lyricsStep moves LyricIndex on once t passes NextLyricTime, then wipeStep times
 * the wipe from the line's own time up to the next later one. Saving writes the list back beside
 * the loaded file as ".lrc".
 */
#include "singalo/tedit_form.h"

#include <algorithm>
#include <limits>

#include "platform/controls/dialogs.h"
#include "platform/core/regular_file.h"
#include "platform/core/text.h"
#include "singalo/ttext_form.h"

namespace qb::singalo {

namespace {
// Once NextLyricTime holds this value, the comparison in lyricsStep that moves the index on is
// only true for a t above the 32-bit maximum.
constexpr std::int32_t kNever = std::numeric_limits<std::int32_t>::max();

std::string fileName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/a/b.mp3" gives "/a/b.lrc"; "/a.x/song" has its last dot before the last slash, so it gives
// "/a.x/song.lrc".
std::string withLrcExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".lrc";
    return path.substr(0, dot) + ".lrc";
}
}  // namespace

TEditForm::TEditForm(Services& services, MediaPlayer& player)
    : Form("EditForm", "Text"), svc_(services), player_(player) {
    setFormStyle(FormStyle::StayOnTop);
    setBorderIcons(BorderIcons{true, false, false});
    setClientSize(384, 262);
    setLeft(10);
    setTop(10);
    setVisible(false);
    ListBox.setBounds(0, 0, 384, 226);
    ListBox.setHint("Text");
    RecCheckBox.setBounds(8, 236, 120, 20);
    RecCheckBox.setHint("Zeitstempel aufnehmen");
    SaveBitBtn.setBounds(296, 232, 80, 26);
    SaveBitBtn.setHint("Text als Lrc-Datei speichern");
    SaveBitBtn.setEnabled(false);
    ListBox.onClick = [this] { ListBoxClick(); };
    RecCheckBox.onClick = [this] { RecCheckBoxClick(); };
    SaveBitBtn.onClick = [this] { SaveBitBtnClick(); };
}

void TEditForm::setTitle(const std::string& title) {
    setCaption(title);
    if (display_) display_->setTitle(title);
}

void TEditForm::zeichnetext(const std::string& dname) {
    setTitle("Title");
    LyricFile = "Xxx.lrc";
    LyricTimes.fill(0);
    LyricCount = 0;
    LastTimed = -1;
    Loaded = false;
    TitleTag = "Title";
    Source = {};
    ListBox.items().clear();
    std::string bytes;
    if (!dname.empty() && isRegularFile(dname)) {
        setTitle(fileName(dname));
        TitleTag = fileName(dname);
        LyricFile = dname;
        // Loaded is set before the read, so a file that exists but cannot be read still counts as
        // loaded for saving.
        Loaded = true;
        if (readRegularFile(dname, bytes)) {
            LyricsText lyrics = readLyrics(bytes);
            if (lyrics.titleTag) {
                TitleTag = *lyrics.titleTag;
                // TitleTag keeps the space of "[ti: Song]" for saving; only the caption drops
                // leading blanks, so " Song" shows as "Song".
                const std::size_t lead = TitleTag.find_first_not_of(' ');
                setTitle(lead == std::string::npos ? std::string() : TitleTag.substr(lead));
            }
            // At most the table's 1000 times are copied; later tags are dropped.
            for (std::size_t i = 0; i < lyrics.times.size() && i < LyricTimes.size(); ++i)
                LyricTimes[i] = lyrics.times[i];
            LyricCount = lyrics.timedCount;
            LastTimed = lyrics.lastTimed;
            ListBox.items().assign(lyrics.lines);
            Source = std::move(lyrics.source);
        }
        ListBox.setItemIndex(0);
        if (display_) display_->starttext();
    }
    show();
    setFocus();
}

void TEditForm::lyricsStep(std::int64_t t) {
    if (LyricCount <= 0 || Recording) return;
    if (t > NextLyricTime) {
        // The index may run one past the table: then its last line is current.
        if (LyricIndex < kMaxTimedLines) ++LyricIndex;
        // After the last timed line nothing more is awaited: it stays current.
        NextLyricTime = LyricIndex > LastTimed || LyricIndex >= kMaxTimedLines
                            ? kNever
                            : LyricTimes[static_cast<std::size_t>(LyricIndex)];
        if (display_) display_->setauswahl(LyricIndex - 1);
    }
    wipeStep(t);
}

void TEditForm::wipeStep(std::int64_t t) {
    const int i = ListBox.itemIndex();
    // Item 0 never gets a wipe, nor does an index outside the list.
    if (!display_ || i <= 0 || i >= ListBox.count()) return;
    ShownLine line = shownLine(ListBox.items()[i]);
    if (line.words.empty()) return;
    // Word tags are moved by the source's offset and held at 0 or later.
    for (WordTag& w : line.words) w.ms = std::max<std::int64_t>(w.ms - Source.offset, 0);
    const std::int64_t start = i < kMaxTimedLines ? LyricTimes[static_cast<std::size_t>(i)] : 0;
    std::int64_t end = kNever;
    // The end is the first later time strictly above start: times 5000, 5000, 8000 at i = 1 give
    // end 8000.
    for (int j = i + 1; j <= LastTimed && j < kMaxTimedLines; ++j)
        if (LyricTimes[static_cast<std::size_t>(j)] > start) {
            end = LyricTimes[static_cast<std::size_t>(j)];
            break;
        }
    display_->setWipe(wipeFront(line, start, end, t));
}

void TEditForm::resetTiming() {
    LyricCount = 0;
    LyricIndex = 0;
    NextLyricTime = 0;
}

void TEditForm::nextLine() {
    if (display_) display_->setauswahl();
}

void TEditForm::hideUnlessRecording() {
    if (!Recording) hide();
}

void TEditForm::ListBoxClick() {
    if (display_ && ListBox.itemIndex() >= 0) display_->setauswahl(ListBox.itemIndex());
}

void TEditForm::RecCheckBoxClick() {
    Recording = RecCheckBox.checked();
    // Unchecking does not disable saving again.
    if (Recording) SaveBitBtn.setEnabled(true);
}

void TEditForm::SaveBitBtnClick() {
    // Only a file that was loaded and is still there is saved.
    if (!Loaded || !isRegularFile(LyricFile)) return;
    const std::string target = withLrcExtension(LyricFile);
    // A failed write is reported in a box titled with the form's caption.
    if (!text::replaceCrLfLines(target, lrcFileLines(TitleTag, ListBox.items().strings(), Source)))
        svc_.dialogs->messageBox("Fehler beim Speichern", caption(), MsgButtons::Ok);
}

}  // namespace qb::singalo
