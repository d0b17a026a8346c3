// Lyrics: reading the files as they are found, the karaoke display and its
// timing in virtual time, the LED display numbers, recording and saving.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTextBlock>
#include <QTextEdit>

#include <filesystem>
#include <fstream>

#include "platform/core/text.h"
#include "platform/qt/form_view.h"
#include "platform/qt/qt_view.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/commands.h"
#include "shared/first_start/demo_offer.h"
#include "singalo/core/lyrics_file.h"
#include "platform/system/fixed_known_folders.h"
#include "singalo/tests/singalo_rig.h"

namespace qb::singalo::testing {
namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
    std::string s;
    text::readFile(path, s);
    return s;
}

void writeAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(LyricsRead, TimeTagsOfEveryShape) {
    struct Case {
        const char* line;
        std::int32_t ms;
        const char* listed;
    };
    const Case cases[] = {
        {"[01:23.45]Hello", 83450, "[01:23.45]Hello"},   {"[01:23]Hello", 83000, "[01:23.00]Hello"},
        {"[1:23.45]Hello", 83450, "[01:23.45]Hello"},    {"[01:23.456]Hello", 83456, "[01:23.46]Hello"},
        {"[01:23.4]Hello", 83400, "[01:23.40]Hello"},    {"[01:23.]Hello", 83000, "[01:23.00]Hello"},
        {"[100:00.00]Spät", 6000000, "[100:00.00]Spät"}, {"[0:05]", 5000, "[00:05.00]"},
        // Shapes other programs write: hundredths after a colon or a comma,
        // blanks inside the brackets; "[" two digits ":" with seconds that
        // do not read counts the minutes alone.
        {"[00:03:50]Eins", 3500, "[00:03.50]Eins"},      {"[00:05,25]Zwei", 5250, "[00:05.25]Zwei"},
        {"[ 00:07.00]Drei", 7000, "[00:07.00]Drei"},     {"[00:07.00 ]Vier", 7000, "[00:07.00]Vier"},
        {"[1:2:3]A", 62300, "[01:02.30]A"},              {"[01:ab]Fünf", 60000, "[01:00.00]Fünf"},
    };
    for (const Case& c : cases) {
        const LyricsText l = readLyrics(std::string("[00:00.00]\r\n") + c.line + "\r\n");
        ASSERT_EQ(l.lines.size(), 2u) << c.line;
        EXPECT_EQ(l.times[1], c.ms) << c.line;
        EXPECT_EQ(l.lines[1], c.listed) << c.line;
        EXPECT_EQ(l.timedCount, 2) << c.line;
    }
    // Not time tags: other tags and lines with "]" are skipped.
    const LyricsText l = readLyrics("[00:00.00]\n[ar:Someone]\n[xx:1x]\nOh] yeah\n[1x:23]A\n");
    EXPECT_EQ(l.lines, std::vector<std::string>{"[00:00.00]"});
}

TEST(LyricsRead, SeveralTagsOffsetAndWordTags) {
    const LyricsText l = readLyrics(
        "[ti:Lied]\n[offset:+250]\n[00:12.00][01:15.30]Chorus\n[00:30.00]Verse <00:30.50>two <00:31.00>words\n");
    // A line in front (never shown) so that the first lyric line is shown.
    ASSERT_EQ(l.lines.size(), 4u);
    EXPECT_EQ(l.lines[0], "[00:00.00]");
    EXPECT_EQ(l.lines[1], "[00:11.75]Chorus");
    EXPECT_EQ(l.times[1], 11750);
    EXPECT_EQ(l.lines[2], "[00:29.75]Verse <00:30.50>two <00:31.00>words");
    EXPECT_EQ(l.lines[3], "[01:15.05]Chorus");
    EXPECT_EQ(l.times[3], 75050);
    EXPECT_EQ(l.lastTimed, 3);
    EXPECT_EQ(l.titleTag, "Lied");
    EXPECT_EQ(displayText(l.lines[2]), "Verse two words");
    // A negative offset makes lines later; an offset never goes below 0.
    const LyricsText later = readLyrics("[offset:-500]\n[00:00.00]\n[00:01.00]A\n");
    EXPECT_EQ(later.times.back(), 1500);
    const LyricsText early = readLyrics("[offset:2000]\n[00:00.00]\n[00:01.00]A\n");
    EXPECT_EQ(early.times.back(), 0);
}

