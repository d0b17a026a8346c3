/*
 * Checks the edit controls of one form: onChange runs only when the text really changes,
 * selections and lengths count characters of UTF-8 text rather than bytes, mask edits report
 * completeness, memos split lines and map a caret offset to its line, and rich edit line colours
 * follow inserted and deleted lines.
 */
#include <gtest/gtest.h>

#include "platform/controls/edits.h"
#include "platform/controls/form.h"

using namespace qb;

namespace {

struct EditForm : Form {
    EditForm() : Form("EditForm") {
        Such.onChange = [this] { ++changes; };
        Zeit.onChange = [this] { ++memoChanges; };
    }
    Edit Such{this, "SuchEdit"};
    MaskEdit Jahr{this, "JahrMaskEdit"};
    Memo Zeit{this, "ZeitMemo"};
    RichEdit Rich{this, "RichEdit1"};
    int changes = 0, memoChanges = 0;
};

}  // namespace

TEST(Edit, EveryRealChangeOfTheTextRunsOnChange) {
    EditForm f;
    // Setting the same text twice raises onChange once and clear() raises it again, giving 2.
    f.Such.setText("Abba");
    f.Such.setText("Abba");
    f.Such.clear();
    EXPECT_EQ(f.changes, 2);
    f.Such.userEdited("Ab", 2);
    // userEdited takes the new text and the caret; here the text is unchanged, so only selStart
    // moves.
    f.Such.userEdited("Ab", 1);  // only the caret moved
    EXPECT_EQ(f.changes, 3);
    EXPECT_EQ(f.Such.selStart(), 1);
    f.Such.setReadOnly(true);
    // A read-only edit drops user edits but keeps its text.
    f.Such.userEdited("xyz", 3);
    EXPECT_EQ(f.Such.text(), "Ab");
}

TEST(Edit, SelectionCountsCharactersNotBytes) {
    EditForm f;
    f.Such.setText("Grüße aus Köln");
    f.Such.selectAll();
    // The text has 14 characters but more bytes; character offset 2 with length 3 selects "üße".
    EXPECT_EQ(f.Such.selLength(), 14);
    EXPECT_EQ(f.Such.selText(), "Grüße aus Köln");
    f.Such.setSelStart(2);
    f.Such.setSelLength(3);
    EXPECT_EQ(f.Such.selText(), "üße");
    // The caret lands after the inserted text, 2 + 2 = 4; the new text has 13 characters, so
    // offset 100 is clamped to 13 and a length past the end to 0.
    f.Such.setSelText("ss");
    EXPECT_EQ(f.Such.text(), "Grss aus Köln");
    EXPECT_EQ(f.Such.selStart(), 4);
    f.Such.setSelStart(100);
    EXPECT_EQ(f.Such.selStart(), 13);
    f.Such.setSelLength(5);
    EXPECT_EQ(f.Such.selLength(), 0);
}

TEST(Edit, MaxLengthLimitsTypingAtWholeCharacters) {
    EditForm f;
    f.Such.setMaxLength(3);
    // Four characters typed with a limit of 3 keep the first three whole characters, not three
    // bytes.
    f.Such.userEdited("äöüß", 4);
    EXPECT_EQ(f.Such.text(), "äöü");
    f.Such.setText("longer from code");  // code is not limited
    EXPECT_EQ(f.Such.text(), "longer from code");
}

TEST(MaskEdit, CompleteWhenEveryRequiredPlaceIsFilled) {
    struct Case {
        const char* mask;
        const char* text;
        bool complete;
    };
    // From these cases: '0' needs a digit, '9' may stay empty, 'L' needs a letter, a backslash
    // makes the next character literal, '_' counts as unfilled, and an empty mask is always
    // complete.
    const Case cases[] = {
        {"0000;1;_", "1999", true},   {"0000;1;_", "19_9", false},  {"0000;1;_", "199", false},
        {"0000;1;_", "19a9", false},  {"99;1;_", "", true},         {"99;1;_", "0", true},
        {"00:00;1;_", "12:30", true}, {"00:00;1;_", "12:3", false}, {"LL;1;_", "Ab", true},
        {"LL;1;_", "A1", false},      {"\\00;1;_", "05", true},     {"", "", true},
    };
    EditForm f;
    for (const auto& c : cases) {
        f.Jahr.setEditMask(c.mask);
        f.Jahr.setText(c.text);
        EXPECT_EQ(f.Jahr.complete(), c.complete) << c.mask << " " << c.text;
    }
}

TEST(Memo, LinesTextAndCaretLine) {
    EditForm f;
    // CRLF is stored as LF and the whole assignment raises onChange once.
    f.Zeit.setText("00:10 Intro\r\n01:20 Strophe\r\n02:30 Refrain");
    EXPECT_EQ(f.Zeit.lineCount(), 3);
    EXPECT_EQ(f.Zeit.text(), "00:10 Intro\n01:20 Strophe\n02:30 Refrain");
    EXPECT_EQ(f.memoChanges, 1);
    struct Case {
        int caret, line;
    };
    for (const Case c : {Case{0, 0}, Case{11, 0}, Case{12, 1}, Case{25, 1}, Case{26, 2}, Case{99, 2}}) {
        f.Zeit.setSelStart(c.caret);
        EXPECT_EQ(f.Zeit.caretLine(), c.line) << c.caret;
    }
    f.Zeit.userEdited("a\nb\n", 4);
    // A trailing newline makes a final empty line.
    EXPECT_EQ(f.Zeit.lines(), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(f.memoChanges, 2);
}

TEST(RichEdit, LineColoursMoveWithTheirLines) {
    EditForm f;
    f.Rich.setLines({"eins", "zwei", "drei"});
    f.Rich.setLineColor(1, clRed);
    f.Rich.insertLine(0, "null");
    EXPECT_EQ(f.Rich.lineColor(2), clRed);
    EXPECT_EQ(f.Rich.lineColor(1), clNone);
    f.Rich.deleteLine(0);
    f.Rich.deleteLine(0);
    EXPECT_EQ(f.Rich.lineColor(0), clRed);
    f.Rich.setLines({"neu"});  // a new text starts plain
    EXPECT_EQ(f.Rich.lineColor(0), clNone);
    EXPECT_EQ(f.Rich.lineColor(5), clNone);
}
