// Bindings of edits, masked edits, memos and rich edits.
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>

#include "platform/controls/edits.h"
#include "platform/qt/control_bindings.h"
#include "platform/qt/qt_convert.h"

namespace qb {

namespace {

// Qt counts UTF-16 units, the models count characters.
int charsOf(const QString& s, int utf16Pos) { return static_cast<int>(s.left(utf16Pos).toUcs4().size()); }
// Moves forward a given number of characters: a high surrogate counts as two UTF-16 units, and the
// walk stops at the string's end. For "a😀b", 2 characters give position 3, and charsOf(s, 3) gives
// 2 back.
int utf16Of(const QString& s, int chars) {
    int pos = 0;
    for (int n = 0; n < chars && pos < s.size(); ++n) pos += s.at(pos).isHighSurrogate() ? 2 : 1;
    return pos;
}

}  // namespace

// The forms' edit mask ("0000;1;_") as a Qt input mask ("9999;_").
QString qtInputMask(const std::string& editMask) {
    // An empty edit mask yields an empty QString, which removes any Qt input mask.
    if (editMask.empty()) return {};
    std::string mask = editMask, blank = "_";
    // The mask ends at the first unescaped ';': then "keep literals", then the blank.
    std::size_t cut = std::string::npos;
    // An escaped character is skipped, so "\;" does not end the mask.
    for (std::size_t i = 0; i < editMask.size(); ++i) {
        if (editMask[i] == '\\') ++i;
        else if (editMask[i] == ';') {
            cut = i;
            break;
        }
    }
    if (cut != std::string::npos) {
        mask = editMask.substr(0, cut);
        const auto second = editMask.find(';', cut + 1);
        // Only the first character after the second ';' becomes the blank. If there is no second
        // ';', or nothing follows it, the blank stays "_". The middle field is not read.
        if (second != std::string::npos && second + 1 < editMask.size()) blank = editMask.substr(second + 1, 1);
    }
    std::string out;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const char m = mask[i];
        // Each forms mask character is swapped for Qt's code of the same class. '0' becomes '9'
        // (Qt's required digit) and '9' becomes '0' (optional digit); L, l, A, a, C and c map to
        // Qt's letter, alphanumeric and any-character codes. '#' keeps its meaning.
        switch (m) {
            case '0': out += '9'; break;
            case '9': out += '0'; break;
            case 'L': out += 'A'; break;
            case 'l': out += 'a'; break;
            case 'A': out += 'N'; break;
            case 'a': out += 'n'; break;
            case 'C': out += 'X'; break;
            case 'c': out += 'x'; break;
            case '#': out += '#'; break;
            case '\\':
                // An escaped character is copied with its backslash, so it stays literal in Qt. A
                // trailing lone backslash is dropped.
                if (i + 1 < mask.size()) {
                    out += '\\';
                    out += mask[++i];
                }
                break;
            default:
                // Any other character that Qt's mask syntax reads as a code or modifier is
                // escaped, so it stays a literal in the Qt mask.
                if (std::string_view("AaNnXx90Dd#HhBb><!{}[]\\;").find(m) != std::string_view::npos) out += '\\';
                out += m;
        }
    }
    // Traced through: "0000;1;_" is cut at index 4, giving "9999" and the blank "_", so the result
    // is "9999;_".
    return qs(out + ";" + blank);
}

