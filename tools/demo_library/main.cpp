// qb_demo_library: makes the demo library in the user's music folder when that
// holds no music yet, and says in one line what it made. Run by scripts/run
// before Tonello starts; nothing happens (and nothing is printed) when there is
// music already. Exit code 0 also then; 1 when the library could not be made.
//   qb_demo_library [--progress] [music folder]   (default: the XDG music folder)
// --progress: one line "progress <done>/<total>" after each encoded title (the
// programs that start it show it while the window goes on).
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/system/xdg_known_folders.h"
#include "tools/demo_library/demo_library.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::string music;
    bool showProgress = false;
    int arg = 1;
    if (arg < argc && std::string(argv[arg]) == "--progress") {
        showProgress = true;
        ++arg;
    }
    if (arg < argc) {
        music = argv[arg];
    } else if (auto location = qb::XdgKnownFolders().musicLocation()) {
        music = *location;
    } else {
        std::fprintf(stderr, "demo library: no music folder (HOME is not set)\n");
        return 1;
    }
    const int jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    qb::demo::DemoProgress progress;
    if (showProgress)
        progress = [](int done, int total) {
            std::printf("progress %d/%d\n", done, total);
            std::fflush(stdout);
        };
    const qb::demo::DemoResult r = qb::demo::makeDemoLibrary(music, jobs, progress);
    switch (r.outcome) {
        case qb::demo::DemoResult::Outcome::HadMusic: return 0;
        case qb::demo::DemoResult::Outcome::Created:
            std::printf("demo library: %d generated titles in %s (the music folder held no music yet)\n", r.titles,
                        r.folder.c_str());
            return 0;
        case qb::demo::DemoResult::Outcome::Failed: break;
    }
    std::fprintf(stderr, "demo library: not made: %s\n", r.error.c_str());
    return 1;
}
