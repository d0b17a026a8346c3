// The track list: the three kinds of lines, loading in the encodings a list
// comes in, stepping through the titles, editing in the memo, saving.
#include <gtest/gtest.h>

#include "platform/core/text.h"
#include "tagsmith/tests/tagsmith_harness.h"
#include "tagsmith/track_line.h"

namespace qb::tagsmith {
namespace {

using namespace testing;
using Kind = TrackLine::Kind;

TEST(TrackLine, KindsAndFields) {
    // Each case gives a line and what parseTrackLine must make of it. A track line needs a
    // two-character number other than 00 and a " - " that starts no earlier than the fifth
    // character. " 7" counts and becomes 07. Only one character after the number is skipped, so
    // "12. Band" keeps the leading space of " Band". Artist, title and album are cut to 30
    // characters. Lines such as "01 Ab-C" are ignored, and the rest are album lines with the angle
    // brackets removed.
    const struct {
        std::string line;
        Kind kind;
        std::string track, artist, title, album;
    } cases[] = {
        {"01 Band A - Song A", Kind::Track, "01", "Band A", "Song A", ""},
        {"01.Band A - Song A", Kind::Track, "01", "Band A", "Song A", ""},
        {"12. Band - Song", Kind::Track, "12", " Band", "Song", ""},
        {" 7 Band - Song", Kind::Track, "07", "Band", "Song", ""},
        {"01 A - B", Kind::Track, "01", "A", "B", ""},
        {"01 Ab-C", Kind::Ignored, "", "", "", ""},
        {"ÄÖÜäöü", Kind::Ignored, "", "", "", ""},  // 6 characters in 12 bytes
        {"<Best Of>", Kind::Album, "", "", "", "Best Of"},
        {"5 Band - Song", Kind::Album, "", "", "", "5 Band - Song"},  // the number is not two characters
        {"7 Band - Song", Kind::Album, "", "", "", "7 Band - Song"},
        {"00 Band - Song", Kind::Album, "", "", "", "00 Band - Song"},
        {"01 - Band - Song", Kind::Album, "", "", "", "01 - Band - Song"},  // " - " before the fifth character
        {"01 Bänd Ä - Sönge", Kind::Track, "01", "Bänd Ä", "Sönge", ""},
        {"01 " + std::string(40, 'a') + " - " + std::string(40, 'b'), Kind::Track, "01", std::string(30, 'a'),
         std::string(30, 'b'), ""},
        {std::string(35, 'x'), Kind::Album, "", "", "", std::string(30, 'x')},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE prints the current line next to any failure in this pass.
        SCOPED_TRACE(c.line);
        const TrackLine t = parseTrackLine(c.line);
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.track, c.track);
        EXPECT_EQ(t.artist, c.artist);
        EXPECT_EQ(t.title, c.title);
        EXPECT_EQ(t.album, c.album);
    }
}

TEST(TextForm, TheExampleListSetsAlbumThenStepsThroughTheTitles) {
    Tagsmith t;
    TMp3Form& f = t.form();
    TTextForm& x = t.text();
    f.KuenstlerEdit.setText("Alt");
    // CR LF line ends, with a blank line between the album line and the tracks.
    const std::string p =
        writeFile(t.home + "/liste.txt", bytesOf("<Best Of>\r\n\r\n01 Band A - Song A\r\n02 Band B - Song B\r\n"));
    x.ladetext(p);
    // Loading a list shows the track-list window.
    EXPECT_TRUE(x.visible());
    EXPECT_EQ(f.AlbumEdit.text(), "Best Of");
    EXPECT_EQ(f.KuenstlerEdit.text(), "Alt");  // an album line leaves the rest
    // After loading, the selection is on the first track line, not on the album line.
    EXPECT_EQ(x.getzeile(), "01 Band A - Song A");
    // Applying the selected line fills number, artist and title on the main form.
    f.TextItemClick();
    EXPECT_EQ(f.TitelnrMaskEdit.text(), "01");
    EXPECT_EQ(f.KuenstlerEdit.text(), "Band A");
    EXPECT_EQ(f.TitelEdit.text(), "Song A");
    EXPECT_EQ(f.autoStep, 4);
    x.nextzeile();
    EXPECT_EQ(x.getzeile(), "02 Band B - Song B");
    x.nextzeile();  // the last line stays selected
    EXPECT_EQ(x.getzeile(), "02 Band B - Song B");
    // A double click applies the line under the selection.
    x.ListBox.setItemIndex(0);
    f.AlbumEdit.clear();
    x.ListBox.dblClick();
    EXPECT_EQ(f.AlbumEdit.text(), "Best Of");
}

TEST(TextForm, ByteOrderMarksDecideTheEncodingElseWindows1252) {
    const std::string want = "Grüße – €";
    // Five files hold the same two lines. Three carry a byte order mark, one is Windows-1252 that
    // is not valid UTF-8, and one is unmarked UTF-8. Each must load as two items, the first equal
    // to want. The last line has no line break and still counts.
    const struct {
        const char* name;
        Bytes bytes;
    } files[] = {
        {"utf8", Bytes{0xEF, 0xBB, 0xBF, 'G', 'r',  0xC3, 0xBC, 0xC3, 0x9F, 'e', ' ',
                       0xE2, 0x80, 0x93, ' ', 0xE2, 0x82, 0xAC, '\r', '\n', 'x'}},
        {"utf16le", Bytes{0xFF, 0xFE, 'G',  0,   'r', 0,    0xFC, 0,    0xDF, 0,    'e', 0,   ' ',
                          0,    0x13, 0x20, ' ', 0,   0xAC, 0x20, '\r', 0,    '\n', 0,   'x', 0}},
        {"utf16be", Bytes{0xFE, 0xFF, 0,    'G', 0,   'r',  0,    0xFC, 0,    0xDF, 0,    'e', 0,
                          ' ',  0x20, 0x13, 0,   ' ', 0x20, 0xAC, 0,    '\r', 0,    '\n', 0,   'x'}},
        {"cp1252", Bytes{'G', 'r', 0xFC, 0xDF, 'e', ' ', 0x96, ' ', 0x80, '\n', 'x'}},
        // Without a mark, well-formed UTF-8 (as this system writes its lists) stays UTF-8.
        {"utf8-plain",
         Bytes{'G', 'r', 0xC3, 0xBC, 0xC3, 0x9F, 'e', ' ', 0xE2, 0x80, 0x93, ' ', 0xE2, 0x82, 0xAC, '\n', 'x'}},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        // A fresh harness for each file keeps every load independent of the list loaded before it.
        Tagsmith t;
        TTextForm& x = t.text();
        x.ladetext(writeFile(t.home + "/" + file.name + ".txt", file.bytes));
        ASSERT_EQ(x.lineCount(), 2);
        EXPECT_EQ(x.ListBox.items()[0], want);
        EXPECT_EQ(x.ListBox.items()[1], "x");
    }
}

TEST(TextForm, AnEditedMemoLineIsAppliedByDoubleClickAndSaved) {
    Tagsmith t;
    TMp3Form& f = t.form();
    TTextForm& x = t.text();
    x.ladetext(writeFile(t.home + "/l.txt", bytesOf("Album\n01 Band A - Song A\n02 Band B - Song B\n")));
    // Checking the box switches from the list to the editable memo.
    x.CheckBox.setChecked(true);
    EXPECT_TRUE(x.Memo.visible());
    EXPECT_FALSE(x.ListBox.visible());
    ASSERT_EQ(x.Memo.lineCount(), 3);
    x.Memo.setLine(2, "07 Neue Band - Neues Lied");
    // Offset 3 into the third memo line, counting one character per line break: 5 + 1 + 18 + 1 + 3
    // = 28.
    const int caret = static_cast<int>(x.Memo.lines()[0].size() + 1 + x.Memo.lines()[1].size() + 1 + 3);
    x.Memo.setSelStart(caret);
    ASSERT_EQ(x.Memo.caretLine(), 2);
    // The double click applies the line under the caret, switches back to the list and selects
    // that line.
    x.Memo.dblClick();
    EXPECT_FALSE(x.CheckBox.checked());
    EXPECT_TRUE(x.ListBox.visible());
    EXPECT_EQ(x.ListBox.itemIndex(), 2);
    EXPECT_EQ(f.TitelnrMaskEdit.text(), "07");
    EXPECT_EQ(f.KuenstlerEdit.text(), "Neue Band");
    EXPECT_EQ(f.TitelEdit.text(), "Neues Lied");

    // Saved as the text filter of "Speichern unter..." writes it, CR LF after every line.
    const std::string out = t.home + "/neu.txt";
    // Answers the next save dialog with this path and filter index 3.
    t.dialogs.answerSave(out, 3);
    f.FileSaveAsItemClick();
    std::string content;
    ASSERT_TRUE(text::readFile(out, content));
    EXPECT_EQ(content, "Album\r\n01 Band A - Song A\r\n07 Neue Band - Neues Lied\r\n");
    // A saved list with umlauts reads back as it was written.
    x.ListBox.items().assign({"<Schöne Grüße>", "01 Bände - Lieder"});
    ASSERT_TRUE(x.speichertext(out));
    x.ladetext(out);
    EXPECT_EQ(x.ListBox.items()[0], "<Schöne Grüße>");
    // Loading again applies the album line to the album field.
    EXPECT_EQ(f.AlbumEdit.text(), "Schöne Grüße");
}

TEST(TextForm, StartOnlyWithAutoAndAMissingListChangesNothing) {
    Tagsmith t;
    TMp3Form& f = t.form();
    TTextForm& x = t.text();
    // Start stays disabled until Auto is checked; clicking it while disabled leaves autoStep at 0.
    EXPECT_FALSE(x.StartBitBtn.enabled());
    x.StartBitBtn.click();
    EXPECT_EQ(f.autoStep, 0);
    x.AutoCheckBox.setChecked(true);
    EXPECT_TRUE(x.StartBitBtn.enabled());
    // The Auto box also starts and stops the main form's timer.
    EXPECT_TRUE(f.AutoTimer.running());
    x.AutoCheckBox.setChecked(false);
    EXPECT_FALSE(x.StartBitBtn.enabled());
    EXPECT_FALSE(f.AutoTimer.running());

    x.ladetext(writeFile(t.home + "/l.txt", bytesOf("Album\n01 A - B\n")));
    // Loading the missing file below raises one message box, which is answered with OK.
    t.dialogs.answerMessage(mrOk);
    x.ladetext(t.home + "/fehlt.txt");
    ASSERT_EQ(t.dialogs.count(DialogKind::Message), 1);
    EXPECT_FALSE(t.dialogs.last(DialogKind::Message)->text.empty());
    // The failed load keeps the two lines of the list loaded before.
    EXPECT_EQ(x.lineCount(), 2);
}

}  // namespace
}  // namespace qb::tagsmith
