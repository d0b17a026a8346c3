// The library scan over a generated tree (warm cache), measured in one run:
//
//   scan_bench [folders=500] [files per folder=100]
//
// The tree has 10 top-level folders (10 list files) with the folders spread
// below them; every file is a small MP3 with an ID3v2 tag at its head and an
// ID3v1 tag at its end. Reported, each the best of three rounds:
//   - `find <tree> -type f` and the file-name scan (goal: at most 2x find),
//   - a rescan whose data folder holds the full lists of the scan before, so
//     every title is looked up in the old list (goal: within 1.2x of the first
//     scan: the look-up is linear),
//   - the ID3 scan and a plain read of the same head (131072 bytes at most)
//     and tail (128) bytes of every file (goal: within 1.25x).
// Before each round the data folder's lists are on the disk (not timed), as
// the lists of an earlier scan are when a user scans again. The scan reads
// the old lists and shares the ID3 reads with a second thread each; the
// plain read and find use one.
// The tree lives in a temporary folder that is removed at the end.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <utility>
#include <unistd.h>
#include <vector>

#include "platform/core/background_close.h"
#include "platform/system/fixed_drives.h"
#include "shared/id3/id3_reader.h"
#include "tonello/library/library_scan.h"
#include "tagged_file.h"

namespace {

namespace fs = std::filesystem;
using qb::bench::Bytes;
using qb::bench::taggedFile;

std::vector<std::string> makeTree(const std::string& root, int folders, int perFolder) {
    std::vector<std::string> paths;
    char name[160];
    int n = 0;
    for (int f = 0; f < folders; ++f) {
        const std::string dir = root + "/Genre_" + std::to_string(f % 10) + "/Ordner_" + std::to_string(f / 10);
        fs::create_directories(dir);
        for (int k = 0; k < perFolder; ++k, ++n) {
            std::snprintf(name, sizeof name, "/%02d_Band_%d_-_Titel_%d.mp3", k % 100, n, n);
            const std::string path = dir + name;
            const Bytes b = taggedFile(n);
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || ::write(fd, b.data(), b.size()) != static_cast<ssize_t>(b.size())) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                std::exit(1);
            }
            ::close(fd);
            paths.push_back(path);
        }
    }
    return paths;
}

std::array<unsigned char, qb::kId3HeadBytes> g_head;
std::size_t plainRead(const std::string& path) {
    unsigned char tail[128];
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    const ssize_t n = ::read(fd, g_head.data(), g_head.size());
    const off_t size = ::lseek(fd, 0, SEEK_END);
    const ssize_t t = size >= 128 ? ::pread(fd, tail, sizeof tail, size - 128) : 0;
    ::close(fd);
    return static_cast<std::size_t>(n) + static_cast<std::size_t>(t) + tail[0] + g_head[0];
}

// The best of `rounds` timings of f, each after prepare() (not timed).
template <class P, class F>
double bestSeconds(int rounds, P&& prepare, F&& f) {
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        prepare();
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

template <class F>
double bestSeconds(int rounds, F&& f) {
    return bestSeconds(rounds, [] {}, std::forward<F>(f));
}

// The data folder's lists on the disk, as they are when a user scans: the
// lists of the scan before were written out long ago (the kernel writes
// within half a minute). Without it, a rescan that puts its lists in place
// of ones still being written waits for that writing, and a first scan
// never does. The lists the scan before replaced are freed by then as well
// (their last close runs on a thread of its own).
void settle(const std::string& dir) {
    qb::waitForBackgroundCloses();
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::syncfs(fd);
    ::close(fd);
}

void emptyFolder(const std::string& dir) {
    for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
}

}  // namespace

int main(int argc, char** argv) {
    const int folders = argc > 1 ? std::atoi(argv[1]) : 500;
    const int perFolder = argc > 2 ? std::atoi(argv[2]) : 100;
    std::string base = (fs::temp_directory_path() / "qb-scan-bench-XXXXXX").string();
    if (!::mkdtemp(base.data())) return 1;
    const std::string root = base + "/Musik";
    const std::string data = base + "/data";
    fs::create_directories(data);
    const std::vector<std::string> paths = makeTree(root, folders, perFolder);
    qb::FixedDrives drives({base});

    // Warm the cache: the names and the bytes.
    std::size_t sink = 0;
    for (const auto& p : paths) sink += plainRead(p);
    const std::string findCommand = "find '" + root + "' -type f > /dev/null";
    if (std::system(findCommand.c_str()) != 0) return 1;

    const double find = bestSeconds(3, [&] { sink += static_cast<std::size_t>(std::system(findCommand.c_str())); });

    qb::ScanResult last;
    const double first = bestSeconds(
        3,
        [&] {
            emptyFolder(data);
            settle(data);
        },
        [&] { last = qb::scanLibrary({data, root, false}, drives); });
    if (!last.ok || last.titles != paths.size()) {
        std::fprintf(stderr, "scan failed: %s (%llu titles)\n", last.error.c_str(),
                     static_cast<unsigned long long>(last.titles));
        return 1;
    }
    // The data folder now holds the full lists: every rescan carries over.
    const double rescan =
        bestSeconds(3, [&] { settle(data); }, [&] { last = qb::scanLibrary({data, root, false}, drives); });

    const double id3 = bestSeconds(
        3,
        [&] {
            emptyFolder(data);
            settle(data);
        },
        [&] { last = qb::scanLibrary({data, root, true}, drives); });
    const double plain = bestSeconds(3, [&] {
        for (const auto& p : paths) sink += plainRead(p);
    });

    std::printf("tree: %zu files in %d folders (10 list files of %zu titles)\n", paths.size(), folders,
                paths.size() / 10);
    std::printf("find -type f           %8.1f ms\n", find * 1e3);
    std::printf("file-name scan         %8.1f ms   %.2fx find (goal <= 2)\n", first * 1e3, first / find);
    std::printf("rescan with carry-over %8.1f ms   %.2fx first scan (goal <= 1.2)\n", rescan * 1e3, rescan / first);
    std::printf("plain head+tail read   %8.1f ms\n", plain * 1e3);
    std::printf("ID3 scan               %8.1f ms   %.2fx plain read (goal <= 1.25)\n", id3 * 1e3, id3 / plain);
    std::printf("(%zu)\n", sink % 10);
    fs::remove_all(base);
    return 0;
}
