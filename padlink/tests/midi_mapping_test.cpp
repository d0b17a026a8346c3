// The mapping file: its lines, what they do to messages, reading the file.
#include "padlink/midi_mapping.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/testing/temp_home.h"
#include "shared/protocol/midi.h"

namespace qb::padlink {
namespace {

using protocol::packMidi;

// Covers "=" as an optional separator, a CRLF line end, hexadecimal statuses with "*", blank and
// comment lines, trailing comments and a fixed data 2.
const char* kExample =
    "# Pads of channel 1 to Tonello's notes of channel 2\n"
    "144 60 = 145 100      # pad 1: Play\n"
    "144 61   145 98\r\n"
    "0x90 *   0x92 *       # every other note of channel 1 to channel 3\n"
    "\n"
    "129 33   145 33 0     # note off of the take-over key as velocity 0\n"
    "176 16   181 47       # the crossfader\n";

TEST(MidiMapping, ReadsEachLineOfTheExample) {
    std::vector<std::string> problems;
    const MidiMapping m = MidiMapping::parse(kExample, &problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    // Each rule holds status, data 1, new status, new data 1 and new data 2, with -1 where the
    // line had "*" or nothing; 0x90 reads as 144 and 0x92 as 146.
    const std::vector<MidiMapRule> want = {
        {144, 60, 145, 100, -1}, {144, 61, 145, 98, -1}, {144, -1, 146, -1, -1},
        {129, 33, 145, 33, 0},   {176, 16, 181, 47, -1},
    };
    EXPECT_EQ(m.rules(), want);
}

TEST(MidiMapping, MapsMessagesByTheFirstLineThatMatches) {
    const MidiMapping m = MidiMapping::parse(kExample);
    struct Case {
        std::uint32_t in, out;
    };
    // A rule that matches status and data 1 replaces them and keeps data 2 unless the line fixes
    // one: 144 60 127 becomes 145 100 127.
    const Case cases[] = {
        {packMidi(144, 60, 127), packMidi(145, 100, 127)},  // velocity passes
        {packMidi(144, 60, 0), packMidi(145, 100, 0)},      // also 0
        {packMidi(144, 61, 5), packMidi(145, 98, 5)},
        {packMidi(144, 36, 9), packMidi(146, 36, 9)},   // the "*" line, after the exact ones
        {packMidi(129, 33, 64), packMidi(145, 33, 0)},  // a fixed data 2
        {packMidi(176, 16, 115), packMidi(181, 47, 115)},
        {packMidi(176, 17, 115), packMidi(176, 17, 115)},  // no line: unchanged
        {packMidi(145, 60, 1), packMidi(145, 60, 1)},      // another channel: unchanged
        {packMidi(128, 60, 1), packMidi(128, 60, 1)},
    };
    for (const Case& c : cases) EXPECT_EQ(m.apply(c.in), c.out) << c.in;

    // Without a mapping, and with an empty file, everything passes unchanged.
    for (const MidiMapping& none : {MidiMapping{}, MidiMapping::parse("# nothing yet\n\n")})
        for (const Case& c : cases) EXPECT_EQ(none.apply(c.in), c.in);
}

TEST(MidiMapping, SkipsAndReportsLinesThatDoNotRead) {
    struct Case {
        const char* line;
        const char* reason;  // part of the report
    };
    // Refused: wrong field counts, a status below 128 or of 240, data 1 above 127 or negative, a
    // new data 2 of "*" or above 127, and numbers that are not plain integers.
    const Case cases[] = {
        {"144 60 145", "expected"},
        {"144 60 145 100 1 2", "expected"},
        {"144 60 = = 145 100", "new status \"=\""},
        {"127 60 145 100", "status \"127\""},
        {"240 60 145 100", "status \"240\""},
        {"144 60 145.0 100", "new status"},
        {"144 128 145 100", "data 1 \"128\""},
        {"144 -1 145 100", "data 1"},
        {"144 60 145 x", "new data 1"},
        {"144 60 145 100 *", "new data 2"},
        {"144 60 145 100 200", "new data 2"},
        {"0x 60 145 100", "status"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        const std::string text = std::string("176 16 181 47\n") + c.line + "\n144 60 145 100\n";
        const MidiMapping m = MidiMapping::parse(text, &problems);
        ASSERT_EQ(problems.size(), 1u) << c.line;
        // rfind at position 0 checks that the report begins with the line prefix.
        EXPECT_EQ(problems[0].rfind("line 2: ", 0), 0u) << problems[0];
        EXPECT_NE(problems[0].find(c.reason), std::string::npos) << problems[0];
        EXPECT_EQ(m.rules().size(), 2u) << c.line;  // the good lines still apply
    }
}

TEST(MidiMapping, LoadsTheFileAndTakesAMissingOneAsEmpty) {
    const std::string dir = testing::makeTempDir("map");
    std::vector<std::string> problems;
    // A missing file loads as an empty mapping and adds no problem.
    EXPECT_TRUE(MidiMapping::load(dir + "/Padlink.txt", &problems).empty());
    EXPECT_TRUE(problems.empty());

    std::ofstream(dir + "/Padlink.txt") << kExample;
    EXPECT_EQ(MidiMapping::load(dir + "/Padlink.txt", &problems).rules().size(), 5u);
    EXPECT_TRUE(problems.empty());

    EXPECT_TRUE(MidiMapping::load(dir, &problems).empty());  // a folder is no mapping file
    // Only the folder adds a problem; the two earlier loads left the list empty.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("cannot be read"), std::string::npos);
}

}  // namespace
}  // namespace qb::padlink
