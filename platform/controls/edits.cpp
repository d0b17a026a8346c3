/*
 * Implements the single-line edit, the masked edit, the memo and the rich edit models. Selection
 * positions and lengths count characters, and helpers turn them into byte offsets before slicing.
 * Setters called from code report the change and run onChange. userEdited is the path the view
 * takes for typing: it does nothing while read-only or disabled, and Edit cuts the typed text to
 * its maximum length. A memo keeps its text as lines plus a parallel vector of line colours, and
 * afterLinesChanged keeps both the same length.
 */
#include "platform/controls/edits.h"

#include <algorithm>

#include "platform/core/text.h"

namespace qb {

namespace {

// Counts characters through text::charCount, the unit of every selection value.
int chars(std::string_view s) { return static_cast<int>(text::charCount(s)); }

// Turns a character index into a byte offset, the byte length of the first charIndex characters;
// negative indexes count as 0.
std::size_t byteAt(std::string_view s, int charIndex) {
    return text::leftChars(s, static_cast<std::size_t>(std::max(0, charIndex))).size();
}

std::string cutChars(std::string_view s, int maxChars) {
    // A limit of 0 or less means no limit, so the text is kept whole.
    if (maxChars <= 0) return std::string(s);
    return std::string(text::leftChars(s, static_cast<std::size_t>(maxChars)));
}

}  // namespace

// ---- Edit ----

Edit::Edit(Control* parent, std::string name) : Edit(parent, std::move(name), 0) {}

// The int argument only selects this constructor, which MaskEdit also uses. It leaves the parent's
// colour for the window colour.
Edit::Edit(Control* parent, std::string name, int) : Control(parent, std::move(name)) {
    setParentColor(false);
    setColor(clWindow);
    setBounds(0, 0, 121, 21);
}

// Text set from code resets the selection to an empty caret at 0 and runs onChange.
void Edit::setText(std::string t) {
    if (t == text_) return;
    text_ = std::move(t);
    selStart_ = 0;
    selLength_ = 0;
    changed(change::Text | change::State);
    if (onChange) onChange();
}

void Edit::setMaxLength(int n) {
    n = std::max(0, n);
    if (n == maxLength_) return;
    maxLength_ = n;
    changed(change::Options);
}

void Edit::setReadOnly(bool r) {
    if (r == readOnly_) return;
    readOnly_ = r;
    changed(change::Options);
}

void Edit::setSelStart(int s) {
    // Clamped to 0 through the character count; placing the caret collapses the selection.
    s = std::clamp(s, 0, chars(text_));
    if (s == selStart_ && selLength_ == 0) return;
    selStart_ = s;
    selLength_ = 0;
    changed(change::State);
}

void Edit::setSelLength(int n) {
    // The length is clamped so the selection never runs past the end: with 5 characters and start
    // 3, a request of 10 gives 2.
    n = std::clamp(n, 0, chars(text_) - selStart_);
    if (n == selLength_) return;
    selLength_ = n;
    changed(change::State);
}

void Edit::selectAll() {
    selStart_ = 0;
    selLength_ = chars(text_);
    changed(change::State);
}

std::string Edit::selText() const {
    const std::size_t a = byteAt(text_, selStart_), b = byteAt(text_, selStart_ + selLength_);
    return text_.substr(a, b - a);
}

void Edit::setSelText(const std::string& s) {
    // Replaces the selected characters with s and puts the caret right after it: "abcdef" with
    // start 2, length 2 and s "XY" gives "abXYef" with the caret at 4. setText runs onChange
    // first, while the caret is still at 0.
    const std::size_t a = byteAt(text_, selStart_), b = byteAt(text_, selStart_ + selLength_);
    std::string t = text_.substr(0, a) + s + text_.substr(b);
    const int caret = selStart_ + chars(s);
    setText(std::move(t));
    selStart_ = std::min(caret, chars(text_));
    selLength_ = 0;
    changed(change::State);
}

void Edit::userEdited(std::string t, int caret) {
    if (!enabledInTree() || readOnly_) return;
    // The typed text is cut to maxLength characters before it is stored. onChange runs only when
    // the text really differs, but the change is reported either way because the caret may have
    // moved.
    t = cutChars(t, maxLength_);
    const bool differs = t != text_;
    text_ = std::move(t);
    selStart_ = std::clamp(caret, 0, chars(text_));
    selLength_ = 0;
    changed(change::Text | change::State);
    if (differs && onChange) onChange();
}

// ---- MaskEdit ----

MaskEdit::MaskEdit(Control* parent, std::string name) : Edit(parent, std::move(name), 0) {}

void MaskEdit::setEditMask(std::string m) {
    if (m == editMask_) return;
    editMask_ = std::move(m);
    changed(change::Options);
}

bool MaskEdit::complete() const {
    // The mask part is what comes before the first unescaped ';'.
    std::vector<std::string_view> textChars = text::chars(text());
    // pos walks the text's characters in step with the mask: each literal or slot uses one text
    // character, and an escape pair uses one.
    std::size_t pos = 0;
    for (std::size_t i = 0; i < editMask_.size(); ++i) {
        char m = editMask_[i];
        if (m == ';') break;
        if (m == '\\') {
            ++i;
            ++pos;
            continue;
        }
        // Only 0, L, A and C must be filled; 9, l, a, c and # are optional slots that just
        // advance.
        const bool required = m == '0' || m == 'L' || m == 'A' || m == 'C';
        const bool slot = required || m == '9' || m == 'l' || m == 'a' || m == 'c' || m == '#';
        if (!slot) {
            ++pos;
            continue;
        }
        const std::string_view c = pos < textChars.size() ? textChars[pos] : std::string_view();
        ++pos;
        if (!required) continue;
        // An empty, blank or underscore position leaves a required slot unfilled, a multi-byte
        // character counts as a letter, and C accepts any filled character. Example: mask "00-00"
        // with text "12-3" fails at the last slot, which finds no character.
        if (c.empty() || c == " " || c == "_") return false;
        const unsigned char ch = static_cast<unsigned char>(c[0]);
        const bool digit = c.size() == 1 && ch >= '0' && ch <= '9';
        const bool letter = c.size() > 1 || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
        if (m == '0' && !digit) return false;
        if (m == 'L' && !letter) return false;
        if (m == 'A' && !digit && !letter) return false;
    }
    return true;
}

// ---- Memo ----

Memo::Memo(Control* parent, std::string name) : Memo(parent, std::move(name), 0) {}

Memo::Memo(Control* parent, std::string name, int) : Control(parent, std::move(name)) {
    setParentColor(false);
    setColor(clWindow);
    setBounds(0, 0, 185, 89);
}

// keepColors false throws away every line colour; otherwise the colours the callers kept in step
// survive. The selection is then clipped to the new text length, and onChange runs.
void Memo::afterLinesChanged(bool keepColors) {
    if (!keepColors) lineColors_.assign(lines_.size(), clNone);
    lineColors_.resize(lines_.size(), clNone);
    const int len = chars(text());
    selStart_ = std::min(selStart_, len);
    selLength_ = std::min(selLength_, len - selStart_);
    changed(change::Text | change::State);
    if (onChange) onChange();
}

void Memo::setLines(std::vector<std::string> lines) {
    // Equal lines return early, so setting the same text neither resets colours nor runs onChange.
    if (lines == lines_) return;
    lines_ = std::move(lines);
    afterLinesChanged(false);
}

void Memo::addLine(std::string line) {
    lines_.push_back(std::move(line));
    // The colour vector grows with the line vector before afterLinesChanged keeps it.
    lineColors_.push_back(clNone);
    afterLinesChanged(true);
}

void Memo::insertLine(int index, std::string line) {
    // Out-of-range indexes insert at the front or the end instead of failing.
    index = std::clamp(index, 0, lineCount());
    lines_.insert(lines_.begin() + index, std::move(line));
    lineColors_.insert(lineColors_.begin() + index, clNone);
    afterLinesChanged(true);
}

void Memo::deleteLine(int index) {
    if (index < 0 || index >= lineCount()) return;
    lines_.erase(lines_.begin() + index);
    lineColors_.erase(lineColors_.begin() + index);
    afterLinesChanged(true);
}

void Memo::setLine(int index, std::string line) {
    if (index < 0 || index >= lineCount() || lines_[static_cast<std::size_t>(index)] == line) return;
    lines_[static_cast<std::size_t>(index)] = std::move(line);
    afterLinesChanged(true);
}

// Joins the lines with '\n' and adds no final break; the selection counts each break as one
// character.
std::string Memo::text() const {
    std::string t;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i) t += '\n';
        t += lines_[i];
    }
    return t;
}

