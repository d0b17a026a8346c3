// Singalo's folders and title start, measured in one run:
//
//   qb_singalo_bench [folders=2000] [files per folder=20]
//
//   - ordnerliste over a generated tree (40 top folders, the rest below
//     them; songs, lyrics, videos, a picture folder each 50th folder)
//     against `find <tree>` walking the same tree (goal: at most 2x find);
//   - ordnerlesen of one folder of 5,000 titles (goal: below 100 ms);
//   - musikstart of a 10-minute MP3 through libmpv (sound to "null"): the
//     time the user-interface thread spends in it (goal: below 30 ms).
// Each figure is the best (walks) or the median (start) of several rounds,
// with a warm file cache. The trees live in a temporary folder that is
// removed at the end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/media/mpv_player.h"
#include "bench/singalo/bench_rig.h"
#include "singalo/twpl_form.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds(const std::function<void()>& fn) {
    const auto t0 = Clock::now();
    fn();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double best(int rounds, const std::function<void()>& fn) {
    double b = 1e9;
    for (int i = 0; i < rounds; ++i) b = std::min(b, seconds(fn));
    return b;
}

void touch(const std::string& path) { std::ofstream(path) << 'x'; }

void makeTree(const std::string& root, int folders, int perFolder) {
    const int top = 40;
    for (int f = 0; f < folders; ++f) {
        const std::string dir = f < top ? root + "/Ordner " + std::to_string(f)
                                        : root + "/Ordner " + std::to_string(f % top) + "/Teil " + std::to_string(f);
        fs::create_directories(dir);
        for (int i = 0; i < perFolder; ++i) {
            const char* ext = i % 10 == 0 ? ".txt" : i % 10 == 1 ? ".mp4" : i % 10 == 2 ? ".lrc" : ".mp3";
            touch(dir + "/Titel_" + std::to_string(i) + ext);
        }
        if (f % 50 == 0) {
            fs::create_directories(dir + "/Party Bilder 00");
            for (int i = 0; i < 5; ++i) touch(dir + "/Party Bilder 00/Bild" + std::to_string(i) + ".jpg");
        }
    }
}

using qb::singalo::bench::Rig;

}  // namespace

int main(int argc, char** argv) {
    const int folders = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int perFolder = argc > 2 ? std::atoi(argv[2]) : 20;
    std::error_code ec;
    const fs::path base = fs::temp_directory_path() / ("qb_singalo_bench_" + std::to_string(::getpid()));
    fs::create_directories(base);
    const std::string tree = (base / "tree").string();
    makeTree(tree, folders, perFolder);
    const std::string big = (base / "gross").string();
    fs::create_directories(big);
    for (int i = 0; i < 5000; ++i)
        touch(big + "/" + std::to_string(i % 97) + "_Saenger_-_Ein_Titel_" + std::to_string(i) + ".mp3");

    Rig rig;
    qb::MpvOptions options;
    options.videoOutput = "null";
    options.audioOutput = "null";
    qb::MpvPlayer player(options);
    qb::singalo::TWplForm form(rig.services, player, [] { return qb::ScreenList{}; });
    // The walk and the reads run on their own thread: wait for each, so
    // that the figures are theirs.
    form.ListingWaitMs = 600000;
    form.FormCreate();

    // The walk.
    const std::string findCommand = "find '" + tree + "' > /dev/null";
    if (std::system(findCommand.c_str()) != 0) return 1;
    const double find = best(5, [&] { [[maybe_unused]] int r = std::system(findCommand.c_str()); });
    form.Ordner = {tree + "/", "", "", ""};
    const double liste = best(5, [&] { form.ordnerliste(); });
    std::printf("tree: %d folders, %d files\n", form.OrdnerListBox.count(), folders * perFolder);
    std::printf("find                   %8.1f ms\n", find * 1e3);
    std::printf("ordnerliste            %8.1f ms   %.2fx find (goal <= 2)\n", liste * 1e3, liste / find);

    // One big folder.
    const double lesen = best(5, [&] { form.ordnerlesen(big + "/"); });
    std::printf("ordnerlesen 5000       %8.1f ms   (goal < 100), %d entries\n", lesen * 1e3,
                form.TitelListBox.count());

    // Starting a 10-minute MP3.
    const std::string song = (base / "Zehn_Minuten.mp3").string();
    const std::string make = "ffmpeg -loglevel error -y -f lavfi -i 'sine=frequency=440:duration=600' -b:a 128k '" +
                             song + "'";
    if (std::system(make.c_str()) != 0) {
        std::printf("ffmpeg failed: no start measured\n");
    } else {
        form.Ordner = {base.string() + "/", "", "", ""};
        form.ordnerliste();
        std::vector<double> times;
        for (int i = 0; i < 9; ++i) {
            form.TitelListBox.setItemIndex(0);
            times.push_back(seconds([&] { form.musikstart(); }));
            if (player.mode() != qb::MediaMode::Playing) {
                std::printf("the title did not start: %s\n", player.lastError().c_str());
                break;
            }
            form.musikstop();
        }
        std::sort(times.begin(), times.end());
        if (!times.empty())
            std::printf("musikstart 10-min MP3  %8.1f ms median, %.1f ms worst   (goal < 30)\n",
                        times[times.size() / 2] * 1e3, times.back() * 1e3);
    }
    fs::remove_all(base, ec);
    return 0;
}
