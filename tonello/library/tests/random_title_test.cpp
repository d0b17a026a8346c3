/*
 * Checks pickRandomTitle and seededRandom. pickRandomTitle draws indexes of a page with the given
 * generator and turns down items that begin with a play time. seededRandom must give generators
 * that differ between calls.
 */
#include "tonello/library/random_title.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

struct Page {
    std::vector<std::string> items;
    int looks = 0;  // how many picks were made
    // Returns a callback that hands back item k and counts each call in looks, so a test can tell
    // how many draws were tried.
    std::function<std::string_view(int)> item() {
        return [this](int k) {
            ++looks;
            return std::string_view(items.at(static_cast<std::size_t>(k)));
        };
    }
};

TEST(RandomTitle, PlayedTitlesArePickedAgainUpToTheHundredthPick) {
    std::mt19937 random(7);
    Page played{{"21:05 A - B", "21:09 C - D", "20:58 E - F"}};
    // Every item starts with a time, so each draw is turned down until the last try, which is
    // taken anyway.
    const int k = pickRandomTitle(3, played.item(), random);
    EXPECT_GE(k, 0);
    EXPECT_LT(k, 3);
    EXPECT_EQ(played.looks, kRandomPickTries) << "all played: the 100th pick is taken";

    Page mixed{{"21:05 A", "21:06 B", "      C", "21:07 D", "21:08 E", "21:09 F"}};
    // Only index 2 has a blank time column, so every pick must land there.
    for (int run = 0; run < 50; ++run) EXPECT_EQ(pickRandomTitle(6, mixed.item(), random), 2);

    Page downloads{{"DL    /dl/a.mp3", "DL    /dl/b.mp3"}};
    EXPECT_GE(pickRandomTitle(2, downloads.item(), random), 0);
    EXPECT_EQ(downloads.looks, 1) << "a download title is taken at once";
    // An empty page gives -1 instead of an index.
    EXPECT_EQ(pickRandomTitle(0, downloads.item(), random), -1);
}

TEST(RandomTitle, EveryRunPicksInItsOwnOrder) {
    // Two runs started at the same moment still differ.
    std::vector<std::vector<int>> orders;
    for (int run = 0; run < 2; ++run) {
        std::mt19937 random = seededRandom();
        std::uniform_int_distribution<int> any(0, 999);
        std::vector<int> order;
        for (int i = 0; i < 20; ++i) order.push_back(any(random));
        orders.push_back(order);
    }
    EXPECT_NE(orders[0], orders[1]);
}

TEST(RandomTitle, PicksSpreadOverThePage) {
    std::mt19937 random = seededRandom();
    Page fresh{std::vector<std::string>(10, "      Titel")};
    std::vector<int> hits(10, 0);
    for (int i = 0; i < 2000; ++i) ++hits[static_cast<std::size_t>(pickRandomTitle(10, fresh.item(), random))];
    for (int h : hits) EXPECT_GT(h, 100);  // 200 expected each
}

}  // namespace
}  // namespace qb
