#pragma once
// The pictures of the show, decoded and placed on a screen-sized frame by a
// worker thread ahead of their time, so that the user-interface thread only
// takes the finished frame (a move, no decoding) when the blend begins.
//
// Threads: request(), take(), clear() and waitIdle() are called by the
// user-interface thread; the worker thread runs loadPicture and placePicture
// (picture_show.h, pure functions). queue_, busy_, done_ and stop_ are
// guarded by mutex_; the worker holds it only to take a job or to put its
// result, never while it decodes. The worker runs at a lower priority than
// the user-interface thread, so that a busy machine still answers messages.
//
// Memory: at most kKeptFrames finished frames and one frame being made,
// each width × height × 4 bytes, plus the one decoder at work (its bound is
// stated in platform/media/jpeg_picture.h: under 2 MB for a baseline JPEG,
// up to 320 MiB for a 50 MP progressive one).

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/controls/image.h"

namespace qb::singalo {

class PictureLoader {
public:
    static constexpr std::size_t kKeptFrames = 2;
    static constexpr std::size_t kQueued = 2;

    PictureLoader();
    ~PictureLoader();  // waits for a picture being decoded, drops the rest
    PictureLoader(const PictureLoader&) = delete;
    PictureLoader& operator=(const PictureLoader&) = delete;

    // Ask for the picture file path as a frame of width × height. first: it
    // is wanted now, before what was asked for ahead (and instead of what was
    // wanted now before). A picture asked for, being made or finished is not
    // asked for twice; of the pictures asked for ahead the oldest go when
    // more than kQueued wait.
    void request(const std::string& path, int width, int height, bool first);

    enum class Outcome { Pending, Ready, Failed };
    // The frame of a picture: Ready moves it into frame (it is no longer
    // kept); Failed when the file is missing, damaged or no picture; Pending
    // while it is made or waits (then it is wanted now: asked for first).
    Outcome take(const std::string& path, int width, int height, Bitmap& frame);

    // A frame no longer shown: freed (or its memory used again) by the
    // worker, so that the user-interface thread never gives a screenful of
    // memory back to the system itself.
    void recycle(Bitmap frame);
    // Forget every request and finished frame.
    void clear();
    // Wait until the worker has nothing left to do (tests and benchmarks).
    void waitIdle();

private:
    struct Key {
        std::string path;
        int width = 0, height = 0;
        bool operator==(const Key&) const = default;
    };
    struct Job {
        Key key;
        bool now = false;  // wanted now, not ahead
    };
    struct Done {
        Key key;
        bool ok = false;
        Bitmap frame;
    };
    void run();
    bool known(const Key& k) const;  // with mutex_ held

    mutable std::mutex mutex_;
    std::condition_variable wake_;  // work for the worker, or stop
    std::condition_variable idle_;  // the worker finished a job
    std::deque<Job> queue_;         // guarded by mutex_
    std::vector<Done> done_;        // guarded by mutex_, oldest first
    Bitmap spare_;                  // guarded by mutex_: a frame to make the next one in
    Key busyKey_;                   // guarded by mutex_: the picture being made
    bool busy_ = false;             // guarded by mutex_
    bool stop_ = false;             // guarded by mutex_
    std::thread thread_;
};

}  // namespace qb::singalo
