// How long the demo step's parts take: composing each of the twelve titles
// (seconds of CPU per second of music), all of them, and one lame run on a
// composed title, for comparison with the composing.
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/demo_library/demo_titles.h"

namespace {

using qb::demo::demoTitles;
using qb::demo::renderTitle;

// The benchmark argument indexes demoTitles(), so DenseRange(0, 11) needs at least twelve titles.
// The music_s counter holds the title's length in seconds, which lets the time per iteration be
// set against seconds of music.
void BM_ComposeTitle(benchmark::State& state) {
    const auto& t = demoTitles()[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) benchmark::DoNotOptimize(renderTitle(t));
    state.SetLabel(t.fileName());
    state.counters["music_s"] = t.seconds();
}
BENCHMARK(BM_ComposeTitle)->DenseRange(0, 11)->Unit(benchmark::kMillisecond);

void BM_ComposeAll(benchmark::State& state) {
    double seconds = 0;
    // The music length is summed before the timed loop, so only rendering is measured.
    for (const auto& t : demoTitles()) seconds += t.seconds();
    for (auto _ : state)
        for (const auto& t : demoTitles()) benchmark::DoNotOptimize(renderTitle(t));
    state.counters["music_s"] = seconds;
}
BENCHMARK(BM_ComposeAll)->Unit(benchmark::kMillisecond)->Iterations(1);

// The title is rendered and written to disk once, before the loop, so each iteration times only
// the lame process. The byte count is pcm.size() * 2, two bytes per element, to match the 16-bit
// raw input given to lame.
void BM_LameOneTitle(benchmark::State& state) {
    const auto& t = demoTitles().front();
    const auto pcm = renderTitle(t);
    const std::string dir = std::filesystem::temp_directory_path() / "qb_demo_bench";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/t.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * 2));
    for (auto _ : state) {
        QProcess p;
        // The arguments declare the raw input as 44.1 kHz, 16-bit, signed, little-endian. The
        // output is joint stereo at 160 kbit/s with quality 7.
        p.start("lame",
                {"--quiet", "-r", "-s", "44.1", "--bitwidth", "16", "--signed", "--little-endian", "-m", "j", "-b",
                 "160", "-q", "7", QString::fromStdString(dir + "/t.raw"), QString::fromStdString(dir + "/t.mp3")});
        // A run that takes over 60 s or exits non-zero marks the benchmark as errored.
        if (!p.waitForFinished(60000) || p.exitCode() != 0) state.SkipWithError("lame failed");
    }
    // The temporary folder is removed only after every iteration has finished.
    std::filesystem::remove_all(dir);
    state.counters["music_s"] = t.seconds();
}
BENCHMARK(BM_LameOneTitle)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
