#pragma once
// A call that may block for long (a folder listing on a slow or hanging
// share, a host name lookup while the name server does not answer) runs on
// a thread of its own; its result comes back to the user-interface thread.
//
// start() hands fn to a new thread and returns at once. The loop's timer
// (every kPollMs while a call runs) looks for the result and runs done(result)
// on the user-interface thread. waitFor(ms) lets a handler wait a short,
// bounded time, so that a fast call (a local folder) is done before the
// handler returns. A new start() supersedes a running call: its result is
// dropped. The thread is detached, so a call that never returns (a share
// that hangs) keeps nothing waiting, not even the program's end.
//
// Threads: the BackgroundCall object, start, waitFor, cancel and done belong
// to the user-interface thread. fn runs on the call's own thread and sees
// only what it captured; it meets the user-interface thread only in Slot
// (its mutex guards value and finished).

#include <cassert>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/core/event_loop.h"

namespace qb {

template <typename T>
class BackgroundCall {
public:
    static constexpr int kPollMs = 10;

    explicit BackgroundCall(EventLoop& loop) : loop_(loop) {}
    ~BackgroundCall() { cancel(); }
    BackgroundCall(const BackgroundCall&) = delete;
    BackgroundCall& operator=(const BackgroundCall&) = delete;

    // Runs fn on its own thread; done(result) follows on this thread. fn must
    // not throw (an exception ends the call with T{}).
    void start(std::function<T()> fn, std::function<void(T)> done) {
        cancel();
        auto slot = std::make_shared<Slot>();
        slot_ = slot;
        done_ = std::move(done);
        std::thread([slot, fn = std::move(fn)] {
            std::optional<T> v;
            try {
                v.emplace(fn());
            } catch (...) {
                v.emplace();
            }
            const std::lock_guard<std::mutex> lock(slot->mutex);
            slot->value = std::move(v);
            slot->finished = true;
            slot->cv.notify_all();
        }).detach();
        timer_ = loop_.startTimer(kPollMs, [this] { poll(); });
    }

    // Waits up to ms for the running call. When it ends in time, done has run
    // before this returns, and the answer is true.
    bool waitFor(int ms) {
        if (!slot_) return false;
        {
            std::unique_lock<std::mutex> lock(slot_->mutex);
            slot_->cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return slot_->finished; });
        }
        return poll();
    }

    // A call is running whose result has not been handed over yet.
    bool running() const { return slot_ != nullptr; }

    // Forgets the running call: its result is dropped, done never runs.
    void cancel() {
        if (timer_) loop_.stopTimer(timer_);
        timer_ = 0;
        slot_.reset();
        done_ = nullptr;
    }

private:
    struct Slot {
        std::mutex mutex;
        std::condition_variable cv;
        std::optional<T> value;  // guarded by mutex
        bool finished = false;   // guarded by mutex
    };

    // Hands a finished result to done; false while the call still runs.
    bool poll() {
        if (!slot_) return false;
        std::optional<T> v;
        {
            const std::lock_guard<std::mutex> lock(slot_->mutex);
            if (!slot_->finished) return false;
            v = std::move(slot_->value);
        }
        assert(v.has_value());
        std::function<void(T)> done = std::move(done_);
        cancel();
        // done may start the next call.
        if (done) done(std::move(*v));
        return true;
    }

    EventLoop& loop_;
    std::shared_ptr<Slot> slot_;
    std::function<void(T)> done_;
    EventLoop::TimerId timer_ = 0;
};

}  // namespace qb
