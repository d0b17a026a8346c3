#pragma once
// The ID3 tags of a run of files in one folder, read by two threads at once:
// the scan's thread and a helper.
//
// A run is the music files of a folder between two of its subfolders (as a
// rule, all its files). Whoever is free takes the next file of the run that
// nobody has begun (one counter, taken by fetch_add); the scan asks for the
// files in order with get() and reads the next free one itself while the
// one it wants is still being read. So on a machine with a core to spare the
// reading of the tags is shared, and with none the scan reads on as before.
//
// Threads: the object, beginRun, get and endRun belong to the scan's thread.
// The helper touches a run only between beginRun and endRun: `names` and
// `folderFd` it only reads, and of `infos` only the entries it took. Its
// entry into and out of a run go through `mutex_` (`active_`, `helperIn_`).
// Each entry's `ready` flag is stored with release by the thread that read
// it and loaded with acquire by get(), so the TitleInfo it guards is whole
// when get() returns it. `next_` only hands out numbers: relaxed order is
// enough, the flags carry the data.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "shared/id3/id3_reader.h"

namespace qb {

class TagReadAhead {
public:
    TagReadAhead() = default;
    ~TagReadAhead();
    TagReadAhead(const TagReadAhead&) = delete;
    TagReadAhead& operator=(const TagReadAhead&) = delete;

    // Begins a run over `names` (file names in the folder open at folderFd;
    // the pointers and the folder stay valid until endRun()).
    void beginRun(int folderFd, std::vector<const char*> names);
    // The tag of the run's file k; asked for in order (0, 1, 2, ...). Waits
    // only while the helper reads that very file: one read of its head and
    // tail, which the scan's thread would otherwise make itself.
    const TitleInfo& get(std::size_t k);
    // Ends the run: returns once the helper has left it (after the one file
    // it may be reading). Also when not every file was asked for (a scan
    // that stops).
    void endRun();
    bool inRun() const { return inRun_; }
    // Ends the helper thread (a later run starts it again).
    void finish();

private:
    struct Entry {
        TitleInfo info;
        std::atomic<bool> ready{false};
    };

    void read(std::size_t k, Id3HeadBuffer& buffer);
    void help();

    // The run (see the header comment for who touches what).
    int folderFd_ = -1;
    std::vector<const char*> names_;
    std::unique_ptr<Entry[]> entries_;
    std::size_t capacity_ = 0;
    std::atomic<std::size_t> next_{0};
    bool inRun_ = false;  // the scan's thread only

    std::unique_ptr<Id3HeadBuffer> own_, helpers_;  // read buffers of the two threads
    std::thread helper_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t run_ = 0;  // guarded by mutex_: number of the latest run
    bool active_ = false;    // guarded by mutex_: run_ may be entered
    bool helperIn_ = false;  // guarded by mutex_: the helper works in run_
    bool stop_ = false;      // guarded by mutex_
};

}  // namespace qb
