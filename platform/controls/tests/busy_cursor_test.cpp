// The busy cursor: nested uses show it once and end it once; a listener set
// or removed while it is busy sees it at once.
#include <gtest/gtest.h>

#include <vector>

#include "platform/controls/busy_cursor.h"

namespace qb {
namespace {

TEST(BusyCursor, NestedUsesTurnItOnOnceAndOffWhenTheLastEnds) {
    std::vector<bool> seen;
    BusyCursor::setListener([&](bool busy) { seen.push_back(busy); });
    EXPECT_FALSE(BusyCursor::busy());
    {
        BusyCursor outer;
        EXPECT_TRUE(BusyCursor::busy());
        {
            BusyCursor inner;
        }
        EXPECT_TRUE(BusyCursor::busy()) << "the outer work still runs";
        EXPECT_EQ(seen, (std::vector<bool>{true}));
    }
    EXPECT_FALSE(BusyCursor::busy());
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));

    // A listener that comes or goes while busy sees the state at once.
    seen.clear();
    BusyCursor::setListener({});
    {
        BusyCursor busy;
        BusyCursor::setListener([&](bool b) { seen.push_back(b); });
        EXPECT_EQ(seen, (std::vector<bool>{true}));
        BusyCursor::setListener({});
        EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    }
    EXPECT_EQ(seen.size(), 2u) << "a removed listener hears nothing more";
}

}  // namespace
}  // namespace qb
