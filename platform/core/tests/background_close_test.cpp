#include "platform/core/background_close.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qb {
namespace {

// The read end of a pipe sees its end only once every write end is closed,
// so it tells whether each descriptor handed over was really closed.
TEST(BackgroundClose, EveryDescriptorHandedOverFromSeveralThreadsIsClosed) {
    constexpr int kThreads = 4, kEach = 50;
    std::vector<int> readEnds;
    std::vector<std::thread> threads;
    std::vector<std::vector<int>> writeEnds(kThreads);
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kEach; ++k) {
            int p[2];
            ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
            readEnds.push_back(p[0]);
            writeEnds[t].push_back(p[1]);
        }
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (const int fd : writeEnds[t]) closeInBackground(fd);
        });
    for (auto& th : threads) th.join();
    closeInBackground(-1);  // nothing to close: ignored
    waitForBackgroundCloses();
    for (const int r : readEnds) {
        char c;
        EXPECT_EQ(::read(r, &c, 1), 0) << "a write end is still open";
        ::close(r);
    }
}

}  // namespace
}  // namespace qb
