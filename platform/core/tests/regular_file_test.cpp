/*
 * Tests readRegularFile, openRegularFile and openRegularFileStream: a regular file is read whole
 * and opened in blocking mode with close-on-exec, while a folder, /dev/null, a missing path and a
 * FIFO case are refused.
 */
#include "platform/core/regular_file.h"

#include "platform/testing/fifo_probe.h"
#include "platform/testing/temp_home.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>

namespace qb {
namespace {

TEST(RegularFile, ReadsARegularFileInBlockingMode) {
    const std::string path = testing::makeTempDir("reg") + "/Song.ini";
    // The content is the 12-byte "Intro=1200\r\n" line followed by 40000 filler bytes, which is
    // why the size check expects 12 + 40000.
    std::ofstream(path, std::ios::binary) << std::string("Intro=1200\r\n") + std::string(40000, 'x');
    std::string content;
    ASSERT_TRUE(readRegularFile(path, content));
    EXPECT_EQ(content.size(), 12u + 40000u);
    const UniqueFd fd(openRegularFile(path));
    ASSERT_TRUE(fd);
    // O_NONBLOCK must be clear and FD_CLOEXEC set on the descriptor openRegularFile returns.
    EXPECT_EQ(::fcntl(fd.get(), F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(fd.get(), F_GETFD) & FD_CLOEXEC, 0);
}

TEST(RegularFile, RefusesWhatIsNotARegularFile) {
    const std::string dir = testing::makeTempDir("reg");
    std::string content = "old";
    for (const std::string& path : {dir, std::string("/dev/null"), dir + "/missing.ini"}) {
        EXPECT_EQ(openRegularFile(path), -1) << path;
        EXPECT_FALSE(readRegularFile(path, content)) << path;
        EXPECT_EQ(openRegularFileStream(path), nullptr) << path;
    }
    int fd = 0;
    // The open call must come back, yielding -1, and returnsBesideFifo must report true.
    EXPECT_TRUE(testing::returnsBesideFifo(dir + "/Song.mp3", [&] { fd = openRegularFile(dir + "/Song.mp3"); }));
    EXPECT_EQ(fd, -1);
}

}  // namespace
}  // namespace qb
