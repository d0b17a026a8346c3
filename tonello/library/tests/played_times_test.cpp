/*
 * Checks the reading of play logs and how their times go back into list files. parsePlayLogLine
 * turns one log line into a moment and two names, and readPlayLog keeps only the lines it can
 * parse. resetPlayedTimes clears Gespielt in each record, and restorePlayedTimes writes logged
 * moments into the records whose names match exactly. The ListFiles fixture builds five records
 * whose other fields, and one reserved byte, must come through both steps unchanged.
 */
#include "tonello/library/played_times.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/datetime.h"
#include "platform/core/text.h"
#include "platform/testing/temp_home.h"
#include "tonello/library/list_file.h"

namespace qb {
namespace {

double at(int y, int mo, int d, int h, int mi, int s) { return encodeDateTime(CivilTime{y, mo, d, h, mi, s, 0}); }

// The log's date as midnight of its day; every line's time of day is placed relative to it.
const double kLogDate = at(2024, 3, 10, 0, 0, 0);

std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PlayLogLines, TimeNamesAndTheMorningAfter) {
    struct Case {
        std::string line;
        double moment;
        std::string interpret, titel;
    };
    const Case cases[] = {
        {"21:05:09R-> Artist - Title", at(2024, 3, 10, 21, 5, 9), "Artist", "Title"},
        {"06:00:00 -> A - B", at(2024, 3, 10, 6, 0, 0), "A", "B"},
        // The log of the evening runs on until 06:00: these are the next day.
        {"00:30:00 -> A - B", at(2024, 3, 11, 0, 30, 0), "A", "B"},
        {"05:59:59R-> A - B", at(2024, 3, 11, 5, 59, 59), "A", "B"},
        // Split at the first " - ".
        {"22:00:00 -> AC - DC - Live - Thunder", at(2024, 3, 10, 22, 0, 0), "AC", "DC - Live - Thunder"},
        {"22:00:00 -> Nur ein Name", at(2024, 3, 10, 22, 0, 0), "Nur ein Name", ""},
        {"22:00:00 ->  - ", at(2024, 3, 10, 22, 0, 0), "", ""},
        // Cut to the record's 31 bytes, at a whole character.
        {"22:00:00 -> " + std::string(30, 'x') + "\xC3\x84" + " - T", at(2024, 3, 10, 22, 0, 0), std::string(30, 'x'),
         "T"},
    };
    // The last case has 30 x and a two-byte Ä, 32 bytes in all, so the cut to 31 bytes drops the
    // whole Ä instead of keeping half of it.
    for (const Case& c : cases) {
        const auto e = parsePlayLogLine(c.line, kLogDate);
        ASSERT_TRUE(e) << c.line;
        EXPECT_NEAR(e->moment, c.moment, 1e-9) << c.line;
        EXPECT_EQ(e->interpret, c.interpret) << c.line;
        EXPECT_EQ(e->titel, c.titel) << c.line;
    }
    // Each of these breaks the form HH:MM:SS, then R or a space, then the arrow: an empty line,
    // plain text, a wrong arrow, a letter in the hour, hour 25, minute 61, a cut-off line, or
    // dashes between the digits.
    for (const char* other : {"", "Playlog", "21:05:09R=> A - B", "2a:05:09R-> A - B", "25:00:00R-> A - B",
                              "21:61:00R-> A - B", "21:05:09R-", "21-05-09R-> A - B"})
        EXPECT_FALSE(parsePlayLogLine(other, kLogDate)) << other;
}

TEST(PlayLogLines, ReadingALogSkipsOtherLinesAndOverlongOnes) {
    const std::string dir = testing::makeTempDir();
    const std::string log = dir + "/Playlog_20240310.log";
    ASSERT_TRUE(text::writeCrLfLines(
        log, {"21:05:09R-> A - B", "Kommentar", "22:00:00 -> " + std::string(250, 'x') + " - T", "23:00:00 -> C - D"}));
    std::vector<PlayLogEntry> entries;
    ASSERT_TRUE(readPlayLog(log, kLogDate, entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].interpret, "A");
    EXPECT_EQ(entries[1].titel, "D");
    // A missing log fails and leaves the vector at the two entries read before.
    EXPECT_FALSE(readPlayLog(dir + "/fehlt.log", kLogDate, entries));
    EXPECT_EQ(entries.size(), 2u);
}

// Gives each test a fresh list of five titles with known Gespielt moments, Intro 1000+k, Outro
// 9000+k, and 0x5A in reserved byte 100.
struct ListFiles : ::testing::Test {
    std::string dir = testing::makeTempDir();
    std::string list = dir + "/DateilistePop.dat";
    void SetUp() override {
        ASSERT_TRUE(createEmptyListFile(list));
        const struct {
            const char* artist;
            const char* title;
            double played;
        } titles[] = {
            {"A", "B", at(2024, 3, 10, 20, 0, 0)},  // logged twice below, the later wins
            {"C", "D", at(2024, 2, 1, 20, 0, 0)},   // logged on an earlier day only
            {"a", "B", at(2024, 3, 10, 21, 0, 0)},  // not the same name: case counts
            {"A", "B", 0},                          // the same names in another record
            {"E", "F", at(2024, 3, 11, 1, 0, 0)},
        };
        int k = 0;
        for (const auto& t : titles) {
            TitleRecord r;
            r.Interpret = t.artist;
            r.Titel = t.title;
            r.Gespielt = t.played;
            r.Intro = 1000 + k;
            r.Outro = 9000 + k;
            r.Pfad = "/musik/" + std::to_string(k++) + ".mp3";
            r.raw[100] = 0x5A;  // a reserved byte that must survive
            ASSERT_TRUE(appendTitleRecord(list, r));
        }
    }
    std::vector<TitleRecord> records() {
        std::vector<TitleRecord> all;
        EXPECT_TRUE(readAllTitleRecords(list, all));
        return all;
    }
};

TEST_F(ListFiles, ResetClearsEveryStartTimeAndNoOtherByte) {
    std::vector<std::uint8_t> before = fileBytes(list);
    ASSERT_TRUE(resetPlayedTimes(list));
    const std::vector<std::uint8_t> after = fileBytes(list);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t k = 0; k < after.size() / kTitleRecordSize; ++k)
        std::fill_n(before.begin() + static_cast<std::ptrdiff_t>(k * kTitleRecordSize + 88), 8, std::uint8_t{0});
    EXPECT_EQ(after, before);
    EXPECT_FALSE(resetPlayedTimes(dir + "/DateilisteFehlt.dat"));
}

