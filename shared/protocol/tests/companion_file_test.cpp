/*
 * Checks how the companion file's path is derived and how its lines are read, against real files
 * in a temporary folder. It also checks that a missing file or a FIFO under that name gives
 * nullopt, and how the start offset is summed.
 */
#include "shared/protocol/companion_file.h"

#include "platform/testing/fifo_probe.h"
#include "platform/testing/temp_home.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qb::protocol {
namespace {

struct CompanionFileTest : ::testing::Test {
    // Each test gets its own temporary folder.
    std::string dir = qb::testing::makeTempDir("companion");
    std::string music = dir + "/Artist - Song.mp3";
    // Written in binary mode so that "\r\n" reaches the file unchanged. Each call replaces the
    // companion file of the music file.
    void write(const std::string& content) { std::ofstream(dir + "/Artist - Song.ini", std::ios::binary) << content; }
};

TEST_F(CompanionFileTest, PathReplacesTheExtension) {
    EXPECT_EQ(companionPath("/m/Song.mp3"), "/m/Song.ini");
    EXPECT_EQ(companionPath("/m/a.b/Song.x.wav"), "/m/a.b/Song.x.ini");
    EXPECT_EQ(companionPath("/m/a.b/Song"), "/m/a.b/Song.ini");
}

TEST_F(CompanionFileTest, ReadsVideoAndIntroLines) {
    struct Case {
        std::string content;
        CompanionFile expected;
    };
    // Lower-case "video=" and other keys are ignored. " 500" (leading space), "99999999999" (too
    // big for an int) and "" are all refused, so that case ends with no intro. Empty content still
    // gives a CompanionFile, because the file exists.
    const Case cases[] = {
        {"Video=/home/dj/Videos/Mein Lied (live).mp4\r\nIntro=1200\r\n",
         {{"/home/dj/Videos/Mein Lied (live).mp4"}, 1200}},
        {"Video=/v/a.mp4\nIntro=1200\n", {{"/v/a.mp4"}, 1200}},  // LF only
        {"[Titel]\r\nVideo=/v/a.mp4\r\nvideo=/v/b.mp4\r\nKommentar=x\r\n", {{"/v/a.mp4"}, std::nullopt}},
        {"Video=/v/a.mp4\r\nVideo=/v/b.mp4\r\n", {{"/v/a.mp4", "/v/b.mp4"}, std::nullopt}},  // both, in order
        {"Intro=12a\r\nVideo=/v/a.mp4", {{"/v/a.mp4"}, std::nullopt}},                       // no line break at the end
        {"Intro=500\r\nIntro=12a\r\n", {{}, 500}},                                           // the bad one is ignored
        {"Intro=500\r\nIntro=-250\r\n", {{}, -250}},
        {"Intro= 500\r\nIntro=99999999999\r\nIntro=\r\n", {{}, std::nullopt}},
        {"", {}},
    };
    for (const auto& c : cases) {
        write(c.content);
        EXPECT_EQ(readCompanionFile(music), c.expected) << c.content;
    }
}

TEST_F(CompanionFileTest, AMissingFileGivesNothing) {
    EXPECT_EQ(readCompanionFile(music), std::nullopt);
    // A missing folder is handled the same way as a missing file.
    EXPECT_EQ(readCompanionFile(dir + "/nowhere/Song.mp3"), std::nullopt);
}

TEST_F(CompanionFileTest, AFifoNamedLikeTheFileIsNotRead) {
    // Set to a non-empty value first, so the check below proves that the read itself returned
    // nullopt.
    std::optional<CompanionFile> got = CompanionFile{};
    // The read must return instead of blocking on the FIFO.
    EXPECT_TRUE(qb::testing::returnsBesideFifo(dir + "/Artist - Song.ini", [&] { got = readCompanionFile(music); }));
    EXPECT_EQ(got, std::nullopt);
}

TEST_F(CompanionFileTest, TheStartOffsetAddsTheTitlesStartPoint) {
    EXPECT_EQ(announcedStartOffset({{"/v/a.mp4"}, 1200}, 3000), 4200);
    EXPECT_EQ(announcedStartOffset({{"/v/a.mp4"}, std::nullopt}, 3000), 0);
    // An intro of 0 still counts as set, unlike a missing one.
    EXPECT_EQ(announcedStartOffset({{}, 0}, 3000), 3000);
}

}  // namespace
}  // namespace qb::protocol
