/*
 * Tests for the range controls TrackBar, ScrollBar and ProgressBar, placed on a RangeForm whose
 * TrackBar Ls has the range 0..127 and records each position it reports. The tests check that
 * positions are clamped, that onChange runs only when the position really moves, that narrowing or
 * reversing a range drags the position and the other bound along, and that a selection is clamped
 * and kept in order without calling onChange.
 */
#include <gtest/gtest.h>

#include "platform/controls/form.h"
#include "platform/controls/ranges.h"

using namespace qb;

namespace {

struct RangeForm : Form {
    RangeForm() : Form("RangeForm") {
        Ls.setRange(0, 127);
        // Each call appends the position at that moment, so `seen` lists every change in order.
        Ls.onChange = [this] { seen.push_back(Ls.position()); };
    }
    TrackBar Ls{this, "Ls"};
    ScrollBar Ueberblend{this, "Ueberblend"};
    ProgressBar Progress{this, "Progress"};
    std::vector<int> seen;
};

}  // namespace

TEST(TrackBar, PositionIsClampedAndEachRealChangeRunsOnChangeOnce) {
    struct Case {
        int set;
        int expect;
    };
    RangeForm f;
    // The 128 and 0 cases land on the value already held, so no onChange is expected for them.
    const Case cases[] = {{64, 64}, {500, 127}, {128, 127}, {-3, 0}, {0, 0}, {27, 27}};
    std::vector<int> expectSeen;
    int last = f.Ls.position();
    for (const auto& c : cases) {
        f.Ls.setPosition(c.set);
        EXPECT_EQ(f.Ls.position(), c.expect) << "set " << c.set;
        // A set that clamps onto the previous value changes nothing and must not be recorded.
        if (c.expect != last) expectSeen.push_back(c.expect);
        last = c.expect;
    }
    EXPECT_EQ(f.seen, expectSeen);
}

TEST(TrackBar, NarrowingTheRangeMovesThePositionAndTellsOnce) {
    RangeForm f;
    f.Ls.setPosition(100);
    f.seen.clear();
    f.Ls.setMax(90);
    EXPECT_EQ(f.Ls.position(), 90);
    f.Ls.setMin(95);  // a min above max takes max with it
    EXPECT_EQ(f.Ls.min(), 95);
    EXPECT_EQ(f.Ls.max(), 95);
    EXPECT_EQ(f.Ls.position(), 95);
    f.Ls.setRange(10, 200);  // position inside: nothing
    // 90 comes from setMax and 95 from setMin; setRange(10, 200) leaves 95 inside and adds
    // nothing.
    EXPECT_EQ(f.seen, (std::vector<int>{90, 95}));
    // A max below min is lifted to min, so the range becomes 50..50.
    f.Ls.setRange(50, 20);
    EXPECT_EQ(f.Ls.max(), 50);
}

TEST(ScrollBarAndProgressBar, ShareTheClampedRange) {
    RangeForm f;
    int changes = 0;
    f.Ueberblend.onChange = [&] { ++changes; };
    // The position rises to the new min 2, and that counts as one change.
    f.Ueberblend.setRange(2, 60);
    EXPECT_EQ(f.Ueberblend.position(), 2);
    EXPECT_EQ(changes, 1);
    f.Ueberblend.setPosition(10);
    EXPECT_EQ(changes, 2);
    f.Progress.setMax(5);
    f.Progress.step = 2;
    // Four steps of 2 would pass 5, but the position stops at max 5.
    for (int i = 0; i < 4; ++i) f.Progress.stepIt();
    EXPECT_EQ(f.Progress.position(), 5);
}

TEST(TrackBar, SelectionStaysInsideTheRangeAndInOrder) {
    struct Case {
        int start, end;
        int expectStart, expectEnd;
    };
    RangeForm f;
    // {50, 20} lifts the end to the start; {-5, 300} is cut to 0..127.
    const Case cases[] = {{10, 40, 10, 40}, {-5, 300, 0, 127}, {50, 20, 50, 50}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        f.Ls.setSelection(c.start, c.end);
        EXPECT_EQ(f.Ls.selStart(), c.expectStart) << c.start << ".." << c.end;
        EXPECT_EQ(f.Ls.selEnd(), c.expectEnd) << c.start << ".." << c.end;
    }
    f.Ls.setSelEnd(30);
    f.Ls.setSelStart(40);  // a start behind the end takes the end with it
    EXPECT_EQ(f.Ls.selStart(), 40);
    EXPECT_EQ(f.Ls.selEnd(), 40);
    EXPECT_TRUE(f.seen.empty());  // the selection is not the position
}
