/*
 * Shows lyric lines on the projector in a navy window: a bold title band and a second band of the
 * same height sit above a centred, read-only text area. setauswahl takes the chosen line of the
 * edit form's list and builds up to six rows around it, with the current line yellow and framed by
 * arrows. It can stamp that line with the player position, sends a whole-number line over the bus
 * and shrinks rows that are too wide. setWipe then places a word wipe on the current row, shifted
 * past the arrows. The title font follows the text size and is refitted whenever the size, title
 * or window width changes.
 */
#include "singalo/ttext_form.h"

#include <vector>

#include "platform/core/regular_file.h"
#include "platform/core/text.h"
#include "shared/protocol/senders.h"
#include "singalo/core/lyrics_file.h"
#include "singalo/tedit_form.h"

namespace qb::singalo {

namespace {
constexpr int kBandHeight = 97;
constexpr int kSideMargin = 8;  // kept free at each edge of the screen
// The arrows around the current line; its text starts after "->   ".
constexpr int kArrowChars = 5;
}  // namespace

// setSchriftgr comes last, after the panels exist, so fitTitle already works on the final layout.
TTextForm::TTextForm(int width, int height, int fontSize) : ProjectorForm("TextForm", "Text", width, height) {
    setColor(clNavy);
    TopPanel.setAlign(Align::Top);
    TopPanel.setHeight(kBandHeight);
    TopPanel.setBevelOuter(Bevel::None);
    TopPanel.setColor(clNavy);
    TrennPanel.setAlign(Align::Top);
    TrennPanel.setHeight(kBandHeight);
    TrennPanel.setBevelOuter(Bevel::None);
    TrennPanel.setColor(clNavy);
    Text.setAlign(Align::Client);
    Text.setReadOnly(true);
    Text.setWordWrap(false);
    Text.setAlignment(Alignment::Center);
    Text.setColor(clNavy);
    setSchriftgr(fontSize);
}

// The text is set plain white, and the title band gets the same size in bold. fitTitle must
// follow, since bold text is wider.
void TTextForm::setSchriftgr(int size) {
    Font f = font();
    f.size = size;
    f.bold = f.italic = f.underline = false;
    f.color = clWhite;
    setFont(f);
    Text.setFont(f);
    f.bold = true;
    TopPanel.setFont(f);
    fitTitle();
}

// A name counts as a file either as given or inside the dialog folder. A slash is added when
// missing: "Lieder" and "a.mp3" are checked as "Lieder/a.mp3".
bool TTextForm::namesFile(const std::string& t) const {
    if (isRegularFile(t)) return true;
    if (!links_.dialogFolder) return false;
    std::string folder = links_.dialogFolder();
    if (folder.empty()) return false;
    if (folder.back() != '/') folder += '/';
    return isRegularFile(folder + t);
}

// The usable width is the window width less 8 pixels at each side: 1008 at 1024.
int TTextForm::fittingSize(const std::string& line) const {
    return singalo::fittingSize(Text.font(), line, width() - 2 * kSideMargin, links_.textWidth);
}

void TTextForm::setTitle(const std::string& title) {
    TopPanel.setCaption(title);
    fitTitle();
}

void TTextForm::setgroesse(int w, int h) {
    ProjectorForm::setgroesse(w, h);
    fitTitle();
}

// Starts from the text font's size, so the title never starts larger than the lyrics, and then
// takes whatever size fittingSize returns for the width.
void TTextForm::fitTitle() {
    Font f = TopPanel.font();
    f.size = Text.font().size;
    f.size = singalo::fittingSize(f, TopPanel.caption(), width() - 2 * kSideMargin, links_.textWidth);
    TopPanel.setFont(f);
}

void TTextForm::setauswahl(int zenr) {
    if (!links_.edit) return;
    ::qb::ListBox& list = links_.edit->ListBox;
    // Stamping: the line that becomes current starts 100 ms before now.
    if (links_.edit->Recording && links_.player && links_.player->mode() == MediaMode::Playing && zenr >= 0 &&
        zenr < list.count()) {
        const std::int64_t p = links_.player->positionMs();
        // The stamp is 100 ms before the position: 5230 gives 5130. Positions of 1 to 100 are used
        // as they are, and 0 stamps nothing.
        if (p > 0) list.items().setString(zenr, stampedLine(list.items()[zenr], p > 100 ? p - 100 : p));
    }

    std::vector<std::string> lines;
    std::vector<Color> colors;
    std::vector<int> sizes;
    wipeRow_ = -1;
    // One row before the chosen line and four after it. Index 0 and indices past the list give
    // empty rows.
    for (int k = -1; k <= 4; ++k) {
        const int i = zenr + k;
        ShownLine shown = i > 0 && i < list.count() ? shownLine(list.items()[i]) : ShownLine{};
        std::string t = std::move(shown.text);
        if (k == 0) {
            if (const auto n = wholeNumber(t); n && links_.bus) protocol::sendScintaraNumber(*links_.bus, *n);
            if (!shown.words.empty() && !t.empty()) {
                // The row index counts only the rows already kept, so it is smaller when earlier
                // rows were dropped.
                wipeRow_ = static_cast<int>(lines.size());
                wipeChars_ = static_cast<int>(text::charCount(t));
            }
            if (t.empty()) {
                t = "->               <-";
            } else {
                std::string arrowed = "->   ";
                arrowed.append(t).append("   <-");
                t = std::move(arrowed);
            }
        }
        // Only neighbouring rows that name a file are dropped; the current row always stays, so
        // fewer than six rows can be shown.
        if (k != 0 && namesFile(t)) continue;
        lines.push_back(t);
        colors.push_back(k == 0 ? clYellow : clWhite);
        const int s = fittingSize(t);
        // 0 marks a row that keeps the text font's size.
        sizes.push_back(s == Text.font().size ? 0 : s);
    }
    Text.setLines(lines);
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) Text.setLineColor(i, colors[static_cast<std::size_t>(i)]);
    Text.setLineFontSizes(sizes);
    // A line sung word by word starts with all its words still to come.
    setWipe(WipeFront{0, 0, 0});
    // Setting the list index last lets the no-argument setauswahl step on from this line.
    list.setItemIndex(zenr);
}

void TTextForm::setWipe(const WipeFront& front) {
    // With no word-timed current line, any earlier wipe is cleared.
    if (wipeRow_ < 0) {
        Text.setWipe({});
        return;
    }
    TextWipe w;
    w.line = wipeRow_;
    // Offsets are shifted by the 5 characters of "->   ": front.from 3 becomes 8. end stops before
    // the closing "   <-".
    w.from = kArrowChars + static_cast<int>(front.from);
    w.to = kArrowChars + static_cast<int>(front.to);
    w.fraction = front.fraction;
    w.end = kArrowChars + wipeChars_;
    w.color = clWhite;
    Text.setWipe(w);
}

// Steps to the next line; on the last line nothing changes.
void TTextForm::setauswahl() {
    if (!links_.edit) return;
    const int next = links_.edit->ListBox.itemIndex() + 1;
    if (next >= links_.edit->ListBox.count()) return;  // the last line stays
    setauswahl(next);
}

void TTextForm::starttext() {
    setauswahl(0);
    show();
    repaint();
}

}  // namespace qb::singalo
