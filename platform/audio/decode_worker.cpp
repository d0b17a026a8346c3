/*
 * One thread owns every job, a SoundSource paired with its SoundBuffer, while UI-thread calls only
 * queue jobs, mixers or a wake signal under mutex_ and notify. Each turn the worker takes in new
 * jobs, lets each queued mixer collect its faded voices, drops cancelled or complete jobs, and
 * then decodes up to 12 pages of one job, preferring one whose wanted page is missing. nextPage
 * scans from the wanted page to the end, then wraps to the start. The destructor sets stop_ and
 * joins the thread.
 */
#include "platform/audio/decode_worker.h"

#include "platform/audio/mixer.h"

#include <algorithm>
#include <chrono>

namespace qb {

namespace {
constexpr std::int64_t kSlicePages = 12;  // about 1.1 s of sound per turn
}

// thread_ is the last member declared, so everything run() uses is constructed before the thread
// starts.
DecodeWorker::DecodeWorker() : thread_([this] { run(); }) {}

DecodeWorker::~DecodeWorker() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so the waiting worker's predicate sees it.
        stop_ = true;
    }
    cv_.notify_one();
    thread_.join();
}

void DecodeWorker::add(std::unique_ptr<SoundSource> source, std::shared_ptr<SoundBuffer> buffer) {
    {
        std::lock_guard lock(mutex_);
        incoming_.push_back(Job{std::move(source), std::move(buffer)});
        woken_ = true;
    }
    cv_.notify_one();
}

void DecodeWorker::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    cv_.notify_one();
}

void DecodeWorker::reapLater(Mixer* mixer) {
    {
        std::lock_guard lock(mutex_);
        // Each mixer is queued at most once.
        if (std::find(reap_.begin(), reap_.end(), mixer) == reap_.end()) reap_.push_back(mixer);
        woken_ = true;
    }
    cv_.notify_one();
}

void DecodeWorker::forget(Mixer* mixer) {
    // Taking the lock waits out a collect in progress; once this returns, the worker never touches
    // that mixer again.
    std::lock_guard lock(mutex_);
    std::erase(reap_, mixer);
}

std::size_t DecodeWorker::pending() const {
    std::lock_guard lock(mutex_);
    // Counts queued jobs plus the ones the worker held at its last update, which may include jobs
    // finished but not yet dropped.
    return incoming_.size() + active_;
}

std::int64_t DecodeWorker::nextPage(const SoundBuffer& b, bool& urgent) {
    const std::int64_t pages = b.pages();
    // A wanted frame past the end gives from == pages, so only the wrap-around scan runs.
    const std::int64_t from = std::clamp<std::int64_t>(b.wanted() / SoundBuffer::kPageFrames, 0, pages);
    // Urgent only when the page holding the wanted frame itself is missing.
    urgent = from < pages && !b.pageReady(from);
    for (std::int64_t p = from; p < pages; ++p)
        if (!b.pageReady(p)) return p;
    for (std::int64_t p = 0; p < from; ++p)
        if (!b.pageReady(p)) return p;
    return -1;
}

void DecodeWorker::run() {
    std::vector<Job> jobs;  // worker only
    std::size_t turn = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            active_ = jobs.size();
            const auto due = [&] { return stop_ || woken_ || !jobs.empty(); };
            // While mixers wait to be collected, the worker also wakes every 20 ms without a
            // signal to try again.
            if (reap_.empty()) cv_.wait(lock, due);
            else cv_.wait_for(lock, std::chrono::milliseconds(20), due);
            if (stop_) return;
            // Under the lock, so that forget() cannot let a mixer go meanwhile.
            std::erase_if(reap_, [](Mixer* m) { return !m->collect(); });
            // Cleared after the wait, so a signal that arrives during the decoding below triggers
            // another turn.
            woken_ = false;
            for (Job& j : incoming_) jobs.push_back(std::move(j));
            incoming_.clear();
            active_ = jobs.size();
        }
        // Drop what is freed or finished; the file closes here.
        std::erase_if(jobs, [](const Job& j) { return j.buffer->cancelled() || j.buffer->complete(); });
        if (jobs.empty()) continue;

        // An urgent job first, else the next in turn.
        std::size_t pick = turn++ % jobs.size();
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            bool urgent = false;
            if (nextPage(*jobs[i].buffer, urgent) >= 0 && urgent) {
                pick = i;
                break;
            }
        }
        Job& job = jobs[pick];
        SoundBuffer& b = *job.buffer;
        bool urgent = false;
        std::int64_t page = nextPage(b, urgent);
        // Kept so that a seek during the slice can be noticed.
        const std::int64_t wantedAtStart = b.wanted();
        // A slice ends after 12 pages, at the buffer's end, or at a page that is already ready, so
        // it only fills one run of missing pages.
        for (std::int64_t n = 0; n < kSlicePages && page >= 0 && page < b.pages() && !b.pageReady(page); ++n, ++page) {
            job.source->read(page * SoundBuffer::kPageFrames, b.pageData(page), b.pageFrames(page));
            // A non-negative shortEnd means the file ended early; the buffer is told where, before
            // the page is published.
            if (const std::int64_t end = job.source->shortEnd(); end >= 0) b.endAt(end);
            // Published only after its data and any early end are written.
            b.publish(page);
            if (b.cancelled() || b.wanted() != wantedAtStart) break;  // a seek: start over from there
        }
    }
}

}  // namespace qb
