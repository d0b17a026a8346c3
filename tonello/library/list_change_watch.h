#pragma once
// Whether an old list was written to since the scan read its marks, known
// without reading it again: the scan watches each old list (inotify) from
// before its one read during the walk, and the swap reads the list once more
// (CarriedMarks::sameAs) only when something may have written to it since.
//
// A write raises its event before the writing call returns, and the field
// writers of the suite write under a shared lock (list_file.h); so once the
// swap holds a list locked exclusively, every locked write that went before
// is in the queue. Only local file systems count: on a network share a
// write from another computer raises no event here, so such lists are
// always read again, as are lists whose watch could not be set, whose queue
// overflowed, or whose name now leads to another file.
//
// One inotify instance serves the whole process and stays open: closing one
// waits for the kernel to retire its watches, which can take milliseconds
// on a busy machine; each ListChangeWatch removes only its own watches. Used
// by one thread at a time (the scan's, the user-interface thread); no
// locking inside.

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qb {

class ListChangeWatch {
public:
    // What watch() set up for one list; `wd` < 0: not watched.
    struct Token {
        int wd = -1;
        dev_t dev = 0;
        ino_t ino = 0;
        std::uint64_t overflows = 0;  // queue overflows seen when it was set
    };

    ListChangeWatch() = default;
    ~ListChangeWatch();  // removes the watches it set
    ListChangeWatch(const ListChangeWatch&) = delete;
    ListChangeWatch& operator=(const ListChangeWatch&) = delete;

    // Starts watching the list open at `fd` under `path`, before it is read.
    Token watch(int fd, const std::string& path);
    // Whether the list open at `fdNow` (locked by the caller) is the file
    // `token` watches and nothing has written to it since watch(). False
    // whenever that is not certain.
    bool unchanged(const Token& token, int fdNow);

private:
    std::vector<int> mine_;  // the watch descriptors this one set
};

}  // namespace qb