TEST(LyricsRead, PlainTextTitleCharsetAndLimits) {
    // A plain text: the first line is the title, nothing is timed.
    const LyricsText plain = readLyrics("Mein Lied\r\nverborgen\r\nEins\r\nZwei\r\n");
    EXPECT_EQ(plain.titleTag, "Mein Lied");
    EXPECT_EQ(plain.lines, (std::vector<std::string>{"verborgen", "Eins", "Zwei"}));
    EXPECT_EQ(plain.timedCount, 0);
    // Windows-1252: "Grüße – schön" with an en dash.
    const LyricsText w = readLyrics(
        "Titel\r\n\r\nGr\xFC\xDF"
        "e \x96 sch\xF6n\r\n");
    EXPECT_EQ(w.lines[1], "Grüße – schön");
    // Lines are cut at 255 whole characters.
    std::string longLine;
    for (int i = 0; i < 300; ++i) longLine += "ä";
    const LyricsText cut = readLyrics("T\n" + longLine + "\n");
    EXPECT_EQ(text::charCount(cut.lines[0]), 255u);
    EXPECT_EQ(text::charCount(displayText(cut.lines[0])), 250u);
    // The 1,001st timed line has no place in the table.
    std::string many = "[00:00.00]\n";
    for (int i = 1; i <= 1000; ++i) many += lrczeit(i * 100) + "L" + std::to_string(i) + "\n";
    const LyricsText full = readLyrics(many);
    EXPECT_EQ(full.lines.size(), 1000u);
    EXPECT_EQ(full.timedCount, 1000);
    EXPECT_EQ(full.lines.back(), lrczeit(99900) + "L999");
}

TEST(LyricsRead, TagsNumbersAndSavedLines) {
    const std::pair<std::int64_t, const char*> tags[] = {
        {83450, "[01:23.45]"}, {0, "[00:00.00]"}, {80, "[00:00.08]"}, {59996, "[01:00.00]"}, {6000000, "[100:00.00]"}};
    for (const auto& [ms, tag] : tags) EXPECT_EQ(lrczeit(ms), tag) << ms;
    EXPECT_EQ(wholeNumber("42"), 42);
    EXPECT_EQ(wholeNumber("2147483647"), 2147483647);
    for (const char* no : {"4a", "", "99999999999", "2147483648", "-3", " 42"})
        EXPECT_EQ(wholeNumber(no), std::nullopt) << no;

    // An editor-saved file reads back line for line. The title keeps the
    // blank after "[ti:" and "[ti: " goes in front of it again.
    const std::vector<std::string> list{"[00:00.00]", "[00:05.00]Eins", "untimed", "[00:09.50]Zwei", "[00:12.00]"};
    const std::vector<std::string> saved = lrcFileLines("Song", list);
    EXPECT_EQ(saved[0], "[ti: Song]");
    std::string bytes;
    for (const std::string& s : saved) bytes += s + "\r\n";
    const LyricsText back = readLyrics(bytes);
    EXPECT_EQ(back.lines, list);
    EXPECT_EQ(back.titleTag, " Song");
    const std::vector<std::string> again = lrcFileLines(*back.titleTag, back.lines, back.source);
    EXPECT_EQ(again[0], "[ti:  Song]");
    EXPECT_EQ(std::vector<std::string>(again.begin() + 1, again.end()),
              std::vector<std::string>(saved.begin() + 1, saved.end()));
}

std::string crlf(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out.append(l).append("\r\n");
    return out;
}

