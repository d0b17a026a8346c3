#pragma once
// The demo library offered at a program's first start. When the music folder
// holds no music file at all, the program asks once, in German, whether it
// should make the demo library there ("Ja"/"Nein"). The answer is kept in the
// program's own settings key (value "Demobibliothek"), so the question never
// comes again, whatever the answer was. "Ja" starts the demo library's maker
// as a child (quillbrook-demo-library; in a build folder qb_demo_library
// beside the program); the window goes on meanwhile, the maker's progress
// shows through the status hook, and the finished hook follows its end.
//
// Threads: the object and all its fields belong to the user-interface
// thread. Only the look at the music folder runs on a thread of its own
// (BackgroundCall: a folder on a slow share does not hold the window); it
// sees nothing but the folder's name.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/background_call.h"
#include "platform/core/event_loop.h"

namespace qb {

class ChildProcess;
struct Services;

class DemoOffer {
public:
    // The settings value that keeps the answer ("Ja" or "Nein").
    static constexpr const char* kAnswerValue = "Demobibliothek";
    // How often the running maker is looked at.
    static constexpr int kPollMs = 200;

    struct Hooks {
        // A line for the status bar while the maker runs; empty at its end.
        std::function<void(const std::string&)> status;
        // Runs once per begin(): made tells whether the maker made the library.
        std::function<void(bool made)> finished;
    };

    // settingsKey: the program's key; caption: the question box's caption.
    DemoOffer(Services& services, std::string settingsKey, std::string caption);
    ~DemoOffer();  // a maker that still runs is ended
    DemoOffer(const DemoOffer&) = delete;
    DemoOffer& operator=(const DemoOffer&) = delete;

    // Looks whether the offer is due for musicFolder and makes it. finished
    // runs when nothing is offered (answered before, music there, no maker or
    // no lame to make it with), after "Nein", or when the maker has ended;
    // it may run before begin() returns. A begin() while busy is ignored.
    void begin(const std::string& musicFolder, Hooks hooks);
    // Between begin() and finished.
    bool busy() const { return busy_; }

    // The question the box asks (the music folder named in it).
    static std::string question(const std::string& musicFolder);

private:
    void looked(bool holdsMusic);
    void poll();
    void finish(bool made);

    Services& svc_;
    std::string key_, caption_;
    std::string folder_;
    Hooks hooks_;
    bool busy_ = false;
    BackgroundCall<bool> look_;
    std::unique_ptr<ChildProcess> maker_;
    EventLoop::TimerId timer_ = 0;
};

}  // namespace qb