void Memo::setText(std::string_view t) {
    std::vector<std::string> l = text::splitLines(t);
    // A final line break leaves an empty last line in an edit.
    if (!t.empty() && (t.back() == '\n' || t.back() == '\r')) l.emplace_back();
    setLines(std::move(l));
}

void Memo::setReadOnly(bool r) {
    if (r == readOnly_) return;
    readOnly_ = r;
    changed(change::Options);
}

void Memo::setWordWrap(bool w) {
    if (w == wordWrap_) return;
    wordWrap_ = w;
    changed(change::Options);
}

void Memo::setScrollBars(ScrollBars s) {
    if (s == scrollBars_) return;
    scrollBars_ = s;
    changed(change::Options);
}

void Memo::setAlignment(Alignment a) {
    if (a == alignment_) return;
    alignment_ = a;
    changed(change::Options);
}

void Memo::setSelStart(int s) {
    s = std::clamp(s, 0, chars(text()));
    if (s == selStart_ && selLength_ == 0) return;
    selStart_ = s;
    selLength_ = 0;
    changed(change::State);
}

void Memo::setSelLength(int n) {
    n = std::clamp(n, 0, chars(text()) - selStart_);
    if (n == selLength_) return;
    selLength_ = n;
    changed(change::State);
}

void Memo::selectAll() {
    selStart_ = 0;
    selLength_ = chars(text());
    changed(change::State);
}

