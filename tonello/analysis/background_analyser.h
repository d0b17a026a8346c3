#pragma once
// Tonello's analysis of the whole library, in one background thread at the
// lowest priority (SCHED_IDLE, nice 19): every title of the given list files
// without a current record in the log (none yet, or its file changed) is
// decoded and measured, and its record appended. A title that cannot be
// decoded gets a record saying so and is not tried again until it changes;
// no message is shown. After a restart the log tells what is done, so the
// work goes on where it stopped.
//
// Threads:
//  - the worker thread owns everything it computes (the job's paths); it is
//    the only writer of done_, total_ and busy_ and of the log.
//  - the window's thread calls analyseLists() and progress() and looks up
//    records through store(); none of these waits for an analysis.
//  - job_ and stop_ are guarded by mutex_; store_ guards itself.

#include "tonello/analysis/analysis_store.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qb::analysis {

// "Analyse: 1.234 von 54.500" (German thousands separator).
std::string progressText(std::uint64_t done, std::uint64_t total);

class BackgroundAnalyser {
public:
    // logPath: the log in the data folder ("Analyse.txt"), read by the worker.
    explicit BackgroundAnalyser(std::string logPath);
    // Ends the worker; the decoding and measuring of the title in hand stop
    // within one piece of it.
    ~BackgroundAnalyser();
    BackgroundAnalyser(const BackgroundAnalyser&) = delete;
    BackgroundAnalyser& operator=(const BackgroundAnalyser&) = delete;

    // The titles of these list files (full paths) are the work from now on;
    // a job in progress is left after its current title.
    void analyseLists(std::vector<std::string> listFiles);

    struct Progress {
        std::uint64_t done = 0;   // titles with a current record (or missing files)
        std::uint64_t total = 0;  // titles of the job
        bool busy = false;        // the worker is at a job
    };
    Progress progress() const;

    const AnalysisStore& store() const { return store_; }

private:
    void run();
    void runJob(const std::vector<std::string>& listFiles);

    AnalysisStore store_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<std::vector<std::string>> job_;  // guarded by mutex_
    bool stop_ = false;                            // guarded by mutex_
    // Set (under mutex_) with a new job or the stop; the worker polls it
    // between titles and inside the measuring, without the lock. Relaxed: it carries no data, the job
    // itself is handed over under mutex_.
    std::atomic<bool> leave_{false};
    // Display-only counters, relaxed: the window shows whatever it reads.
    std::atomic<std::uint64_t> done_{0};
    std::atomic<std::uint64_t> total_{0};
    std::atomic<bool> busy_{false};
    std::thread thread_;  // last: starts after every member above exists
};

}  // namespace qb::analysis
