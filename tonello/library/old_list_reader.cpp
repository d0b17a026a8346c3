/*
 * Runs the reading thread for old lists. For each job it opens the file, watches it, reads the
 * marks, closes it and then publishes progress under the mutex for waitFor.
 */
#include "tonello/library/old_list_reader.h"

#include <cassert>
#include <fcntl.h>
#include <unistd.h>

namespace qb {

void OldListReader::start(std::vector<Job> jobs, ListChangeWatch& changes) {
    assert(!thread_.joinable());
    jobs_ = std::move(jobs);
    changes_ = &changes;
    done_ = 0;
    stop_ = false;
    // With no jobs no thread starts, so waitFor must not be called; its assert requires a joinable
    // thread.
    if (!jobs_.empty()) thread_ = std::thread([this] { run(); });
}

void OldListReader::run() {
    for (std::size_t k = 0; k < jobs_.size(); ++k) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // stop_ is checked only between jobs, so finish waits out at most the list in hand.
            if (stop_) return;
        }
        const Job& job = jobs_[k];
        const int fd = ::open(job.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            *job.token = changes_->watch(fd, job.path);
            job.marks->read(fd);
            ::close(fd);
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // done_ counts lists finished from the first; a list that would not open still counts,
            // left unread.
            done_ = k + 1;
        }
        progressed_.notify_all();
    }
}

void OldListReader::waitFor(std::size_t index) {
    assert(index < jobs_.size() && thread_.joinable());
    std::unique_lock<std::mutex> lock(mutex_);
    progressed_.wait(lock, [&] { return done_ > index; });
}

void OldListReader::finish() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    thread_.join();
}

}  // namespace qb
