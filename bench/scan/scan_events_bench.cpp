// Events during a scan, through the main window as the operator starts it:
//
//   scan_events_bench [files=5000] [kilobytes of audio per file=0]
//
// One folder of tagged MP3s (audio bytes between the tags as asked; the tag
// reader reads 128 KiB of a file's head; QB_BENCH_GAPS=1 lists every gap) is scanned by the ID3 method ("ID3-Tag")
// from "Durchsuchen" of a headless TMPlayForm, with its own steady-clock
// pacing. An event is posted whenever none is waiting; reported are the
// longest real-time gap between two handled events while the scan walks
// (goal: < 100 ms), the whole walk, and the time from the last event of the
// walk to the end of the handler (the swap of the lists and the page shown,
// when no events run). The folder lives in a temporary home, removed at the end.
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/temp_home.h"
#include "tagged_file.h"
#include "tonello/player/tests/tonello_harness.h"

namespace {

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qb::testing::usePrivateHome();  // before Qt reads the run-time folder
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int audioKiB = argc > 2 ? std::atoi(argv[2]) : 0;
    namespace fs = std::filesystem;
    using namespace qb::tonello::testing;

    Machine m;
    m.drives.set({m.home});
    const std::string folder = m.home + "/Music/Pop";
    fs::create_directories(folder);
    char name[64];
    for (int i = 0; i < files; ++i) {
        std::snprintf(name, sizeof name, "/T%05d.mp3", i);
        qb::bench::Bytes b = qb::bench::taggedFile(i);
        b.insert(b.end() - 128, static_cast<std::size_t>(audioKiB) * 1024, 0xFF);
        std::ofstream(folder + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    Tonello t(m);
    if (!t.program.start()) return 1;
    qb::tonello::TMPlayForm& f = t.form();
    f.Suchmethode = true;

    const auto realClock = f.ScanClock;
    std::vector<double> handled;
    bool waiting = false, walking = true;
    f.ScanClock = [&] {
        if (!waiting && walking) {
            waiting = true;
            m.loop.post([&] {
                waiting = false;
                handled.push_back(nowMs());
            });
        }
        return realClock();
    };
    t.dialogs.answerFolder(m.home + "/Music");
    // The walk ends with its last file; what follows is the swap.
    const double start = nowMs();
    handled.push_back(start);
    f.FileSearchItem.click();
    const double end = nowMs();
    walking = false;
    if (f.Anzahl != files) {
        std::fprintf(stderr, "scan found %d of %d titles\n", f.Anzahl, files);
        return 1;
    }
    if (std::getenv("QB_BENCH_GAPS"))
        for (std::size_t i = 1; i < handled.size(); ++i) std::printf("gap %.1f\n", handled[i] - handled[i - 1]);
    double longest = 0;
    for (std::size_t i = 1; i < handled.size(); ++i) longest = std::max(longest, handled[i] - handled[i - 1]);
    std::printf(
        "ID3 scan of one folder of %d MP3s (%d KiB audio each) through the main window: %.1f ms, %zu events "
        "handled\n",
        files, audioKiB, end - start, handled.size() - 1);
    std::printf("longest gap between two handled events  %6.1f ms (goal < 100)\n", longest);
    std::printf("last event to the end (swap, page shown) %6.1f ms\n", end - handled.back());
    return 0;
}
