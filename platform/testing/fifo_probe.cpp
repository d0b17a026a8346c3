#include "platform/testing/fifo_probe.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qb::testing {

bool returnsBesideFifo(const std::string& path, const std::function<void()>& read) {
    if (::mkfifo(path.c_str(), 0600) != 0) return false;
    // Release/acquire: the probing thread sees done only after read returned.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        read();
        done.store(true, std::memory_order_release);
    });
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (!done.load(std::memory_order_acquire) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool inTime = done.load(std::memory_order_acquire);
    // A reader waiting in open() is let go by a writer that opens and closes.
    while (!done.load(std::memory_order_acquire)) {
        const int w = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (w >= 0) ::close(w);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    worker.join();
    return inTime;
}

}  // namespace qb::testing
