/*
 * Tests the frame codec: the exact little-endian header, the fixed zero-filled CopyData buffer,
 * round trips of every field, partial input that must wait for more bytes, rejection of malformed
 * headers, whole-character truncation of CopyData text and the 4-byte reply. Frames are built with
 * encodeFrame and read back with decodeFrame, which reports Complete, NeedMore or Broken and the
 * byte count it consumed.
 */
#include "platform/messages/wire_frame.h"

#include <gtest/gtest.h>

#include <string>

namespace qb::messages {
namespace {

// Builds long inputs for the truncation cases; repeat("ä", 150) is 300 bytes because each "ä" is
// two UTF-8 bytes.
std::string repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(WireFrame, HeaderIsLittleEndianAsTheTableSays) {
    WindowMessage m;
    m.kind = MessageKind::PlayerCmd;
    m.wParam = 0x01020304;
    m.lParam = -2;
    m.synchronous = true;
    const std::string f = encodeFrame(m);
    // Six little-endian words in order: magic, kind 1 (PlayerCmd), flags 1 (synchronous), wParam
    // 0x01020304 with its lowest byte first, lParam -2 as its two's complement fe ff ff ff, and
    // payload length 0.
    const std::string expected = std::string("QBM1") + std::string("\x01\0\0\0", 4) + std::string("\x01\0\0\0", 4) +
                                 std::string("\x04\x03\x02\x01", 4) + std::string("\xfe\xff\xff\xff", 4) +
                                 std::string("\0\0\0\0", 4);
    EXPECT_EQ(f, expected);
}

TEST(WireFrame, CopyDataCarriesAZeroFilledBufferOf255Bytes) {
    WindowMessage m;
    m.kind = MessageKind::CopyData;
    m.wParam = 4711;
    m.text = "/musik/a b.mp4";
    const std::string f = encodeFrame(m);
    ASSERT_EQ(f.size(), kFrameHeaderBytes + 255);
    // Offset 20 holds the payload length 255, and the text starts right after the 24-byte header.
    EXPECT_EQ(f.substr(20, 4), std::string("\xff\0\0\0", 4));
    EXPECT_EQ(f.substr(24, m.text.size()), m.text);
    // The 14-byte path is followed by 255 - 14 = 241 zero bytes, so a CopyData frame always has
    // the same size.
    EXPECT_EQ(f.substr(24 + m.text.size()), std::string(255 - m.text.size(), '\0'));
}

TEST(WireFrame, RoundTripsEveryField) {
    // The cases cover an all-ones wParam, both lParam extremes, an empty CopyData text, a
    // non-ASCII text and both values of the synchronous flag.
    const WindowMessage cases[] = {
        {MessageKind::PlayerCmd, 0, 0, "", false},
        {MessageKind::PlayerCmd, 0xFFFFFFFFu, INT32_MIN, "", true},
        {MessageKind::PlayerCmd, 145 + 256 * 100 + 65536 * 1, INT32_MAX, "", false},
        {MessageKind::CopyData, 12345, 0, "", true},
        {MessageKind::CopyData, 1, 0, "Grüße/Datei.mp3", true},
    };
    for (const auto& m : cases) {
        // The appended magic checks that decoding stops at its own frame: used must equal the
        // frame's length and leave the next frame's four bytes unread.
        const std::string f = encodeFrame(m) + "QBM1";  // the start of the next frame
        WindowMessage back;
        std::size_t used = 0;
        ASSERT_EQ(decodeFrame(f, back, used), FrameStatus::Complete);
        EXPECT_EQ(used, f.size() - 4);
        EXPECT_EQ(back.kind, m.kind);
        EXPECT_EQ(back.wParam, m.wParam);
        EXPECT_EQ(back.lParam, m.lParam);
        EXPECT_EQ(back.text, m.text);
        EXPECT_EQ(back.synchronous, m.synchronous);
    }
}

TEST(WireFrame, EveryPrefixOfAFrameNeedsMore) {
    WindowMessage m;
    m.kind = MessageKind::CopyData;
    m.text = "x";
    const std::string f = encodeFrame(m);
    // Every strict prefix, whether it ends inside the magic, the header or the payload, must ask
    // for more input rather than fail.
    for (std::size_t n = 1; n < f.size(); ++n) {
        WindowMessage back;
        std::size_t used = 0;
        EXPECT_EQ(decodeFrame(std::string_view(f).substr(0, n), back, used), FrameStatus::NeedMore) << n;
    }
}

TEST(WireFrame, BrokenFramesAreRecognised) {
    WindowMessage m;
    const std::string good = encodeFrame(m);
    // Copies the good PlayerCmd frame and overwrites bytes at one offset, so each case breaks
    // exactly one header check.
    auto with = [&](std::size_t at, std::string bytes) {
        std::string f = good;
        f.replace(at, bytes.size(), bytes);
        return f;
    };
    // The absurd length is refused at once because the length must be exactly 0 or 255; the
    // decoder never waits for bytes it cannot get.
    const std::string cases[] = {
        with(0, "XBM1"),
        with(4, std::string("\x03\0\0\0", 4)),         // unknown kind
        with(4, std::string("\0\0\0\0", 4)),           // kind 0
        with(8, std::string("\x02\0\0\0", 4)),         // unknown flag
        with(20, std::string("\x01\0\0\0", 4)),        // payload on a command
        with(4, std::string("\x02\0\0\0", 4)),         // copy data without its buffer
        with(20, std::string("\xff\xff\xff\xff", 4)),  // absurd length
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        WindowMessage back;
        std::size_t used = 0;
        EXPECT_EQ(decodeFrame(cases[i], back, used), FrameStatus::Broken) << i;
    }
    // Garbage is refused as soon as its first bytes show it, not after 24 bytes.
    WindowMessage back;
    std::size_t used = 0;
    // "QX" already differs from the magic in its second byte, while "QB" is still a valid start
    // and needs more input.
    EXPECT_EQ(decodeFrame("QX", back, used), FrameStatus::Broken);
    EXPECT_EQ(decodeFrame("QB", back, used), FrameStatus::NeedMore);
}

TEST(WireFrame, CopyDataTextIsCutAtAWholeCharacterWithin254Bytes) {
    struct Case {
        std::string in;
        std::string out;
    };
    // With a 254-byte limit, "a" plus 126 "ä" is 1 + 252 = 253 bytes and another "ä" would end at
    // byte 255; 252 "a" leave two bytes, too few for the three-byte "€".
    const Case cases[] = {
        {"", ""},
        {repeat("a", 254), repeat("a", 254)},
        {repeat("a", 300), repeat("a", 254)},
        {repeat("ä", 150), repeat("ä", 127)},              // 300 bytes -> 254
        {"a" + repeat("ä", 150), "a" + repeat("ä", 126)},  // the next "ä" would end at byte 255
        {repeat("a", 252) + "€", repeat("a", 252)},        // three bytes do not fit into two
        {std::string("ab\0cd", 5), "ab"},                  // the text ends at its first zero
    };
    for (const auto& c : cases) EXPECT_EQ(copyDataText(c.in), c.out) << c.in.size();

    // The encoder applies the same cut, so 300 bytes of "ä" come back as 127 characters, and at
    // least one zero byte follows the text in the 255-byte buffer.
    WindowMessage m;
    m.kind = MessageKind::CopyData;
    m.text = repeat("ä", 150);
    WindowMessage back;
    std::size_t used = 0;
    ASSERT_EQ(decodeFrame(encodeFrame(m), back, used), FrameStatus::Complete);
    EXPECT_EQ(back.text, repeat("ä", 127));
}

TEST(WireFrame, ReplyIsSigned32BitLittleEndian) {
    // Round trips the reply at zero, small values and both extremes, and checks its byte order
    // with -2.
    for (std::int32_t v : {0, 1, -1, 16, INT32_MIN, INT32_MAX}) {
        const std::string r = encodeReply(v);
        ASSERT_EQ(r.size(), 4u);
        EXPECT_EQ(decodeReply(r), v);
    }
    EXPECT_EQ(encodeReply(-2), std::string("\xfe\xff\xff\xff", 4));
}

}  // namespace
}  // namespace qb::messages
