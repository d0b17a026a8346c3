#pragma once
// The old lists of a rescan, read on a thread of their own while the walk
// goes on.
//
// Each old list is opened, watched (ListChangeWatch, before the read) and
// its names and marks read into its CarriedMarks, one list after the other
// in the order given (the scan gives them in the order its walk meets
// them). The walk asks for a list with waitFor() when it adds that list's
// first title and waits only if the reader has not got that far: on a
// machine with a core to spare, reading 50,000 old titles leaves the walk's
// time as it is.
//
// Threads: the object, start, waitFor and finish belong to the scan's
// thread (the user-interface thread). Until finish() returns, the reading
// thread alone touches the Jobs' `marks` and `token` and the ListChangeWatch;
// a Job is the scan's again once waitFor(its index) has returned, and all of
// them after finish(). `mutex_` guards `done_` and `stop_`, and its
// unlock/lock pair is what makes a finished Job's contents visible to the
// scan's thread.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tonello/library/carried_marks.h"
#include "tonello/library/list_change_watch.h"

namespace qb {

class OldListReader {
public:
    struct Job {
        std::string path;
        CarriedMarks* marks;            // filled by the reader
        ListChangeWatch::Token* token;  // filled by the reader
    };

    OldListReader() = default;
    ~OldListReader() { finish(); }
    OldListReader(const OldListReader&) = delete;
    OldListReader& operator=(const OldListReader&) = delete;

    // Begins reading the jobs in their order; the targets must outlive
    // finish().
    void start(std::vector<Job> jobs, ListChangeWatch& changes);
    // Returns once job `index` is read (a list that cannot be opened is
    // read as empty). The wait is bounded by reading the lists before it
    // from the data folder: under a millisecond a list of 5,000 titles, as
    // long as the scan's thread would have spent reading them itself.
    void waitFor(std::size_t index);
    // Stops after the job being read and waits for the thread (that one
    // list at most); the jobs not begun stay unread.
    void finish();

private:
    void run();

    std::vector<Job> jobs_;
    ListChangeWatch* changes_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable progressed_;
    std::size_t done_ = 0;  // guarded by mutex_: jobs read, from the first
    bool stop_ = false;     // guarded by mutex_
};

}  // namespace qb
