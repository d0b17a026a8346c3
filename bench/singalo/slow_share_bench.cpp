// Singalo on a slow share, measured in one run:
//
//   qb_singalo_slow_share_bench [ms per listing=200]
//
// The share is the file system's listing with a delay in front of every
// directory listing (as a network share without caching answers). Three
// root folders of three folders each; songs with lyrics and pictures beside
// them, a video with its marks. For each step the figure is the longest the
// user-interface thread spent in one handler or one loop step (goal: below
// 30 ms), beside the time until the lists show (the listing's own time,
// spent on its thread):
//   - the start (FormCreate: the walk below the roots and the first folder),
//   - "Vor" (the next folder), message 60 (the folder read again),
//   - starting a song with lyrics, a song with a picture and a video with
//     marks (the player is a virtual one: its own open is not counted; the
//     listings during the starts are counted, goal 0),
//   - "Vor" and the start on a share that hangs (10 s per listing).
// The loop runs in steps of 10 ms of real time, as the program's would.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/media/testing/virtual_media_player.h"
#include "platform/settings/settings_key.h"
#include "bench/singalo/bench_rig.h"
#include "singalo/twpl_form.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using qb::singalo::FolderEntry;
using qb::singalo::FolderId;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void touch(const std::string& path) { std::ofstream(path) << 'x'; }

struct SlowShare {
    std::atomic<int> delayMs{200};
    std::atomic<int> listings{0};
    qb::singalo::ListFolder service() {
        return [this](const std::string& folder, std::vector<FolderEntry>& out, FolderId* self) {
            ++listings;
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
            return qb::singalo::listFolder(folder, out, self);
        };
    }
};

using qb::singalo::bench::Rig;

// The longest the user-interface thread spent at a time: in the handler,
// then in each loop step until the folders are there (at most maxMs).
struct Step {
    double longestMs = 0;  // one handler or loop step
    double shownMs = 0;    // until the lists show
};

Step measure(Rig& rig, qb::singalo::TWplForm& form, const std::function<void()>& handler, int maxMs = 5000) {
    Step s;
    const auto t0 = Clock::now();
    handler();
    s.longestMs = ms(Clock::now() - t0);
    while (form.foldersPending() && ms(Clock::now() - t0) < maxMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto a = Clock::now();
        rig.loop.advance(10);
        s.longestMs = std::max(s.longestMs, ms(Clock::now() - a));
    }
    s.shownMs = ms(Clock::now() - t0);
    return s;
}

void print(const char* what, const Step& s, const char* note = "") {
    std::printf("%-30s longest on the UI thread %6.1f ms (goal < 30)   lists shown after %7.1f ms%s\n", what,
                s.longestMs, s.shownMs, note);
}

}  // namespace

int main(int argc, char** argv) {
    const int delay = argc > 1 ? std::atoi(argv[1]) : 200;
    std::error_code ec;
    const fs::path base = fs::temp_directory_path() / ("qb_singalo_slow_" + std::to_string(::getpid()));
    std::vector<std::string> roots;
    for (int r = 0; r < 3; ++r) {
        const std::string root = (base / ("Wurzel " + std::to_string(r))).string();
        for (const char* sub : {"", "/Teil A", "/Teil B"}) {
            const std::string dir = root + sub;
            fs::create_directories(dir, ec);
            for (int i = 0; i < 20; ++i) touch(dir + "/Lied_" + std::to_string(i) + ".mp3");
            touch(dir + "/Lied_1.lrc");
            touch(dir + "/Lied_2.jpg");
            touch(dir + "/Film.mp4");
            touch(dir + "/Film.txt");
        }
        roots.push_back(root + "/");
    }

    SlowShare share;
    share.delayMs = delay;
    Rig rig;
    qb::VirtualMediaPlayer player(rig.loop);
    for (const std::string& root : roots)
        for (const char* sub : {"", "Teil A/", "Teil B/"})
            for (int i = 0; i < 20; ++i)
                player.addFile(root + sub + "Lied_" + std::to_string(i) + ".mp3", 180000, false);
    qb::singalo::TWplForm form(rig.services, player, [] { return qb::ScreenList{}; });
    form.listFolder_ = share.service();
    {
        qb::SettingsKey key(rig.settings, qb::singalo::kSettingsKey);
        for (std::size_t i = 0; i < roots.size(); ++i) key.setString("Ordner" + std::to_string(i + 1), roots[i]);
        key.write();
    }
    std::printf("a share with %d ms per listing; %zu root folders of 3 folders each\n", delay, roots.size());

    // The walk as one call would take it on the user-interface thread.
    const auto w0 = Clock::now();
    const auto walk = qb::singalo::walkRootFolders({roots.begin(), roots.end()}, share.service());
    std::printf("%-30s %6.1f ms for %zu folders (what a start waited for before)\n", "the walk itself",
                ms(Clock::now() - w0), walk.folders.size());

    print("start (FormCreate)", measure(rig, form, [&] { form.FormCreate(); }));
    print("Vor", measure(rig, form, [&] { form.OrdnerVorItemClick(); }));
    print("message 60", measure(rig, form, [&] { form.ordnerneulesen(); }));

    const auto startOf = [&](const std::string& title) {
        for (int i = 0; i < static_cast<int>(form.Titles.size()); ++i)
            if (form.Titles[static_cast<std::size_t>(i)].title == title) form.TitelListBox.setItemIndex(i);
        const int before = share.listings;
        const Step s = measure(rig, form, [&] { form.musikstart(); });
        char note[64];
        std::snprintf(note, sizeof note, "   listings: %d (goal 0)", share.listings - before);
        print(("start \"" + title + "\"").c_str(), s, note);
    };
    startOf("Lied 1");  // with lyrics
    startOf("Lied 2");  // with a picture
    startOf("Film");    // a video with marks
    form.musikstop();

    // A share that hangs: nothing waits for it.
    share.delayMs = 10000;
    print("Vor, hanging share", measure(rig, form, [&] { form.OrdnerVorItemClick(); }, 200), "   (still listing)");
    print("start, hanging share", measure(rig, form, [&] { form.ordnerliste(); }, 200), "   (still listing)");
    fs::remove_all(base, ec);
    // The listings that hang end with the process.
    std::fflush(stdout);
    std::_Exit(0);
}
