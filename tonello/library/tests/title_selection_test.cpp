// Page names, search words and letter jumps of the title selection.
#include <gtest/gtest.h>

#include "tonello/library/title_page.h"
#include "tonello/library/title_search.h"
#include "tonello/library/title_record.h"

namespace qb {
namespace {

TEST(TitlePage, PageNamesFromListFileNames) {
    EXPECT_EQ(pageListName("DateilistePop.dat"), "Pop");
    EXPECT_EQ(pageListName("Dateiliste.dat"), "");
    // At most 35 characters are taken before the last four go.
    EXPECT_EQ(pageListName("Dateiliste" + std::string(40, 'x') + ".dat"), std::string(31, 'x'));
    EXPECT_EQ(pageListName("DateilisteÄrger.dat"), "Ärger");
    EXPECT_EQ(pageCaptionName("1_Schlager"), "Schlager");
    EXPECT_EQ(pageCaptionName("Ü_Schlager"), "Schlager");
    EXPECT_EQ(pageCaptionName("Schlager"), "Schlager");
    EXPECT_EQ(pageCaptionName("_"), "_");
}

TEST(TitleSearch, SearchWordsFoldAndNeedThreeCharacters) {
    struct Case {
        const char* text;
        bool valid;
        const char* first;
        const char* second;  // nullptr: one word
    };
    const Case cases[] = {
        {"ab", false, "", nullptr},         {"a.b", false, "", nullptr},   {"", false, "", nullptr},
        {"abc", true, "ABC", nullptr},      {"ä b", true, "AEB", nullptr}, {"sun+moon", true, "SUN", "MOON"},
        {"su+moon", false, "", nullptr},    {"sun+", true, "SUN", ""},
    };
    for (const Case& c : cases) {
        const auto w = parseSearchText(c.text);
        ASSERT_EQ(w.has_value(), c.valid) << c.text;
        if (!w) continue;
        EXPECT_EQ(w->first, c.first) << c.text;
        EXPECT_EQ(w->second.has_value(), c.second != nullptr) << c.text;
        if (c.second) {
            EXPECT_EQ(*w->second, c.second) << c.text;
        }
    }
    // The genre behind " / " never matches.
    const auto w = parseSearchText("disco");
    EXPECT_FALSE(itemMatches(*w, "      ABBA - Waterloo / Disco"));
    EXPECT_TRUE(itemMatches(*w, "      Disco Boys - Born / Pop"));
}

TEST(TitlePage, PlayedTimeTextWithinNineTenthsOfADay) {
    const double now = 46367.0 + 20.0 / 24;  // 20:00
    EXPECT_EQ(PlayedTimeText(now - 20.0 / 24, now), "00:00 ");
    EXPECT_EQ(PlayedTimeText(now - (21.0 * 60 + 35) / 1440, now), "22:25 ");
    EXPECT_EQ(PlayedTimeText(now - (21.0 * 60 + 37) / 1440, now), "      ");
    EXPECT_EQ(PlayedTimeText(0, now), "      ");
}

// The search tests pages it passes without building their items; it must
// agree with the items the page shows, prefix digits and odd names included.
TEST(TitleSearch, PageTestAgreesWithTheShownItems) {
    const double now = 46367.0 + 20.0 / 24;
    std::vector<TitleRecord> records(4);
    records[0].Interpret = "AC / DC";
    records[0].Titel = "Thunderstruck";
    records[1].Interpret = "Sonne";
    records[1].Titel = "Mond";
    records[1].Gespielt = now - 1.0 / 24;  // "19:00 "
    records[2].Interpret = std::string(31, 'x');
    records[2].Titel = std::string(31, 'y');
    records[2].Genre = "Thunder";
    records[3].Interpret = "Die Ärzte";
    records[3].Titel = "Schrei nach Liebe";
    for (const char* text : {"thunder", "ac", "acdc", "dc+thunder", "1900", "sonne+mond", "mond+sonne", "aerzte",
                             "xxxxyyyy", "liebe+schrei", "nichts"}) {
        const auto w = parseSearchText(text);
        if (!w) continue;
        for (bool swap : {false, true}) {
            bool shown = false;
            for (const std::string& item : genrePageItems(records, 3, swap, false, now))
                shown = shown || itemMatches(*w, item);
            EXPECT_EQ(genrePageMatches(*w, records, 3, swap, now), shown) << text << " swap " << swap;
        }
    }
}

}  // namespace
}  // namespace qb