namespace {

class EditBinding : public Binding {
public:
    EditBinding(Edit& e, QWidget* parent, FormView& v) : Binding(e, v), edit_(e) {
        auto* w = new QLineEdit(parent);
        widget = w;
        // Qt emits textEdited only for user edits, so text set by updateKind does not come back
        // here. The caret goes to the model as a character index.
        QObject::connect(w, &QLineEdit::textEdited, w, userAction(v, e, [this, w] {
                             // For a masked edit, displayText includes the literals and blank
                             // characters, which is what the model receives.
                             const QString t = edit_.kind() == ControlKind::MaskEdit ? w->displayText() : w->text();
                             edit_.userEdited(ss(t), charsOf(t, w->cursorPosition()));
                         }));
        // Only a non-empty selection is reported here. A collapsed caret is handled by the
        // cursorPositionChanged connection below.
        QObject::connect(w, &QLineEdit::selectionChanged, w, [this, w, &v] {
            if (v.updating()) return;
            const QString t = w->text();
            if (w->hasSelectedText()) {
                edit_.setSelStart(charsOf(t, w->selectionStart()));
                // The length is computed from selStart just stored, so setSelStart must come
                // first. For example, units 1..4 of "a😀bc" give start 1 and length 2.
                edit_.setSelLength(charsOf(t, w->selectionEnd()) - edit_.selStart());
            }
        });
        QObject::connect(w, &QLineEdit::cursorPositionChanged, w, [this, w, &v](int, int pos) {
            // While a selection exists, the selectionChanged handler owns both values. This one
            // moves only a bare caret.
            if (v.updating() || w->hasSelectedText()) return;
            edit_.setSelStart(charsOf(w->text(), pos));
        });
    }

protected:
    void updateKind(unsigned changes) override {
        auto* w = static_cast<QLineEdit*>(widget.data());
        if (changes & change::Options) {
            w->setReadOnly(edit_.readOnly());
            // A non-positive model limit sets 32767, which is Qt's own default.
            w->setMaxLength(edit_.maxLength() > 0 ? edit_.maxLength() : 32767);
            // A non-zero passwordChar switches to Qt's password echo, which shows Qt's own mask
            // character rather than the model's.
            w->setEchoMode(edit_.passwordChar ? QLineEdit::Password : QLineEdit::Normal);
            if (edit_.kind() == ControlKind::MaskEdit)
                w->setInputMask(qtInputMask(static_cast<MaskEdit&>(edit_).editMask()));
        }
        const QString t = qs(edit_.text());
        const QString shown = edit_.kind() == ControlKind::MaskEdit ? w->displayText() : w->text();
        // Text is replaced only when it differs, because setText moves the caret and clears the
        // selection. A masked edit compares the text as displayed.
        if (shown != t) w->setText(t);
        const QString now = w->text();
        // Model character positions become UTF-16 offsets in the widget's current text. For
        // example, selStart 1 and selLength 1 in "a😀b" give start 1 and len 2.
        const int start = utf16Of(now, edit_.selStart());
        const int len = utf16Of(now, edit_.selStart() + edit_.selLength()) - start;
        // The widget is touched only if its selection or caret differs, so a flush with nothing
        // new leaves the user's caret alone.
        if (len > 0) {
            if (w->selectionStart() != start || w->selectedText().size() != len) w->setSelection(start, len);
        } else if (w->hasSelectedText() || w->cursorPosition() != start) {
            w->setCursorPosition(start);
        }
    }

private:
    Edit& edit_;
};

class MemoBinding : public Binding {
public:
    MemoBinding(Memo& m, QWidget* parent, FormView& v) : Binding(m, v), memo_(m) {
        auto* w = new QPlainTextEdit(parent);
        widget = w;
        // Qt emits textChanged for programmatic changes as well. Each change sends the whole text
        // and the caret, as a character index, to the model.
        QObject::connect(w, &QPlainTextEdit::textChanged, w, userAction(v, m, [this, w] {
                             const QString t = w->toPlainText();
                             memo_.userEdited(ss(t), charsOf(t, w->textCursor().position()));
                         }));
        // Selection and caret share one signal here, so start and length are both written each
        // time. Length 0 means a bare caret.
        QObject::connect(w, &QPlainTextEdit::cursorPositionChanged, w, [this, w, &v] {
            if (v.updating()) return;
            const QString t = w->toPlainText();
            const QTextCursor c = w->textCursor();
            memo_.setSelStart(charsOf(t, c.selectionStart()));
            memo_.setSelLength(charsOf(t, c.selectionEnd()) - memo_.selStart());
        });
    }

protected:
    void updateKind(unsigned changes) override {
        auto* w = static_cast<QPlainTextEdit*>(widget.data());
        if (changes & change::Options) {
            w->setReadOnly(memo_.readOnly());
            w->setLineWrapMode(memo_.wordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
            const ScrollBars s = memo_.scrollBars();
            // Vertical or Both forces the vertical bar on, and Horizontal or Both forces the
            // horizontal one. Otherwise each appears only when needed.
            w->setVerticalScrollBarPolicy(s == ScrollBars::Vertical || s == ScrollBars::Both ? Qt::ScrollBarAlwaysOn
                                                                                             : Qt::ScrollBarAsNeeded);
            w->setHorizontalScrollBarPolicy(
                s == ScrollBars::Horizontal || s == ScrollBars::Both ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
        }
        const QString t = qs(memo_.text());
        // setPlainText resets the caret and clears undo history, so it runs only when the texts
        // differ.
        if (w->toPlainText() != t) w->setPlainText(t);
        QTextCursor c = w->textCursor();
        // Positions are measured in the model's text, which matches the widget's text once the
        // line above has run.
        const int a = utf16Of(t, memo_.selStart()), b = utf16Of(t, memo_.selStart() + memo_.selLength());
        if (c.selectionStart() != a || c.selectionEnd() != b) {
            c.setPosition(a);
            // The selection always runs forward, with the anchor at a and the cursor at b. A
            // backward user selection therefore flips direction when rewritten.
            c.setPosition(b, QTextCursor::KeepAnchor);
            w->setTextCursor(c);
        }
    }

private:
    Memo& memo_;
};

// A rich edit that draws the model's wipe over its text: the part of the
// wiped line from the front on is painted again in the wipe's colour.
class WipeTextEdit : public QTextEdit {
public:
    WipeTextEdit(QWidget* parent, const RichEdit& model) : QTextEdit(parent), model_(model) {}

protected:
    // The overlay is drawn after Qt's own paint. It is skipped unless the wipe names a line (line
    // >= 0) and a colour other than clNone.
    void paintEvent(QPaintEvent* e) override {
        QTextEdit::paintEvent(e);
        const TextWipe& w = model_.wipe();
        if (w.line < 0 || w.color == clNone) return;
        const QTextBlock block = document()->findBlockByNumber(w.line);
        QTextLayout* layout = block.isValid() ? block.layout() : nullptr;
        if (!layout || layout->lineCount() == 0) return;
        // Only the block's first visual line is wiped, so wrapped continuation lines keep their
        // normal colour.
        const QTextLine line = layout->lineAt(0);
        const QString text = block.text();
        const auto x = [&](int chars) { return line.cursorToX(utf16Of(text, chars)); };
        const qreal from = x(w.from), to = x(w.to);
        // The front moves linearly from `from` to `to`, with the fraction clamped to 0..1. For
        // example, x(from) 10, x(to) 110 and fraction 0.25 give a front at 35, and the overlay
        // covers 35 to x(end).
        const qreal front = from + std::clamp(w.fraction, 0.0, 1.0) * (to - from);
        const qreal end = x(w.end);
        if (end <= front) return;
        // Lines count from the layout's own position in the document.
        const QPointF at = layout->position();
        QPainter p(viewport());
        // Layout positions are document coordinates, so the painter is shifted by both scroll
        // offsets to match the viewport.
        p.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
        const QRectF clip(at.x() + front, at.y() + line.y(), end - front, line.height());
        p.setClipRect(clip);
        // The clipped strip is filled with the base colour first, erasing the glyphs already drawn
        // there before they are painted again.
        p.fillRect(clip, palette().color(QPalette::Base));
        QTextLayout::FormatRange all;
        all.start = 0;
        all.length = static_cast<int>(text.size());
        all.format.setForeground(toQColor(w.color));
        // One format range over the whole block recolours every character, but the clip limits the
        // visible change to the strip from the front to the end.
        layout->draw(&p, QPointF(0, 0), {all}, clip);
    }

private:
    const RichEdit& model_;
};

class RichEditBinding : public Binding {
public:
    RichEditBinding(RichEdit& r, QWidget* parent, FormView& v) : Binding(r, v), rich_(r) {
        auto* w = new WipeTextEdit(parent, r);
        // With rich text refused, pasted or dropped content arrives as plain text, matching the
        // model's plain lines.
        w->setAcceptRichText(false);
        widget = w;
        QObject::connect(w, &QTextEdit::textChanged, w, userAction(v, r, [this, w] {
                             const QString t = w->toPlainText();
                             // Every text change, including the rebuild below, sends the plain
                             // text and caret to the model as characters.
                             rich_.userEdited(ss(t), charsOf(t, w->textCursor().position()));
                         }));
        QObject::connect(w, &QTextEdit::cursorPositionChanged, w, [this, w, &v] {
            if (v.updating()) return;
            const QString t = w->toPlainText();
            const QTextCursor c = w->textCursor();
            rich_.setSelStart(charsOf(t, c.selectionStart()));
            rich_.setSelLength(charsOf(t, c.selectionEnd()) - rich_.selStart());
        });
    }

protected:
    void updateKind(unsigned changes) override {
        auto* w = static_cast<QTextEdit*>(widget.data());
        if (changes & change::Options) {
            w->setReadOnly(rich_.readOnly());
            w->setLineWrapMode(rich_.wordWrap() ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
        }
        // A font change also needs a rebuild, because each line's character format carries its own
        // font.
        if (changes & (change::Text | change::Font | change::Options)) {
            // Rebuild the document: one block per line, each in its colour.
            QTextDocument* doc = w->document();
            // The document is cleared and rebuilt from scratch, so anything the user formatted is
            // lost.
            doc->clear();
            QTextCursor c(doc);
            QTextBlockFormat block;
            block.setAlignment(rich_.alignment() == Alignment::Center  ? Qt::AlignHCenter
                               : rich_.alignment() == Alignment::Right ? Qt::AlignRight
                                                                       : Qt::AlignLeft);
            for (int i = 0; i < rich_.lineCount(); ++i) {
                // The first line reuses the block the empty document already has; calling
                // insertBlock here would add an empty first line.
                if (i == 0) c.setBlockFormat(block);
                else c.insertBlock(block);
                QTextCharFormat f;
                Font lf = rich_.font();
                // A per-line size above 0 overrides the base font size. Any other value keeps the
                // form font's size.
                if (const int size = rich_.lineFontSize(i); size > 0) lf.size = size;
                f.setFont(toQFont(lf));
                const Color lc = rich_.lineColor(i);
                // A line colour of clNone falls back to the font's colour.
                f.setForeground(toQColor(lc == clNone ? rich_.font().color : lc));
                c.insertText(qs(rich_.lines()[static_cast<std::size_t>(i)]), f);
            }
        }
        // The viewport is repainted so the wipe overlay is redrawn from the model's current wipe.
        if (changes & (change::Pixels | change::Text)) w->viewport()->update();
        const QString t = w->toPlainText();
        QTextCursor c = w->textCursor();
        // The same character-to-UTF-16 mapping as the memo's is used, measured in the rebuilt
        // document's text.
        const int a = utf16Of(t, rich_.selStart()), b = utf16Of(t, rich_.selStart() + rich_.selLength());
        if (c.selectionStart() != a || c.selectionEnd() != b) {
            c.setPosition(a);
            c.setPosition(b, QTextCursor::KeepAnchor);
            w->setTextCursor(c);
        }
    }

private:
    RichEdit& rich_;
};

}  // namespace

std::unique_ptr<Binding> makeTextBinding(Control& c, QWidget* parent, FormView& v) {
    switch (c.kind()) {
        case ControlKind::Edit:
        // Plain and masked edits share one binding, which branches on the kind for the mask and
        // the displayed text.
        case ControlKind::MaskEdit: return std::make_unique<EditBinding>(static_cast<Edit&>(c), parent, v);
        case ControlKind::Memo: return std::make_unique<MemoBinding>(static_cast<Memo&>(c), parent, v);
        case ControlKind::RichEdit: return std::make_unique<RichEditBinding>(static_cast<RichEdit&>(c), parent, v);
        default: return nullptr;
    }
}

}  // namespace qb
