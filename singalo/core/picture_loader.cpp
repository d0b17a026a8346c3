/*
 * Decodes pictures ahead of need on one background worker. request() queues jobs, run() takes them
 * one at a time, decodes and places each on a frame of the asked size and appends the result to
 * done_, and take() moves a finished frame out or asks for it again as wanted now. The queue,
 * done_, the busy key, the spare frame and stop_ are shared under mutex_. wake_ rouses the worker
 * for new work or shutdown, and idle_ tells waitIdle() that a job has ended.
 */
#include "singalo/core/picture_loader.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <utility>

#include "singalo/core/picture_show.h"

namespace qb::singalo {

namespace {
// Niceness of the worker: decoding yields to the user-interface thread.
constexpr int kWorkerNice = 10;
}  // namespace

// thread_ is declared last, so the worker starts only after mutex_, the queues and the flags are
// constructed.
PictureLoader::PictureLoader() : thread_([this] { run(); }) {}

PictureLoader::~PictureLoader() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // With the queue emptied, the worker finishes at most the picture it is decoding, and
        // stop_ ends its loop before it takes another job.
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

// A key counts as known while it is being made, while it waits in the queue, or while it is
// finished and not yet taken.
bool PictureLoader::known(const Key& k) const {
    if (busy_ && busyKey_ == k) return true;
    if (std::any_of(queue_.begin(), queue_.end(), [&](const Job& j) { return j.key == k; })) return true;
    return std::any_of(done_.begin(), done_.end(), [&](const Done& d) { return d.key == k; });
}

void PictureLoader::request(const std::string& path, int width, int height, bool first) {
    if (path.empty() || width <= 0 || height <= 0) return;
    const Key k{path, width, height};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (first) {
            // Only one picture is wanted now: an earlier one no longer is.
            std::erase_if(queue_, [&](const Job& j) { return j.now || j.key == k; });
            if (known(k)) return;
            queue_.push_front({k, true});
        } else {
            if (known(k)) return;
            queue_.push_back({k, false});
        }
        // Of the pictures asked for ahead, the oldest go.
        while (queue_.size() > kQueued) {
            // The first job not wanted now is the oldest ahead-request. For example, with kQueued
            // 2 and a queue of [now A, ahead B, ahead C], B goes.
            const auto ahead = std::find_if(queue_.begin(), queue_.end(), [](const Job& j) { return !j.now; });
            queue_.erase(ahead != queue_.end() ? ahead : queue_.begin());
        }
    }
    wake_.notify_one();
}

PictureLoader::Outcome PictureLoader::take(const std::string& path, int width, int height, Bitmap& frame) {
    const Key k{path, width, height};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A finished result is handed out once: after the erase, a second take() of the same key
        // asks for the picture again.
        const auto d = std::find_if(done_.begin(), done_.end(), [&](const Done& x) { return x.key == k; });
        if (d != done_.end()) {
            const bool ok = d->ok;
            if (ok) frame = std::move(d->frame);
            done_.erase(d);
            return ok ? Outcome::Ready : Outcome::Failed;
        }
        if (busy_ && busyKey_ == k) return Outcome::Pending;
    }
    // The picture is neither finished nor being made, so it is asked for as wanted now.
    request(path, width, height, true);
    return Outcome::Pending;
}

void PictureLoader::recycle(Bitmap frame) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The worker takes the spare for each picture it makes, so the one
    // swapped out is as a rule empty and nothing is freed here.
    std::swap(spare_, frame);
}

void PictureLoader::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.clear();
    done_.clear();
}

void PictureLoader::waitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return stop_ || (!busy_ && queue_.empty()); });
}

void PictureLoader::run() {
    // Passing the thread id from gettid lowers the priority of this worker thread only, not of the
    // whole process.
    setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), kWorkerNice);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) break;
        // busyKey_ and busy_ are set before the lock is dropped, so known() and take() see the job
        // as in progress while it decodes.
        busyKey_ = std::move(queue_.front().key);
        queue_.pop_front();
        busy_ = true;
        const Key k = busyKey_;
        // The lock is released during decoding, so calls from the user-interface thread do not
        // wait for the decoder.
        lock.unlock();
        Done d{k, false, {}};
        const Bitmap picture = loadPicture(k.path, k.width, k.height);
        // When decoding fails, ok stays false and the frame stays empty, so take() reports Failed.
        if (!picture.empty()) {
            lock.lock();
            Bitmap frame = std::move(spare_);
            spare_ = Bitmap();
            lock.unlock();
            // The spare from recycle() is reused only when its size matches the key; otherwise a
            // new black frame is made.
            if (frame.width() != k.width || frame.height() != k.height) frame = Bitmap(k.width, k.height, clBlack);
            placePicture(picture, frame);  // clears it first
            d.frame = std::move(frame);
            d.ok = true;
        }
        lock.lock();
        busy_ = false;
        // done_ keeps only the newest kKeptFrames results; older ones are dropped even when they
        // were never taken.
        done_.push_back(std::move(d));
        while (done_.size() > kKeptFrames) done_.erase(done_.begin());
        idle_.notify_all();
    }
    // busy_ is cleared and idle_ is signalled on exit, so a waitIdle() caller returns once stop_
    // is set.
    busy_ = false;
    idle_.notify_all();
}

}  // namespace qb::singalo
