/*
 * Tests the in-process message bus against a virtual event loop. Each test registers windows whose
 * handler is a recorder that appends every delivered message to seen, then posts or sends and runs
 * the loop until idle to see what arrived. Posts wait in the loop until runUntilIdle, while sends
 * and copy data reach the handler at once, so the order in seen shows how the two interleave. The
 * fixture members are built in declaration order, so the loop exists before the bus that is given
 * it.
 */
#include "platform/messages/local_message_bus.h"

#include "platform/core/virtual_loop.h"

#include <gtest/gtest.h>

#include <vector>

namespace qb {
namespace {

// One delivered message reduced to its comparable fields; the defaulted == compares all five, so
// whole records can be checked with EXPECT_EQ.
struct Seen {
    MessageKind kind;
    std::uint32_t w;
    std::int32_t l;
    std::string text;
    bool sync;
    bool operator==(const Seen&) const = default;
};

struct LocalBusTest : ::testing::Test {
    VirtualLoop loop;
    LocalMessageBus bus{loop};
    std::vector<Seen> seen;
    // Makes a handler that records each message into seen and answers result; it captures this, so
    // it must not outlive the fixture.
    MessageBus::Handler recorder(std::int32_t result = 0) {
        return [this, result](const WindowMessage& m) {
            seen.push_back({m.kind, m.wParam, m.lParam, m.text, m.synchronous});
            return result;
        };
    }
};

TEST_F(LocalBusTest, PostsWaitForTheLoopAndKeepTheirOrder) {
    const WindowHandle h = bus.registerWindow("Preview", recorder());
    ASSERT_NE(h, 0u);
    // lParam is the negated index, e.g. post 5 carries -5, so a message whose w and l got out of
    // step would fail the comparison below.
    for (std::uint32_t i = 0; i < 100; ++i) EXPECT_TRUE(bus.postMessage(h, i, -static_cast<std::int32_t>(i)));
    EXPECT_TRUE(seen.empty());  // nothing runs inside postMessage
    loop.runUntilIdle();
    ASSERT_EQ(seen.size(), 100u);
    for (std::uint32_t i = 0; i < 100; ++i)
        EXPECT_EQ(seen[i], (Seen{MessageKind::PlayerCmd, i, -static_cast<std::int32_t>(i), "", false}));
}

TEST_F(LocalBusTest, SendsRunAtOnceAndReturnTheResult) {
    const WindowHandle h = bus.registerWindow("Info Orvelia", recorder(42));
    EXPECT_EQ(bus.sendMessage(h, 99, 0), 42);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].sync);
}

TEST_F(LocalBusTest, CopyDataIsCutLikeOnTheWireAndPrecedesTheCommand) {
    const WindowHandle h = bus.registerWindow("Singalo", recorder());
    std::string longText;
    for (int i = 0; i < 150; ++i) longText += "ö";
    EXPECT_TRUE(bus.postMessage(h, 8, 0));  // posted before: runs after the send
    EXPECT_TRUE(bus.sendCopyData(h, 7, longText));
    EXPECT_TRUE(bus.postMessage(h, 41, 500));
    EXPECT_TRUE(bus.sendCopyData(h, 7, ""));
    loop.runUntilIdle();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].kind, MessageKind::CopyData);
    // 150 two-byte characters make 300 bytes; only the first 254 reach the handler.
    EXPECT_EQ(seen[0].text, longText.substr(0, 254));
    EXPECT_EQ(seen[0].w, 7u);
    EXPECT_EQ(seen[1].kind, MessageKind::CopyData);
    EXPECT_EQ(seen[1].text, "");
    // The posts come after both copy data messages, though one of them was posted before either.
    EXPECT_EQ(seen[2].w, 8u);
    EXPECT_EQ(seen[3].w, 41u);
}

TEST_F(LocalBusTest, MissingWindowsTakeNothing) {
    EXPECT_EQ(bus.findWindow("Kinolux"), 0u);
    EXPECT_FALSE(bus.postMessage(0, 3, 0));
    EXPECT_FALSE(bus.postMessage(12345, 3, 0));
    EXPECT_EQ(bus.sendMessage(12345, 3, 0), 0);
    EXPECT_FALSE(bus.sendCopyData(12345, 0, "x"));

    // A window that closes with posts on their way gets none of them, and a
    // later window of the same caption does not inherit them.
    const WindowHandle h = bus.registerWindow("Kinolux", recorder());
    // The post is queued before the close; it is dropped even though a new window takes the same
    // caption, since that window gets a different handle.
    EXPECT_TRUE(bus.postMessage(h, 44, 1000));
    bus.unregisterWindow(h);
    const WindowHandle again = bus.registerWindow("Kinolux", recorder());
    EXPECT_NE(again, h);
    loop.runUntilIdle();
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(bus.postMessage(h, 44, 1000));
}

TEST_F(LocalBusTest, FindsTheNewestWindowOfTheExactCaption) {
    const WindowHandle older = bus.registerWindow("Orvelia", recorder());
    const WindowHandle info = bus.registerWindow("Info Orvelia", recorder());
    const WindowHandle newer = bus.registerWindow("Orvelia", recorder());
    EXPECT_EQ(bus.findWindow("Orvelia"), newer);
    EXPECT_EQ(bus.findWindow("Info Orvelia"), info);
    EXPECT_EQ(bus.findWindow("orvelia"), 0u);
    EXPECT_EQ(bus.findWindow("Info"), 0u);
    bus.unregisterWindow(newer);
    EXPECT_EQ(bus.findWindow("Orvelia"), older);
}

TEST_F(LocalBusTest, AHandlerMayCloseItsWindowAndPostFurther) {
    WindowHandle self = 0;
    WindowHandle other = bus.registerWindow("Singalo", recorder());
    // self is captured by reference, so it holds the real handle by the time the first post runs.
    self = bus.registerWindow("Kinolux", [&](const WindowMessage& m) {
        bus.postMessage(other, 43, 3);
        if (m.wParam == 3) bus.unregisterWindow(self);
        return 0;
    });
    bus.postMessage(self, 3, 0);
    // The handler posts to the other window on each call and closes itself on wParam 3, so the
    // first post closes the window and only one forwarded post arrives.
    bus.postMessage(self, 3, 0);  // arrives after the close: dropped
    loop.runUntilIdle();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].w, 43u);
    EXPECT_EQ(bus.findWindow("Kinolux"), 0u);
}

}  // namespace
}  // namespace qb