// Every shape of lyrics file read, one line stamped, saved and read again:
// the saved file holds every line of the original in its order (the title
// line first), untouched lines byte for byte, the stamped line with only its
// time tag changed, and it reads back as the list the host saw.
TEST(LyricsSave, EveryShapeReadsAtItsTimeAndSavesBackEveryLine) {
    struct Case {
        const char* what;
        std::string file;
        int line;                      // the list line to check and to stamp
        std::int32_t ms;               // its time as read
        const char* shown;             // its text on the display
        std::int64_t stampAt;          // the new time (-1: nothing stamped)
        std::vector<std::string> out;  // the saved file's lines
    };
    const Case cases[] = {
        {"colon before the hundredths",
         "[ti:Lied]\r\n[00:00.00]\r\n[00:03:50]Eins\r\n[00:05:00]Zwei\r\n", 2, 5000, "Zwei", 6000,
         {"[ti: Lied]", "[00:00.00]", "[00:03:50]Eins", "[00:06.00]Zwei"}},
        {"comma and blanks", "[00:05,25]Zwei\n[ 00:07.00]Drei\n[00:09.00 ]Vier\n", 2, 7000, "Drei", 7500,
         {"[ti: Lied.lrc]", "[00:00.00]", "[00:05,25]Zwei", "[00:07.50]Drei", "[00:09.00 ]Vier"}},
        {"an ID tag in front of the time",
         "[offset:102][00:00.17]Erste Zeile\r\n[00:01.00]Zweite\r\n[00:02.00]Dritte\r\n", 1, 68, "Erste Zeile",
         500,  // written as the file counts it: 102 ms later
         {"[ti: Lied.lrc]", "[00:00.00]", "[offset:102][00:00.60]Erste Zeile", "[00:01.00]Zweite",
          "[00:02.00]Dritte"}},
        {"seconds that do not read", "[00:00.00]\r\n[01:ab]Text\r\n[02:00.00]Mehr\r\n", 1, 60000, "Text", 61000,
         {"[ti: Lied.lrc]", "[00:00.00]", "[01:01.00]Text", "[02:00.00]Mehr"}},
        {"a Windows-1252 line among UTF-8 lines",
         "[ti:Gr\xC3\xBC\xC3\x9F" "e]\r\n[00:00.00]\r\n[00:01.00]Gr\xC3\xBC\xC3\x9F" "e\r\n[00:02.00]sch\xF6n\r\n",
         2, 2000, "schön", 2500,
         {"[ti: Gr\xC3\xBC\xC3\x9F" "e]", "[00:00.00]", "[00:01.00]Gr\xC3\xBC\xC3\x9F" "e", "[00:02.50]sch\xF6n"}},
        {"a Windows-1252 file keeps its title's encoding",
         "[ti:Gr\xFC\xDF" "e]\r\n[00:00.00]\r\n[00:01.00]sch\xF6n\r\n", 1, 1000, "schön", -1,
         {"[ti: Gr\xFC\xDF" "e]", "[00:00.00]", "[00:01.00]sch\xF6n"}},
        {"lines the reader skips or cannot time",
         "[ar:Jemand]\r\n[00:01.00]A\r\nOh] yeah\r\nfrei\r\n[xx:1x]\r\n[#:Kommentar]\r\n", 2, 0, "frei", 3000,
         {"[ti: Lied.lrc]", "[00:00.00]", "[ar:Jemand]", "[00:01.00]A", "Oh] yeah", "[00:03.00]frei", "[xx:1x]",
          "[#:Kommentar]"}},
        {"one line at several times",
         "[00:00.00]\r\n[00:01.00][00:05.000]Refrain\r\n[00:03.00]Mitte\r\n", 3, 5000, "Refrain", 5500,
         {"[ti: Lied.lrc]", "[00:00.00]", "[00:01.00][00:05.50]Refrain", "[00:03.00]Mitte"}},
        {"a UTF-8 mark and a zero line of another shape",
         "\xEF\xBB\xBF[ti: Lied]\r\n[0:00.000]\r\n[00:01.00]Eins\r\n", 1, 1000, "Eins", 1200,
         {"\xEF\xBB\xBF[ti:  Lied]", "[0:00.000]", "[00:01.20]Eins"}},
        {"word tags stay when the line is stamped",
         "[00:00.00]\r\n[00:10.00]<00:10.00>Ein <00:10.50>Wort\r\n", 1, 10000, "Ein Wort", 9800,
         {"[ti: Lied.lrc]", "[00:00.00]", "[00:09.80]<00:10.00>Ein <00:10.50>Wort"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LyricsText read = readLyrics(c.file);
        ASSERT_LT(c.line, static_cast<int>(read.lines.size()));
        EXPECT_EQ(read.times[static_cast<std::size_t>(c.line)], c.ms);
        EXPECT_EQ(displayText(read.lines[static_cast<std::size_t>(c.line)]), c.shown);
        std::vector<std::string> list = read.lines;
        if (c.stampAt >= 0) list[static_cast<std::size_t>(c.line)] = stampedLine(list[static_cast<std::size_t>(c.line)], c.stampAt);
        const std::string title = read.titleTag.value_or("Lied.lrc");
        const std::vector<std::string> saved = lrcFileLines(title, list, read.source);
        EXPECT_EQ(saved, c.out);
        // Never fewer lines than the file had; the saved file reads back as
        // the list the host saw.
        EXPECT_GE(saved.size(), text::splitLines(c.file).size());
        const LyricsText back = readLyrics(crlf(saved));
        EXPECT_EQ(back.lines, list);
    }
}

TEST(LyricsSave, LinesBeyondTheTableAndAPlainTextsLinesStay) {
    // Timed lines beyond the 1,000 of the table are not listed, but saved.
    std::vector<std::string> file{"[00:00.00]"};
    for (int i = 1; i <= 1002; ++i) file.push_back(lrczeit(i * 100) + "L" + std::to_string(i));
    const LyricsText many = readLyrics(crlf(file));
    ASSERT_EQ(many.lines.size(), 1000u);
    std::vector<std::string> list = many.lines;
    list[5] = stampedLine(list[5], 480);
    const std::vector<std::string> saved = lrcFileLines("Viele", list, many.source);
    ASSERT_EQ(saved.size(), file.size() + 1);
    EXPECT_EQ(saved[6], "[00:00.48]L5");
    EXPECT_EQ(saved.back(), file.back());

    // A plain text: the title and the hidden line 0 become the editor's two
    // first lines, the lyrics follow as they were, the stamped ones timed.
    const LyricsText plain = readLyrics("Mein Lied\r\n\r\nEins\r\nZwei\r\n");
    list = plain.lines;
    list[2] = stampedLine(list[2], 1230);
    EXPECT_EQ(lrcFileLines(*plain.titleTag, list, plain.source),
              (std::vector<std::string>{"[ti: Mein Lied]", "[00:00.00]", "Eins", "[00:01.23]Zwei"}));
}

// ------------------------------------------------------------ the display

struct KaraokeRig : SingaloRig {
    explicit KaraokeRig(const std::string& lyrics, const std::string& ext = ".lrc", std::int64_t length = 60000) {
        song = file("Lied.mp3", length);
        lyricsPath = media + "/Lied" + ext;
        writeAll(lyricsPath, lyrics);
        useFolder(1);
        start();
        // A fixed-pitch rule: every character is half the pixel height wide.
        program->TextForm->setTextWidth([](const Font& f, const std::string& t) {
            return static_cast<int>(text::charCount(t)) * f.pixelHeight() / 2;
        });
        EXPECT_TRUE(select("Lied"));
    }
    TTextForm& display() { return *program->TextForm; }
    TEditForm& edit() { return *program->EditForm; }
    // The current line of the display (the yellow one).
    std::string current() {
        const RichEdit& t = display().Text;
        for (int i = 0; i < t.lineCount(); ++i)
            if (t.lineColor(i) == clYellow) return t.lines()[static_cast<std::size_t>(i)];
        return "(none)";
    }
    std::string song, lyricsPath;
};

TEST(LyricsDisplay, TimedLinesStepByTimeAndTheLastOneStays) {
    KaraokeRig rig("[ti: Lied]\r\n[00:00.00]\r\n[00:01.00]Eins\r\n[00:02.00]Zwei\r\n[00:03.00]Drei\r\n");
    rig.form().PlayBitBtn.click();
    EXPECT_TRUE(rig.display().visible());
    EXPECT_TRUE(rig.edit().visible());
    EXPECT_EQ(rig.display().TopPanel.caption(), "Lied");
    // At the start: the empty arrow line, the first lines below it.
    EXPECT_EQ(rig.display().Text.lines(),
              (std::vector<std::string>{"", "->               <-", "Eins", "Zwei", "Drei", ""}));
    const std::pair<std::int64_t, const char*> steps[] = {{900, "->               <-"},
                                                          {1100, "->   Eins   <-"},
                                                          {2100, "->   Zwei   <-"},
                                                          {3100, "->   Drei   <-"},
                                                          // The last timed line stays: the display does not run empty.
                                                          {10000, "->   Drei   <-"},
                                                          {30000, "->   Drei   <-"}};
    std::int64_t now = 0;
    for (const auto& [at, line] : steps) {
        rig.advance(at - now);
        now = at;
        EXPECT_EQ(rig.current(), line) << at;
    }
    EXPECT_EQ(rig.edit().ListBox.itemIndex(), 3);
    EXPECT_EQ(rig.display().Text.lines().front(), "Zwei");
}

TEST(LyricsDisplay, TrailingEmptyLineClearsAtItsTimeAndUntimedLinesPass) {
    KaraokeRig rig("[00:00.00]\r\n[00:01.00]Eins\r\nzwischen\r\n[00:02.00]Zwei\r\n[00:04.00]\r\n");
    rig.form().PlayBitBtn.click();
    rig.advance(2100);
    // The untimed line passed at one tick; now "Zwei" is current.
    EXPECT_EQ(rig.current(), "->   Zwei   <-");
    rig.advance(1800);
    EXPECT_EQ(rig.current(), "->   Zwei   <-");
    rig.advance(300);
    EXPECT_EQ(rig.current(), "->               <-");
    rig.advance(5000);
    EXPECT_EQ(rig.current(), "->               <-");
    EXPECT_EQ(rig.edit().ListBox.itemIndex(), 4);
    // Stop hides the display and resets the timing.
    rig.form().StopBitBtn.click();
    EXPECT_FALSE(rig.display().visible());
    EXPECT_EQ(rig.edit().LyricIndex, 0);
    EXPECT_EQ(rig.edit().NextLyricTime, 0);
}

TEST(LyricsDisplay, PlainTextStepsWithNextAndStaysAtTheLastLine) {
    KaraokeRig rig("Mein Lied\r\nverborgen\r\nEins\r\nZwei\r\n", ".txt");
    rig.form().PlayBitBtn.click();
    EXPECT_EQ(rig.edit().caption(), "Mein Lied");
    EXPECT_EQ(rig.display().TopPanel.caption(), "Mein Lied");
    EXPECT_EQ(rig.edit().LyricCount, 0);
    rig.advance(5000);  // nothing moves by itself
    EXPECT_EQ(rig.current(), "->               <-");
    EXPECT_EQ(rig.display().Text.lines(),
              (std::vector<std::string>{"", "->               <-", "Eins", "Zwei", "", ""}));
    const char* after[] = {"->   Eins   <-", "->   Zwei   <-", "->   Zwei   <-", "->   Zwei   <-"};
    for (const char* line : after) {
        rig.form().NextBitBtn.click();
        EXPECT_EQ(rig.current(), line);
    }
    EXPECT_EQ(rig.edit().ListBox.itemIndex(), 2);
}

TEST(LyricsDisplay, NumberLinesGoToTheLedDisplay) {
    KaraokeRig rig("[00:00.00]\r\n[00:01.00]42\r\n[00:02.00]4a\r\n[00:03.00]99999999999\r\n[00:04.00]7\r\n");
    Listener scintara(rig.bus, protocol::caption::Scintara);
    rig.form().PlayBitBtn.click();
    rig.advance(4200);
    EXPECT_EQ(scintara.values(protocol::scintara_cmd::Number), (std::vector<std::int32_t>{42, 7}));
}

TEST(LyricsDisplay, TheLastOf999LinesTurnsYellowAndEachNumberGoesOnce) {
    std::string file = "[00:00.00]\r\n";
    for (int i = 1; i <= 999; ++i) file += lrczeit(i * 100) + std::to_string(i) + "\r\n";
    KaraokeRig rig(file, ".lrc", 120000);
    Listener scintara(rig.bus, protocol::caption::Scintara);
    rig.form().PlayBitBtn.click();
    rig.advance(100500);
    EXPECT_EQ(rig.current(), "->   999   <-");
    EXPECT_EQ(rig.edit().ListBox.itemIndex(), 999);
    // Every line once, none again while the song goes on.
    rig.advance(5000);
    std::vector<std::int32_t> once;
    for (int i = 1; i <= 999; ++i) once.push_back(i);
    EXPECT_EQ(scintara.values(protocol::scintara_cmd::Number), once);
}

TEST(LyricsDisplay, LongLinesShrinkToFitOthersKeepTheirSize) {
    const std::string longLine = "Das ist eine sehr lange Zeile im Lied";  // 37 characters
    KaraokeRig rig("[00:00.00]\r\n[00:01.00]" + longLine + "\r\n[00:02.00]Kurz\r\n");
    rig.form().PlayBitBtn.click();
    rig.advance(1100);
    const RichEdit& t = rig.display().Text;
    ASSERT_EQ(rig.current(), "->   " + longLine + "   <-");
    EXPECT_EQ(t.font().size, 40);
    const int room = rig.display().width() - 16;
    for (int i = 0; i < t.lineCount(); ++i) {
        const std::string& line = t.lines()[static_cast<std::size_t>(i)];
        Font f = t.font();
        const int size = t.lineFontSize(i);
        if (size > 0) f.size = size;
        const int w = static_cast<int>(text::charCount(line)) * f.pixelHeight() / 2;
        EXPECT_LE(w, room) << line;
        if (line == "Kurz") {
            EXPECT_EQ(size, 0);
        }
        if (size > 0) {
            Font bigger = f;
            bigger.size = size + 1;
            EXPECT_GT(static_cast<int>(text::charCount(line)) * bigger.pixelHeight() / 2, room) << line;
        }
    }
    EXPECT_GT(t.lineFontSize(1), 0);  // the long current line was made smaller
}

// ------------------------------------------------------------ word by word

TEST(LyricsWords, TheWipeRunsThroughEachWordBetweenItsTagAndTheNext) {
    const ShownLine line = shownLine("[00:01.00]Oh <00:02.00>Wort <00:03.00>zwei <00:04.00>");
    ASSERT_EQ(line.text, "Oh Wort zwei ");
    struct Case {
        std::int64_t t;
        WipeFront front;
    };
    const Case cases[] = {
        {500, {0, 2, 0}},       // before the line: nothing sung
        {1500, {0, 2, 0.5}},    // the text before the first tag from the line's time
        {2000, {3, 7, 0}},      // "Wort" (without its blank) from its tag
        {2500, {3, 7, 0.5}},    // half-way through its time, half-way through the word
        {2750, {3, 7, 0.75}},
        {3250, {8, 12, 0.25}},  // "zwei" until the closing tag
        {4500, {8, 12, 1}},     // all sung
    };
    for (const Case& c : cases) EXPECT_EQ(wipeFront(line, 1000, 9000, c.t), c.front) << c.t;
    // The last word without a closing tag: until the next line, at most 2 s.
    const ShownLine open = shownLine("[00:01.00]<00:01.00>eins <00:01.50>zwei");
    EXPECT_EQ(wipeFront(open, 1000, 2500, 2000), (WipeFront{5, 9, 0.5}));
    EXPECT_EQ(wipeFront(open, 1000, 60000, 2500), (WipeFront{5, 9, 0.5}));
    // Without word tags the line is sung whole.
    EXPECT_TRUE(shownLine("[00:01.00]Nur so").words.empty());
    EXPECT_EQ(shownLine("[00:01.00]Nur so").text, "Nur so");
}

// The display of a line sung word by word, in pixels: at the middle of a
// word's time the left half of the word is yellow, the right half white, the
// next word white; the text delay moves it all.
TEST(LyricsWords, AWordIsHalfWipedAtTheMiddleOfItsTimeAndTheDelayMovesIt) {
    for (const int delay : {0, 300}) {
        SCOPED_TRACE(delay);
        KaraokeRig rig("[00:00.00]\r\n[00:01.00]<00:01.00>Hallo <00:02.00>Welt<00:03.00>\r\n[00:04.00]Ende\r\n");
        rig.form().VerzoegerungItem.click();
        rig.form().VerzTrackBar.setPosition(delay);
        rig.form().VerzOKButton.click();
        ASSERT_EQ(rig.form().Textverzoegerung, delay);
        rig.form().PlayBitBtn.click();
        rig.advance(1500 + delay);
        ASSERT_EQ(rig.current(), "->   Hallo Welt   <-");
        const TextWipe& w = rig.display().Text.wipe();
        EXPECT_EQ(w.line, 1);
        EXPECT_EQ(w.from, 5);
        EXPECT_EQ(w.to, 10);
        EXPECT_DOUBLE_EQ(w.fraction, 0.5);
        EXPECT_EQ(w.end, 15);
        EXPECT_EQ(w.color, clWhite);

        QtView view;
        view.show(rig.display());
        view.sync();
        QApplication::processEvents();
        auto* edit = qobject_cast<QTextEdit*>(view.viewOf(rig.display()).widgetOf(rig.display().Text));
        ASSERT_NE(edit, nullptr);
        const QImage shot = edit->viewport()->grab().toImage();
        const QTextBlock block = edit->document()->findBlockByNumber(1);
        const QTextLine tl = block.layout()->lineAt(0);
        const QPointF r = block.layout()->position();
        const auto x = [&](int chars) { return static_cast<int>(r.x() + tl.cursorToX(chars)); };
        const int y0 = static_cast<int>(r.y() + tl.y()), y1 = static_cast<int>(r.y() + tl.y() + tl.height());
        // Yellow and white glyph pixels between two columns of the line.
        const auto count = [&](int from, int to) {
            std::pair<int, int> yw{0, 0};
            for (int y = y0; y < y1; ++y)
                for (int px = from; px < to; ++px) {
                    const QColor c = shot.pixelColor(px, y);
                    if (c.red() > 180 && c.green() > 180 && c.blue() < 110) ++yw.first;
                    if (c.red() > 180 && c.green() > 180 && c.blue() > 180) ++yw.second;
                }
            return yw;
        };
        const int middle = (x(5) + x(10)) / 2;
        const auto sung = count(x(5), middle - 1), toCome = count(middle + 1, x(10)), next = count(x(11), x(15));
        EXPECT_GT(sung.first, 20);
        EXPECT_EQ(sung.second, 0);
        EXPECT_EQ(toCome.first, 0);
        EXPECT_GT(toCome.second, 20);
        EXPECT_EQ(next.first, 0);
        EXPECT_GT(next.second, 20);
        EXPECT_GT(count(x(0), x(2)).first, 0);  // the arrows stay yellow
        view.release(rig.display());

        // The whole line is sung by the closing tag; the next line has none.
        rig.advance(1600);
        EXPECT_DOUBLE_EQ(rig.display().Text.wipe().fraction, 1.0);
        rig.advance(1000);
        EXPECT_EQ(rig.current(), "->   Ende   <-");
        EXPECT_EQ(rig.display().Text.wipe().line, -1);
    }
}

TEST(LyricsWords, TheTextDelayMovesTheLinesAndTheLedNumbers) {
    for (const int delay : {-300, 0, 300}) {
        SCOPED_TRACE(delay);
        KaraokeRig rig("[00:00.00]\r\n[00:01.00]42\r\n[00:02.00]43\r\n");
        Listener scintara(rig.bus, protocol::caption::Scintara);
        rig.form().Textverzoegerung = delay;
        rig.form().PlayBitBtn.click();
        rig.advance(1000 + delay - 60);
        EXPECT_TRUE(scintara.values(protocol::scintara_cmd::Number).empty());
        rig.advance(120);
        EXPECT_EQ(scintara.values(protocol::scintara_cmd::Number), std::vector<std::int32_t>{42});
        EXPECT_EQ(rig.current(), "->   42   <-");
    }
}

TEST(LyricsDisplay, ALongTitleShrinksToFitItsBandAShortOneKeepsItsSize) {
    const std::string longTitle = "Ein Lied mit einem sehr langen Namen, der nicht in eine Zeile passt";
    for (const std::string& title : {std::string("Kurz"), longTitle}) {
        KaraokeRig rig(std::string("[ti:").append(title).append("]\r\n[00:00.00]\r\n[00:01.00]Eins\r\n"));
        rig.form().PlayBitBtn.click();
        const Panel& band = rig.display().TopPanel;
        ASSERT_EQ(band.caption(), title);
        const auto w = [&](const Font& f) { return static_cast<int>(text::charCount(title)) * f.pixelHeight() / 2; };
        const int room = rig.display().width() - 16;
        Font f = band.font();
        EXPECT_TRUE(f.bold);
        EXPECT_LE(w(f), room) << title;
        if (title == "Kurz") {
            EXPECT_EQ(f.size, 40);
        } else {
            EXPECT_LT(f.size, 40);
            ++f.size;
            EXPECT_GT(w(f), room);
        }
    }
}

TEST(LyricsEditor, RecordingStampsAndSavingBesideTheText) {
    KaraokeRig rig("Song\r\n\r\nEins\r\nZwei\r\nDrei\r\n", ".txt");
    rig.form().PlayBitBtn.click();
    TEditForm& e = rig.edit();
    EXPECT_FALSE(e.SaveBitBtn.enabled());
    e.RecCheckBox.click();
    EXPECT_TRUE(e.SaveBitBtn.enabled());
    rig.advance(80);
    rig.form().NextBitBtn.click();  // "Eins" at 80 ms
    rig.advance(920);
    rig.form().NextBitBtn.click();  // "Zwei" at 1000 ms
    EXPECT_EQ(e.ListBox.items()[1], "[00:00.08]Eins");
    EXPECT_EQ(e.ListBox.items()[2], "[00:00.90]Zwei");
    // A line stamped again gets its tag replaced.
    rig.advance(1000);
    e.ListBox.selectItem(2);
    EXPECT_EQ(e.ListBox.items()[2], "[00:01.90]Zwei");
    // Stop keeps the editor open while recording.
    rig.form().StopBitBtn.click();
    EXPECT_TRUE(e.visible());
    e.SaveBitBtn.click();
    const std::string lrc = rig.media + "/Lied.lrc";
    EXPECT_EQ(readAll(lrc), "[ti: Song]\r\n[00:00.00]\r\n[00:00.08]Eins\r\n[00:01.90]Zwei\r\nDrei\r\n");
    EXPECT_EQ(readAll(rig.lyricsPath), "Song\r\n\r\nEins\r\nZwei\r\nDrei\r\n");  // the text stays
    // Loading the saved file and saving again changes nothing but the
    // title line: the title read keeps the blank after "[ti:".
    e.zeichnetext(lrc);
    EXPECT_EQ(e.caption(), "Song");
    e.SaveBitBtn.click();
    EXPECT_EQ(readAll(lrc), "[ti:  Song]\r\n[00:00.00]\r\n[00:00.08]Eins\r\n[00:01.90]Zwei\r\nDrei\r\n");
    // No temporary file is left beside it.
    int files = 0;
    for (const auto& d : fs::directory_iterator(rig.media)) files += d.path().filename().string()[0] == '.';
    EXPECT_EQ(files, 0);
}

// Lines as other programs write them: after "Aufnahme" and "Save" the file
// still holds every line, only the stamped one changed.
TEST(LyricsEditor, AufnahmeAndSaveKeepEveryLineOfAForeignFile) {
    const std::vector<std::string> file{"[ti:Lied]",
                                        "[ar:Jemand]",
                                        "[offset:0][00:00.17]Erste Zeile",
                                        "[00:03:50]Zweite",
                                        "[00:05,25]Gr\xC3\xBC\xC3\x9F" "e",
                                        "[ 00:07.00]sch\xF6n",
                                        "[00:09.00]F\xFCnfte"};
    KaraokeRig rig(crlf(file));
    TEditForm& e = rig.edit();
    rig.form().PlayBitBtn.click();
    // Every line listed at its time, each in its own encoding.
    ASSERT_EQ(e.ListBox.count(), 6);
    EXPECT_EQ(e.ListBox.items()[3], "[00:05.25]Grüße");
    EXPECT_EQ(e.ListBox.items()[4], "[00:07.00]schön");
    rig.advance(5400);
    EXPECT_EQ(rig.current(), "->   Grüße   <-");
    e.RecCheckBox.click();
    rig.advance(2000);
    rig.form().NextBitBtn.click();  // "schön" at 7300 ms
    e.SaveBitBtn.click();
    std::vector<std::string> want = file;
    want[0] = "[ti: Lied]";
    want.insert(want.begin() + 1, "[00:00.00]");
    want[6] = "[00:07.30]sch\xF6n";
    EXPECT_EQ(readAll(rig.lyricsPath), crlf(want));
}

TEST(LyricsEditor, NothingLoadedSavesNothingAndAFailedSaveSaysSo) {
    KaraokeRig rig("[00:00.00]\r\n[00:01.00]Eins\r\n");
    TEditForm& e = rig.edit();
    // A missing file: "Title", empty list, nothing saved (not even "Xxx.lrc").
    fs::current_path(rig.media);
    writeAll(rig.media + "/Xxx.lrc", "alt");
    e.zeichnetext(rig.media + "/fehlt.lrc");
    EXPECT_EQ(e.caption(), "Title");
    EXPECT_EQ(e.ListBox.count(), 0);
    EXPECT_TRUE(e.visible());
    e.RecCheckBox.click();
    e.SaveBitBtn.click();
    EXPECT_EQ(readAll(rig.media + "/Xxx.lrc"), "alt");
    EXPECT_EQ(rig.dialogs.count(DialogKind::Message), 0);

    // A read-only file is not replaced: the message, the old file whole.
    e.zeichnetext(rig.lyricsPath);
    fs::permissions(rig.lyricsPath, fs::perms::owner_read | fs::perms::group_read);
    e.SaveBitBtn.click();
    ASSERT_NE(rig.dialogs.last(DialogKind::Message), nullptr);
    EXPECT_EQ(rig.dialogs.last(DialogKind::Message)->text, "Fehler beim Speichern");
    EXPECT_EQ(readAll(rig.lyricsPath), "[00:00.00]\r\n[00:01.00]Eins\r\n");
}

}  // namespace
}  // namespace qb::singalo::testing

