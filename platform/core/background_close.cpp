#include "platform/core/background_close.h"

#include <cassert>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace qb {

namespace {

// The closing thread's state. It is made once and never destroyed: the
// detached thread may still be in close() while the program ends, and
// must not meet a destroyed mutex.
struct Closer {
    std::mutex mutex;
    std::condition_variable work;  // a descriptor was handed over
    std::condition_variable done;  // `closed` grew
    std::deque<int> queue;         // guarded by mutex
    std::uint64_t handed = 0;      // guarded by mutex: descriptors handed over so far
    std::uint64_t closed = 0;      // guarded by mutex: of those, closed

    Closer() { std::thread([this] { run(); }).detach(); }

    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            work.wait(lock, [&] { return !queue.empty(); });
            const int fd = queue.front();
            queue.pop_front();
            lock.unlock();
            ::close(fd);  // an error here has nobody left to tell: the file was only read
            lock.lock();
            ++closed;
            done.notify_all();
        }
    }
};

Closer& closer() {
    static Closer* const c = new Closer;
    return *c;
}

}  // namespace

void closeInBackground(int fd) {
    if (fd < 0) return;
    assert((::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0);
    Closer& c = closer();
    {
        const std::lock_guard<std::mutex> lock(c.mutex);
        c.queue.push_back(fd);
        ++c.handed;
    }
    c.work.notify_one();
}

void waitForBackgroundCloses() {
    Closer& c = closer();
    std::unique_lock<std::mutex> lock(c.mutex);
    const std::uint64_t until = c.handed;
    c.done.wait(lock, [&] { return c.closed >= until; });
}

}  // namespace qb
