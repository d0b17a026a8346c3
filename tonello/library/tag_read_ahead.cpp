/*
 * Reads the ID3 tags of one run of names with two threads, the caller and a lazily started helper.
 * Both take file numbers from the shared counter next_ and publish each result through that
 * entry's ready flag. beginRun, get and endRun must come in that order per run. The helper enters
 * a run only while active_ holds and run_ is new to it, and endRun waits until helperIn_ is false.
 */
#include "tonello/library/tag_read_ahead.h"

#include <cassert>

namespace qb {

TagReadAhead::~TagReadAhead() { finish(); }

void TagReadAhead::finish() {
    // The run is ended first, so the helper is out of it before it is told to stop.
    if (inRun_) endRun();
    if (!helper_.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    helper_.join();
    // No lock is needed here: the helper has been joined.
    stop_ = false;  // the helper has ended: a later run starts a new one
}

void TagReadAhead::beginRun(int folderFd, std::vector<const char*> names) {
    assert(!inRun_);
    // The helper and both buffers are made on the first run, and again after finish().
    if (!helper_.joinable()) {
        own_ = std::make_unique<Id3HeadBuffer>();
        helpers_ = std::make_unique<Id3HeadBuffer>();
        helper_ = std::thread([this] { help(); });
    }
    folderFd_ = folderFd;
    names_ = std::move(names);
    // Entries only grow. Atomics cannot be moved, so a larger run gets a new array whose flags
    // start false; a reused array has its flags cleared.
    if (capacity_ < names_.size()) {
        capacity_ = names_.size();
        entries_ = std::make_unique<Entry[]>(capacity_);
    } else {
        for (std::size_t k = 0; k < names_.size(); ++k) entries_[k].ready.store(false, std::memory_order_relaxed);
    }
    // next_ is reset before run_ changes under the mutex, so the helper, entering through that
    // mutex, sees 0.
    next_.store(0, std::memory_order_relaxed);
    inRun_ = true;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++run_;
        active_ = true;
    }
    changed_.notify_all();
}

void TagReadAhead::read(std::size_t k, Id3HeadBuffer& buffer) {
    Entry& e = entries_[k];
    ReadId3At(folderFd_, names_[k], e.info, buffer);
    // The release store makes info whole for get's acquire load, and the notify wakes a get
    // blocked in wait.
    e.ready.store(true, std::memory_order_release);
    e.ready.notify_all();
}

const TitleInfo& TagReadAhead::get(std::size_t k) {
    assert(inRun_ && k < names_.size());
    Entry& e = entries_[k];
    while (!e.ready.load(std::memory_order_acquire)) {
        // While file k is unready, the caller reads the next free file. Once the counter has
        // passed the end, k must already be taken by the helper, so the caller waits on its flag.
        const std::size_t j = next_.fetch_add(1, std::memory_order_relaxed);
        if (j < names_.size()) read(j, *own_);
        else e.ready.wait(false, std::memory_order_acquire);  // the helper is reading it
    }
    return e.info;
}

void TagReadAhead::endRun() {
    assert(inRun_);
    std::unique_lock<std::mutex> lock(mutex_);
    active_ = false;
    // Returning only after the helper has left makes names_ and entries_ free to reuse in the next
    // run.
    changed_.wait(lock, [&] { return !helperIn_; });
    inRun_ = false;
}

void TagReadAhead::help() {
    std::uint64_t done = 0;  // the last run helped with
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // run_ != done keeps the helper from entering the same run twice.
        changed_.wait(lock, [&] { return stop_ || (active_ && run_ != done); });
        if (stop_) return;
        done = run_;
        helperIn_ = true;
        lock.unlock();
        const std::size_t n = names_.size();
        // The counter is drained without the lock; each number goes to one thread only.
        for (std::size_t j; (j = next_.fetch_add(1, std::memory_order_relaxed)) < n;) read(j, *helpers_);
        lock.lock();
        helperIn_ = false;
        changed_.notify_all();
    }
}

}  // namespace qb