namespace qb::singalo::testing {
namespace {

TEST(SingaloDemo, FirstStartOffersTheDemoKaraokeFolderOnce) {
    struct Case {
        bool folderThere, stored;
        int answer;
        bool asked, used;
    };
    const Case cases[] = {{true, false, mrYes, true, true},
                          {true, false, mrNo, true, false},
                          {false, false, mrYes, false, false},
                          {true, true, mrYes, false, false}};
    for (const Case& c : cases) {
        SingaloRig rig;
        FixedKnownFolders folders;
        folders.setMusic(rig.media);
        rig.services.folders = &folders;
        const std::string karaoke = rig.media + "/Quillbrook Demo/Karaoke/";
        if (c.folderThere) rig.file("Quillbrook Demo/Karaoke/01_Nora_Lind_-_Sternenlied.mp3");
        if (c.stored) rig.useFolder(1, "Eigenes");
        // The demo library's own offer (demo_offer_test.cpp) was answered before.
        rig.storeString(DemoOffer::kAnswerValue, "Nein");
        rig.dialogs.answerMessage(c.answer);
        rig.start();
        EXPECT_EQ(rig.dialogs.count(DialogKind::Message), c.asked ? 1 : 0);
        EXPECT_EQ(rig.form().Ordner[0] == karaoke, c.used);
        if (c.used) {
            EXPECT_EQ(rig.titles(), std::vector<std::string>{"01 Nora Lind - Sternenlied"});
        }
    }
}

}  // namespace
}  // namespace qb::singalo::testing
