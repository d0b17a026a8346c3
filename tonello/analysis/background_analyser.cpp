/*
 * Runs one worker thread at the lowest priority that takes the newest set of list files handed
 * over under mutex_, collects the distinct title paths in them, counts those the log already holds
 * for their current stamp, and decodes and measures the rest, appending one record for each. The
 * constructor starts the worker, which loads the log before waiting for work. analyseLists
 * replaces any job still waiting and sets leave_ so that a running job returns. The destructor
 * sets stop_ and leave_, then wakes and joins the worker. Only the worker writes done_, total_ and
 * busy_, and progress() reads them.
 */
#include "tonello/analysis/background_analyser.h"

#include "tonello/library/list_file.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cassert>
#include <unordered_set>

namespace qb::analysis {
namespace {

// Puts a point before each group of three digits counted from the right. For 54500, i = 2 leaves 5
// - 2 = 3 digits, so the result is "54.500"; numbers below 1000 get no point.
std::string groupedNumber(std::uint64_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0)
            out += '.';
        out += digits[i];
    }
    return out;
}

// This thread only: the decks' threads and the window keep their priority.
void lowerThisThread() {
    // SCHED_IDLE accepts only priority 0. The return values of both calls are ignored, so if
    // either call fails the worker keeps its former priority.
    sched_param none{};
    none.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
    setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
}

}  // namespace

std::string progressText(std::uint64_t done, std::uint64_t total) {
    std::string s = "Analyse: ";
    s += groupedNumber(done);
    s += " von ";
    s += groupedNumber(total);
    return s;
}

// The worker reads the log itself, so the constructor returns without waiting for that file.
BackgroundAnalyser::BackgroundAnalyser(std::string logPath)
    : store_(std::move(logPath)), thread_([this] { run(); }) {}

// leave_ stops a running job and an analyseFile in progress, and stop_ ends the wait in run, so
// the join also ends for a worker that is idle.
BackgroundAnalyser::~BackgroundAnalyser() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        leave_.store(true, std::memory_order_relaxed);
    }
    wake_.notify_all();
    thread_.join();
}

// A second call before the worker takes the job overwrites it, so only the latest lists are done;
// run clears leave_ again as it takes this job.
void BackgroundAnalyser::analyseLists(std::vector<std::string> listFiles) {
    {
        std::lock_guard lock(mutex_);
        job_ = std::move(listFiles);
        leave_.store(true, std::memory_order_relaxed);
    }
    wake_.notify_all();
}

// These are three separate relaxed loads, so a reading can pair the done_ of the last job with the
// total_ of a new one.
BackgroundAnalyser::Progress BackgroundAnalyser::progress() const {
    Progress p;
    p.done = done_.load(std::memory_order_relaxed);
    p.total = total_.load(std::memory_order_relaxed);
    p.busy = busy_.load(std::memory_order_relaxed);
    return p;
}

void BackgroundAnalyser::run() {
    lowerThisThread();
    std::string error;
    store_.load(error);  // an unreadable log: the records of this run stay in memory
    for (;;) {
        std::vector<std::string> job;
        {
            std::unique_lock lock(mutex_);
            // The predicate covers spurious wakeups and a job or stop set before the worker first
            // waits.
            wake_.wait(lock, [this] { return stop_ || job_.has_value(); });
            // stop_ is checked before the job, so a pending job is dropped on shutdown.
            if (stop_)
                return;
            job = std::move(*job_);
            job_.reset();
            // leave_ is cleared under the same lock that takes the job, so a leave_ set by a later
            // analyseLists cannot be cleared by mistake.
            leave_.store(false, std::memory_order_relaxed);
        }
        busy_.store(true, std::memory_order_relaxed);
        runJob(job);
        busy_.store(false, std::memory_order_relaxed);
    }
}

// Paths are kept in list order without empty or repeated entries, and a list that cannot be read
// is skipped. On an early return the counters keep their last values until the next job overwrites
// them.
void BackgroundAnalyser::runJob(const std::vector<std::string>& listFiles) {
    std::vector<std::string> paths;
    std::unordered_set<std::string> seen;
    std::vector<TitleRecord> records;
    for (const std::string& list : listFiles) {
        if (leave_.load(std::memory_order_relaxed))
            return;
        if (!readAllTitleRecords(list, records))
            continue;
        for (TitleRecord& r : records)
            if (!r.Pfad.empty() && seen.insert(r.Pfad).second)
                paths.push_back(std::move(r.Pfad));
    }
    total_.store(paths.size(), std::memory_order_relaxed);
    // Titles already measured count at once; the rest is the work.
    std::vector<std::pair<std::string, FileStamp>> todo;
    std::uint64_t done = 0;
    for (std::string& p : paths) {
        if (leave_.load(std::memory_order_relaxed))
            return;
        const std::optional<FileStamp> stamp = stampOf(p);
        // A title counts as done when its file has no stamp or the log holds a record for that
        // path and stamp. For example, 10 paths with 7 recorded set done to 7 before any decoding
        // starts.
        if (!stamp || store_.find(p, *stamp))
            ++done;  // a missing file cannot be measured: nothing to wait for
        else
            todo.emplace_back(std::move(p), *stamp);
    }
    done_.store(done, std::memory_order_relaxed);
    for (const auto& [path, stamp] : todo) {
        if (leave_.load(std::memory_order_relaxed))
            return;
        AnalysisRecord r;
        r.path = path;
        r.stamp = stamp;
        // Passing &leave_ lets analyseFile stop in the middle of a title. A record with readable
        // false is still stored, so an undecodable file is not tried again while its stamp stays
        // the same.
        r.readable = analyseFile(path, r.values, &leave_);
        if (leave_.load(std::memory_order_relaxed))
            return;  // cut short: measured again by the next job or run
        // Changed while being read: measured again by the next job.
        const std::optional<FileStamp> after = stampOf(path);
        // The record is appended only if the stamp after decoding equals the one before, but done
        // advances either way.
        if (after && *after == stamp)
            store_.append(r);
        done_.store(++done, std::memory_order_relaxed);
    }
    assert(done <= paths.size());
}

}  // namespace qb::analysis
