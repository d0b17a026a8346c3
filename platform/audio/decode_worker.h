#pragma once
// The thread that decodes the engine's streams while they wait and play.
//
// Each stream hands over its opened file (a SoundSource at the engine's
// rate) and its SoundBuffer.
// The worker fills the buffer's pages: first from the frame the buffer
// wants (a seek target or the start), on to the end, then what lies before.
// Streams take turns in slices of about a second of sound, a stream whose
// wanted page is missing before any other, so a title started far into its
// file, or one started while another is still decoding, hears its first
// page within milliseconds.
//
// Threads: add() and wake() are called by the user-interface thread; they
// hold the job lock only to put a job in or to signal. The worker also lets
// freed voices go once their fade-out is heard (Mixer::collect, every 20 ms
// while some wait), so their sound is returned also when the program calls
// the engine no more. The worker owns the
// source of each job and closes it when the buffer is complete or
// cancelled. The audio thread never comes here.

#include "platform/audio/sound_source.h"
#include "platform/audio/sound_buffer.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qb {

class Mixer;

class DecodeWorker {
public:
    DecodeWorker();
    ~DecodeWorker();  // stops the thread; jobs not done are dropped
    DecodeWorker(const DecodeWorker&) = delete;
    DecodeWorker& operator=(const DecodeWorker&) = delete;

    void add(std::unique_ptr<SoundSource> source, std::shared_ptr<SoundBuffer> buffer);
    // A buffer's wanted frame changed, or one was cancelled.
    void wake();
    // Jobs not yet finished (for tests and benchmarks).
    std::size_t pending() const;
    // The mixer has released voices fading out: collect them until none
    // waits. forget() before the mixer goes (it waits for a running collect).
    void reapLater(Mixer* mixer);
    void forget(Mixer* mixer);

private:
    struct Job {
        std::unique_ptr<SoundSource> source;
        std::shared_ptr<SoundBuffer> buffer;
    };
    void run();
    // The page to decode next for a buffer, -1 when it is complete.
    static std::int64_t nextPage(const SoundBuffer& b, bool& urgent);

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Job> incoming_;  // guarded by mutex_
    bool stop_ = false;          // guarded by mutex_
    bool woken_ = false;         // guarded by mutex_
    std::size_t active_ = 0;     // guarded by mutex_: jobs the worker holds
    std::vector<Mixer*> reap_;   // guarded by mutex_
    std::thread thread_;
};

}  // namespace qb