int Memo::caretLine() const {
    int remaining = selStart_;
    for (int i = 0; i < lineCount(); ++i) {
        const int len = chars(lines_[static_cast<std::size_t>(i)]);
        if (remaining <= len) return i;
        remaining -= len + 1;  // the line break
    }
    // A caret past the end gives the last line, and a memo with no lines gives 0.
    return std::max(0, lineCount() - 1);
}

Color Memo::lineColor(int index) const {
    if (index < 0 || index >= lineCount()) return clNone;
    return lineColors_[static_cast<std::size_t>(index)];
}

void Memo::setLineColor(int index, Color c) {
    if (index < 0 || index >= lineCount() || lineColors_[static_cast<std::size_t>(index)] == c) return;
    lineColors_[static_cast<std::size_t>(index)] = c;
    changed(change::Text);
}

int RichEdit::lineFontSize(int index) const {
    // Indexes beyond the stored sizes give 0.
    if (index < 0 || index >= static_cast<int>(lineSizes_.size())) return 0;
    return lineSizes_[static_cast<std::size_t>(index)];
}

void RichEdit::setLineFontSizes(std::vector<int> sizes) {
    if (sizes == lineSizes_) return;
    lineSizes_ = std::move(sizes);
    changed(change::Text);
}

void RichEdit::setWipe(const TextWipe& w) {
    if (w == wipe_) return;
    wipe_ = w;
    // A wipe change is reported as Pixels, not Text.
    changed(change::Pixels);
}

void Memo::userEdited(std::string_view t, int caret) {
    if (!enabledInTree() || readOnly_) return;
    // The typed text is split the same way setText splits it. Lines keep the colours at their
    // positions and new lines get clNone. Unlike the setters, onChange runs only when the lines
    // differ.
    std::vector<std::string> l = text::splitLines(t);
    if (!t.empty() && (t.back() == '\n' || t.back() == '\r')) l.emplace_back();
    const bool differs = l != lines_;
    lines_ = std::move(l);
    lineColors_.resize(lines_.size(), clNone);
    selStart_ = std::clamp(caret, 0, chars(text()));
    selLength_ = 0;
    changed(change::Text | change::State);
    if (differs && onChange) onChange();
}

// Uses the memo's second constructor, which gives the rich edit the window colour and the memo's
// default size.
RichEdit::RichEdit(Control* parent, std::string name) : Memo(parent, std::move(name), 0) {}

}  // namespace qb
