/*
 * Checks how play logs are named and written. A log's date is the day that began at 06:00 before
 * the given moment, the file is Playlog_ plus that date as yyyymmdd, and each line holds the start
 * time, a marker and the two names.
 */
#include "tonello/library/play_log.h"

#include <gtest/gtest.h>

#include "platform/core/datetime.h"
#include "platform/core/text.h"
#include "platform/testing/temp_home.h"

namespace qb {
namespace {

// Builds a moment as the double that encodeDateTime gives for this civil time.
double at(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    return encodeDateTime(CivilTime{y, mo, d, h, mi, s, ms});
}

TEST(PlayLog, LogDateTurnsAtSixInTheMorning) {
    struct Case {
        double now;
        const char* name;
    };
    const Case cases[] = {
        {at(2024, 3, 10, 5, 59, 59, 999), "Playlog_20240309.log"},
        {at(2024, 3, 10, 6, 0, 0), "Playlog_20240310.log"},
        {at(2024, 3, 10, 6, 0, 1), "Playlog_20240310.log"},
        {at(2024, 3, 10, 23, 59, 59), "Playlog_20240310.log"},
        {at(2024, 3, 11, 0, 30, 0), "Playlog_20240310.log"},
        {at(2024, 1, 1, 3, 0, 0), "Playlog_20231231.log"},
        {at(2024, 3, 1, 2, 0, 0), "Playlog_20240229.log"},
    };
    // Moments before 06:00 belong to the day before: 2024-03-01 at 02:00 falls on 2024-02-29, and
    // 2024-01-01 at 03:00 on the last day of 2023.
    for (const Case& c : cases) {
        const double logDate = playLogDate(c.now);
        // The log date has no time of day, only whole days.
        EXPECT_EQ(logDate, static_cast<double>(static_cast<long long>(logDate))) << "a whole day";
        EXPECT_EQ(playLogFileName(logDate), c.name) << formatDateTime(c.now);
    }
    EXPECT_EQ(playLogPath("/home/dj/Documents/Orvelia", playLogDate(at(2024, 3, 10, 20, 0, 0))),
              "/home/dj/Documents/Orvelia/Playlog_20240310.log");
}

TEST(PlayLog, LineFormat) {
    const double start = at(2024, 3, 10, 21, 5, 9, 400);
    // The true flag puts R right after the seconds and false a space; the 400 milliseconds are
    // dropped.
    EXPECT_EQ(playLogLine(start, true, "Artist", "Title"), "21:05:09R-> Artist - Title");
    EXPECT_EQ(playLogLine(at(2024, 3, 11, 0, 7, 3), false, "Die \xC3\x84rzte", "Lied"),
              "00:07:03 -> Die \xC3\x84rzte - Lied");
}

TEST(PlayLog, EnsureCreatesButNeverEmpties) {
    const std::string dir = testing::makeTempDir();
    const std::string path = dir + "/Playlog_20240310.log";
    // For a missing file ensurePlayLog makes an empty one; for an existing file it keeps the lines
    // already written, and it fails where the folder is missing.
    ASSERT_TRUE(ensurePlayLog(path));
    std::string content = "x";
    ASSERT_TRUE(text::readFile(path, content));
    EXPECT_EQ(content, "");
    ASSERT_TRUE(text::appendCrLfLine(path, "21:05:09R-> A - B"));
    ASSERT_TRUE(ensurePlayLog(path));
    ASSERT_TRUE(text::readFile(path, content));
    EXPECT_EQ(content, "21:05:09R-> A - B\r\n");
    EXPECT_FALSE(ensurePlayLog(dir + "/fehlt/Playlog.log"));
}

}  // namespace
}  // namespace qb