TEST_F(ListFiles, RestoreBringsBackTheLoggedTimesByExactNames) {
    ASSERT_TRUE(resetPlayedTimes(list));
    std::vector<PlayLogEntry> log;
    for (const char* line : {"20:00:00 -> A - B", "21:30:00R-> A - B", "01:00:00 -> E - F", "22:00:00 -> X - Y"})
        log.push_back(*parsePlayLogLine(line, kLogDate));
    // The moments come from the four parsed entries; X - Y matches no record, so it changes
    // nothing.
    ASSERT_TRUE(restorePlayedTimes(list, PlayLogMoments(log)));
    const std::vector<TitleRecord> r = records();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].Gespielt, log[1].moment) << "the later line wins";
    // C - D was cleared by the reset and no line of this log names it, so its Gespielt stays 0.
    EXPECT_EQ(r[1].Gespielt, 0) << "logged on another day";
    EXPECT_EQ(r[2].Gespielt, 0) << "names compare with case";
    EXPECT_EQ(r[3].Gespielt, log[1].moment) << "every record of the names";
    EXPECT_NEAR(r[4].Gespielt, at(2024, 3, 11, 1, 0, 0), 1e-9) << "after midnight: the morning after the log's date";
    // Restoring writes only Gespielt: Intro, Outro and the reserved byte keep the values the
    // fixture gave them.
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(r[static_cast<std::size_t>(k)].Intro, 1000 + k);
        EXPECT_EQ(r[static_cast<std::size_t>(k)].Outro, 9000 + k);
        EXPECT_EQ(r[static_cast<std::size_t>(k)].raw[100], 0x5A);
    }
    EXPECT_TRUE(restorePlayedTimes(list, PlayLogMoments({}))) << "an empty log changes nothing";
    EXPECT_FALSE(restorePlayedTimes(dir + "/DateilisteFehlt.dat", PlayLogMoments(log)));
}

}  // namespace
}  // namespace qb
