// The analysis log: what a crash, a changed title and a missing file do to it.

#include "tonello/analysis/analysis_store.h"
#include "platform/testing/temp_home.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>

namespace qb::analysis {
namespace {

namespace fs = std::filesystem;

// Reads the whole file byte for byte; a missing file gives an empty string.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

AnalysisRecord record(const std::string& path, double lufs, double tp, double bpm) {
    AnalysisRecord r;
    r.path = path;
    // This stamp is the same whatever the arguments, so lookups below build it with record("", 0,
    // 0, 0).stamp.
    r.stamp = {1234, 1700000000123456789};
    r.values = {lufs, tp, bpm};
    return r;
}

// Each call makes a new temporary directory, so the log does not exist yet.
std::string freshLog() { return qb::testing::makeTempDir("store") + "/Analyse.txt"; }

TEST(AnalysisStore, RecordsComeBackAfterARestartWithOddPathsAndUnreadableTitles) {
    const std::string log = freshLog();
    // The path holds a tab, a backslash and a newline, and it must come back unchanged from a log
    // of tab-separated lines.
    AnalysisRecord odd = record("/m/a\tb\\c\nd.mp3", -9.5, -0.3, 174.0);
    // The -inf values for silence must be written and read back as infinite.
    AnalysisRecord silent = record("/m/stille.wav", -std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(), 0.0);
    AnalysisRecord broken = record("/m/kaputt.mp3", 0, 0, 0);
    broken.readable = false;
    {
        // The inner scope ends this store before a second store reads the same log, as a restart
        // would.
        AnalysisStore s(log);
        std::string err;
        ASSERT_TRUE(s.load(err));
        for (const auto& r : {odd, silent, broken}) ASSERT_TRUE(s.append(r));
    }
    AnalysisStore s(log);
    std::string err;
    ASSERT_TRUE(s.load(err));
    EXPECT_EQ(s.size(), 3u);
    const auto a = s.find(odd.path, odd.stamp);
    ASSERT_TRUE(a);
    EXPECT_DOUBLE_EQ(a->values.lufs, -9.5);
    EXPECT_DOUBLE_EQ(a->values.truePeakDb, -0.3);
    EXPECT_DOUBLE_EQ(a->values.bpm, 174.0);
    const auto b = s.find(silent.path, silent.stamp);
    ASSERT_TRUE(b);
    EXPECT_TRUE(std::isinf(b->values.lufs));
    const auto c = s.find(broken.path, broken.stamp);
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->readable);
}

TEST(AnalysisStore, CrashWhileWritingLosesOnlyThatTitleAndTheNextLineStandsAlone) {
    const std::string log = freshLog();
    {
        AnalysisStore s(log);
        std::string err;
        ASSERT_TRUE(s.load(err));
        ASSERT_TRUE(s.append(record("/m/eins.mp3", -10, -1, 120)));
        ASSERT_TRUE(s.append(record("/m/zwei.mp3", -11, -2, 121)));
        ASSERT_TRUE(s.append(record("/m/drei.mp3", -12, -3, 122)));
    }
    // The crash: the last line half written (cut anywhere inside it).
    const std::string whole = readText(log);
    // Finds the start of the last line by searching from before the final newline. The cuts step
    // by 7 and stay below size - 1, so every cut leaves at least the line's last character off.
    const std::size_t lastStart = whole.rfind('\n', whole.size() - 2) + 1;
    for (std::size_t cut = lastStart + 1; cut < whole.size() - 1; cut += 7) {
        SCOPED_TRACE(cut);
        writeText(log, whole.substr(0, cut));
        AnalysisStore s(log);
        std::string err;
        ASSERT_TRUE(s.load(err));
        EXPECT_EQ(s.size(), 2u);
        EXPECT_TRUE(s.find("/m/zwei.mp3", record("", 0, 0, 0).stamp));
        EXPECT_FALSE(s.find("/m/drei.mp3", record("", 0, 0, 0).stamp));
        // Analysed again after the restart: the new line is whole on its own.
        ASSERT_TRUE(s.append(record("/m/drei.mp3", -12, -3, 122)));
        AnalysisStore again(log);
        ASSERT_TRUE(again.load(err));
        // Three records: the two that were kept plus the one analysed again; the torn fragment
        // adds none.
        EXPECT_EQ(again.size(), 3u);
        const auto r = again.find("/m/drei.mp3", record("", 0, 0, 0).stamp);
        ASSERT_TRUE(r);
        EXPECT_DOUBLE_EQ(r->values.bpm, 122.0);
    }
}

TEST(AnalysisStore, ChangedTitleIsNoLongerAnalysedAndAMissingOneHasNoRecord) {
    const std::string dir = qb::testing::makeTempDir("titles");
    const std::string title = dir + "/titel.mp3";
    // The file is 1000 bytes, so the second change below can restore the time and alter the size
    // alone.
    writeText(title, std::string(1000, 'x'));
    AnalysisStore s(dir + "/Analyse.txt");
    std::string err;
    ASSERT_TRUE(s.load(err));
    AnalysisRecord r = record(title, -8, -0.5, 128);
    // The record carries the file's real stamp, so findCurrent first matches and then stops
    // matching as the file changes.
    r.stamp = *stampOf(title);
    ASSERT_TRUE(s.append(r));
    EXPECT_TRUE(s.findCurrent(title));

    // Same size, other modification time (a tag edited in place).
    struct timespec times[2] = {{0, UTIME_OMIT}, {1600000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, title.c_str(), times, 0), 0);
    EXPECT_FALSE(s.findCurrent(title));
    // Back to the old time but another size.
    writeText(title, std::string(1001, 'x'));
    // Splitting mtimeNs into seconds and nanoseconds restores the exact recorded time, so only the
    // new size of 1001 bytes differs.
    times[1] = {r.stamp.mtimeNs / 1000000000, r.stamp.mtimeNs % 1000000000};
    ASSERT_EQ(::utimensat(AT_FDCWD, title.c_str(), times, 0), 0);
    EXPECT_FALSE(s.findCurrent(title));

    fs::remove(title);
    // A deleted file has no stamp, and findCurrent reports no record even though the log still
    // holds one.
    EXPECT_FALSE(stampOf(title));
    EXPECT_FALSE(s.findCurrent(title));
}

TEST(AnalysisStore, MissingLogIsEmptyAndMadeByTheFirstRecord) {
    const std::string log = freshLog();
    AnalysisStore s(log);
    std::string err;
    ASSERT_TRUE(s.load(err));
    EXPECT_EQ(s.size(), 0u);
    // load on a missing log succeeds and does not create the file.
    EXPECT_FALSE(fs::exists(log));
    ASSERT_TRUE(s.append(record("/m/eins.mp3", -10, -1, 120)));
    // The new file holds exactly the one formatted record and nothing before it.
    EXPECT_EQ(readText(log), formatRecord(record("/m/eins.mp3", -10, -1, 120)));
}

TEST(AnalysisStore, ReplacedLinesAreDroppedWhenTheyOutnumberTheLiveOnes) {
    const std::string log = freshLog();
    {
        AnalysisStore s(log);
        std::string err;
        ASSERT_TRUE(s.load(err));
        // Writes 100 records for one path with BPM 60 to 159; each one replaces the one before.
        for (int i = 0; i < 100; ++i) ASSERT_TRUE(s.append(record("/m/eins.mp3", -10, -1, 60 + i)));
        ASSERT_TRUE(s.append(record("/m/zwei.mp3", -10, -1, 90)));
    }
    AnalysisStore s(log);
    std::string err;
    ASSERT_TRUE(s.load(err));
    EXPECT_EQ(s.size(), 2u);
    // The last append wins: 60 + 99 = 159.
    EXPECT_DOUBLE_EQ(s.find("/m/eins.mp3", record("", 0, 0, 0).stamp)->values.bpm, 159.0);
    const std::string text = readText(log);
    // After the load the file holds only the two live lines, 2 newlines rather than 101, and no
    // file named after the log plus ".neu" is left behind.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    EXPECT_FALSE(fs::exists(log + ".neu"));
}

TEST(AnalysisStore, ForeignOrDamagedLinesAreSkipped) {
    // Each line, from the empty one to those with a nan value or a backslash before q, must be
    // refused rather than give a record.
    for (const char* line : {"", "nur ein Feld", "/m/a.mp3\t12\t34\t-10\t-1", "/m/a.mp3\tx\t34\t-",
                             "/m/a.mp3\t12\t34\t-10\tnan\t120", "/m/a\\q.mp3\t12\t34\t-"}) {
        SCOPED_TRACE(line);
        AnalysisRecord r;
        EXPECT_FALSE(parseRecord(line, r));
    }
}

// The window looks records up while the analysis thread (at the lowest
// priority) writes the log. Here the log is a pipe nobody reads, so the
// write stands still until the test reads it: a lookup must still answer,
// and the record being written is already found.
TEST(AnalysisStore, LookupDoesNotWaitForTheLogBeingWritten) {
    const std::string dir = qb::testing::makeTempDir("analysis");
    const std::string log = dir + "/Analyse.txt";
    // Opening a FIFO for writing blocks until a reader opens it, and that block is what holds
    // append still.
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    AnalysisStore store(log);
    const AnalysisRecord r = record("/musik/a.mp3", -9.0, -0.5, 128.0);
    std::thread writer([&] { store.append(r); });  // stands in open() until a reader comes
    // Polls every millisecond for up to 20 s and returns true as soon as find sees the record.
    auto lookup = std::async(std::launch::async, [&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            if (store.find(r.path, r.stamp))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    });
    // A lookup that waits for the write waits for as long as the pipe is not read.
    const bool answered = lookup.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    // A reader opened with O_NONBLOCK lets the writer's open return without this thread waiting
    // for data.
    const int reader = ::open(log.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // The reader stays open until append returns, because writing to a pipe that has no reader
    // fails.
    writer.join();
    ::close(reader);
    EXPECT_TRUE(answered);
    // The lookup must have found the record being written, not merely have returned.
    EXPECT_TRUE(lookup.get());
}

}  // namespace
}  // namespace qb::analysis
