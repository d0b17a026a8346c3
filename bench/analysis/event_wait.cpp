// A library of many short titles analysed by Tonello's background analyser
// while Qt's event loop (the programs' own QtEventLoop) runs on the main
// thread, as in the window: another thread posts an event every 5 ms and each
// notes how long it waited until it ran, and looks up one title in the
// analysis log (as the window does for the selected title); a 5 ms timer
// notes its longest gap; once a second the progress is read. First 15 s of
// the same without the analyser show the machine's own noise. The whole
// process is held on one core, so the analyser (SCHED_IDLE) and the loop
// compete for the same processor.
//
// The titles: a few distinct 2-second drum patterns (WAV, and MP3 when ffmpeg
// can encode it) under many names (hard links), spread over ten list files.

#include "bench/analysis/event_wait.h"

#include "tonello/analysis/background_analyser.h"
#include "tonello/analysis/testing/drum_pattern.h"
#include "tonello/library/list_file.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/qt/qt_event_loop.h"

#include <QCoreApplication>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace qb::bench {
namespace {

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<std::string> makeSources(const fs::path& dir) {
    std::vector<std::string> out;
    const bool mp3 = std::system("ffmpeg -hide_banner -encoders 2>/dev/null | grep -q libmp3lame") == 0;
    for (int i = 0; i < 8; ++i) {
        analysis::testing::DrumPattern p;
        p.bpm = 80.0 + 12.5 * i;
        p.seconds = 2.0;
        p.seed = static_cast<unsigned>(100 + i);
        const Pcm pcm = analysis::testing::makeDrums(p);
        audiotest::Signal s;
        s.samples.reserve(pcm.samples.size());
        for (std::int16_t v : pcm.samples) s.samples.push_back(static_cast<float>(v) / 32768.0f);
        const std::string wav = (dir / ("quelle" + std::to_string(i) + ".wav")).string();
        if (!audiotest::writeWav(wav, s))
            continue;
        if (mp3 && i % 2 == 1) {
            const std::string m = (dir / ("quelle" + std::to_string(i) + ".mp3")).string();
            std::string cmd = "ffmpeg -nostdin -loglevel error -y -i '";
            cmd += wav;
            cmd += "' -c:a libmp3lame -b:a 192k '";
            cmd += m;
            cmd += "'";
            if (std::system(cmd.c_str()) == 0) {
                out.push_back(m);
                continue;
            }
        }
        out.push_back(wav);
    }
    return out;
}

// This thread and every thread started after it on one processor.
int holdOnOneCore() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return -1;
    int cpu = -1;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) cpu = c;
    if (cpu < 0)
        return -1;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0 ? cpu : -1;
}

}  // namespace

bool runEventWait(const std::string& dirName, int titles) {
    const fs::path dir(dirName);
    std::error_code ec;
    fs::create_directories(dir / "titel", ec);
    const std::vector<std::string> sources = makeSources(dir);
    if (sources.empty())
        return false;
    std::vector<std::string> lists;
    for (int l = 0; l < 10; ++l) {
        lists.push_back((dir / ("Liste" + std::to_string(l) + ".lst")).string());
        if (!createEmptyListFile(lists.back()))
            return false;
    }
    std::vector<std::string> paths;
    for (int i = 0; i < titles; ++i) {
        const std::string& src = sources[static_cast<std::size_t>(i) % sources.size()];
        const fs::path p = dir / "titel" / ("titel" + std::to_string(i) + fs::path(src).extension().string());
        fs::create_hard_link(src, p, ec);
        if (ec)
            return false;
        TitleRecord r;
        r.Titel = "Titel " + std::to_string(i);
        r.Pfad = p.string();
        if (!appendTitleRecord(lists[static_cast<std::size_t>(i) % lists.size()], r))
            return false;
        paths.push_back(p.string());
    }

    const int cpu = holdOnOneCore();
    int argc = 1;
    char name[] = "analysis_bench";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    std::printf("Events while %d titles (%zu distinct, 2 s each) are analysed in the background, on CPU %d only\n", titles,
                sources.size(), cpu);

    // First a while without the analyser (the machine's own noise), then
    // the same with it, until the library is done.
    const std::string logPath = (dir / "Analyse.txt").string();
    for (const bool analysing : {false, true}) {
        QtEventLoop loop;
        analysis::AnalysisStore quiet(logPath);
        std::optional<analysis::BackgroundAnalyser> analyser;
        if (analysing)
            analyser.emplace(logPath);
        const analysis::AnalysisStore& store = analysing ? analyser->store() : quiet;
        std::vector<double> waits;
        waits.reserve(100000);
        double lastTick = nowMs(), worstTick = 0.0, worstLookup = 0.0;
        std::size_t lookup = 0, found = 0;
        const double start = nowMs();
        if (analysing)
            analyser->analyseLists(lists);
        // Events come from another thread, as the decks' and the messages'
        // do, so their wait includes the time the window's thread waits for
        // the processor. The timer shows the same from inside the loop.
        std::atomic<bool> posting{true};
        std::thread poster([&] {
            while (posting.load(std::memory_order_relaxed)) {
                const double t = nowMs();
                loop.post([&, t] {
                    const double ran = nowMs();
                    waits.push_back(ran - t);
                    if (store.findCurrent(paths[lookup++ % paths.size()]))
                        ++found;
                    worstLookup = std::max(worstLookup, nowMs() - ran);
                });
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        loop.startTimer(5, [&] {
            const double t = nowMs();
            worstTick = std::max(worstTick, t - lastTick);
            lastTick = t;
        });
        loop.startTimer(1000, [&] {
            if (!analysing) {
                if (nowMs() - start > 15000.0)
                    loop.quit(0);
                return;
            }
            const auto p = analyser->progress();
            if (!p.busy && p.total == static_cast<std::uint64_t>(titles) && p.done == p.total)
                loop.quit(0);
        });
        loop.exec();
        posting.store(false, std::memory_order_relaxed);
        poster.join();
        loop.processPending();  // the last events posted, before their captures go
        const double seconds = (nowMs() - start) / 1000.0;
        std::sort(waits.begin(), waits.end());
        auto pct = [&](double q) {
            return waits.empty() ? 0.0 : waits[static_cast<std::size_t>(q * static_cast<double>(waits.size() - 1))];
        };
        if (analysing)
            std::printf("  analysed in %.1f s (%.0f titles/s):", seconds, titles / seconds);
        else
            std::printf("  %.0f s without the analyser:", seconds);
        std::printf(" %zu posted events, wait median %.2f ms, 99%% %.2f ms, 99.9%% %.2f ms, longest %.2f ms%s;\n"
                    "    longest lookup of a title's record in an event %.2f ms; longest timer gap %.1f ms (every 5 ms);"
                    " lookups that found a record %zu\n",
                    waits.size(), pct(0.5), pct(0.99), pct(0.999), waits.empty() ? 0.0 : waits.back(),
                    analysing ? " (goal < 30)" : "", worstLookup, worstTick, found);
        std::fflush(stdout);
    }
    return true;
}

}  // namespace qb::bench
