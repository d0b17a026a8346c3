// analysis_bench [FILE...]: Tonello's title analysis side by side with
// ffmpeg's `ebur128=peak=true` over generated tones, noise and drum patterns
// (and the files given, e.g. the demo library's titles); then the tempo of
// drum patterns at 70..174 BPM, straight and swung with a quiet intro; then
// the speed of the whole analysis (decode, loudness, true peak, tempo) against
// ffmpeg's loudness pass over the same files, as a ratio, and as a multiple of
// real time. One core: ffmpeg runs with -threads 1.

#include "tonello/analysis/testing/drum_pattern.h"
#include "tonello/analysis/title_analysis.h"
#include "platform/audio/decode_file.h"
#include "platform/audio/testing/wav_writer.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace qb;

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Ff { double lufs = NAN, tp = NAN; };

// ffmpeg's summary: "I:  -23.0 LUFS" and "Peak:  -23.0 dBFS" (true peak).
Ff ffmpegLoudness(const std::string& path) {
    Ff r;
    const std::string cmd = "ffmpeg -nostdin -hide_banner -nostats -threads 1 -i '" + path +
                            "' -af ebur128=peak=true -f null - 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char line[512];
    bool summary = false;
    while (std::fgets(line, sizeof line, p)) {
        const std::string s(line);
        if (s.find("Summary:") != std::string::npos) summary = true;
        if (!summary) continue;
        double v = 0;
        if (const auto i = s.find("I:"); i != std::string::npos && std::sscanf(s.c_str() + i + 2, "%lf", &v) == 1) r.lufs = v;
        if (const auto i = s.find("Peak:"); i != std::string::npos && std::sscanf(s.c_str() + i + 5, "%lf", &v) == 1) r.tp = v;
    }
    ::pclose(p);
    return r;
}

audiotest::Signal toSignal(const Pcm& pcm) {
    audiotest::Signal s;
    s.samples.reserve(pcm.samples.size());
    for (std::int16_t v : pcm.samples) s.samples.push_back(static_cast<float>(v) / 32768.0f);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path dir = fs::temp_directory_path() / ("qb-analysis-bench-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::vector<std::string> files;
    auto add = [&](const std::string& name, const audiotest::Signal& s) {
        const std::string p = (dir / name).string();
        if (audiotest::writeWav(p, s)) files.push_back(p);
    };
    add("sine1k_-23dBFS.wav", audiotest::sine(1000, std::pow(10.0, -23.0 / 20.0), 20));
    add("sine1k_-6dBFS.wav", audiotest::sine(1000, std::pow(10.0, -6.0 / 20.0), 20));
    add("sine100_-12dBFS.wav", audiotest::sine(100, std::pow(10.0, -12.0 / 20.0), 20));
    add("sine5k_-3dBFS.wav", audiotest::sine(5000, std::pow(10.0, -3.0 / 20.0), 20));
    add("sine11025_45deg_-6dBFS.wav", audiotest::makeSignal(44100, 2, 44100 * 20, [](std::int64_t i, int) {
            return static_cast<float>(0.5 * std::sin(M_PI / 2 * static_cast<double>(i) + M_PI / 4));
        }));
    {
        std::mt19937 rng(7);
        std::normal_distribution<float> n(0.0f, 0.1f);
        add("white_noise_-20dBFS.wav", audiotest::makeSignal(44100, 2, 44100 * 20, [&](std::int64_t, int) { return std::clamp(n(rng), -1.0f, 1.0f); }));
    }
    {
        analysis::testing::DrumPattern p;
        p.bpm = 128;
        p.seconds = 240;
        add("drums_128bpm_4min.wav", toSignal(analysis::testing::makeDrums(p)));
    }
    for (int i = 1; i < argc; ++i) files.push_back(argv[i]);

    std::printf("Loudness and true peak against ffmpeg ebur128=peak=true\n");
    std::printf("%-34s %9s %9s %6s %9s %9s %6s\n", "file", "LUFS", "ffmpeg", "diff", "dBTP", "ffmpeg", "diff");
    double oursTime = 0, ffTime = 0, audioSeconds = 0, worstL = 0, worstP = 0;
    for (const std::string& f : files) {
        const double t0 = now();
        analysis::Analysis a;
        const bool ok = analysis::analyseFile(f, a);
        const double t1 = now();
        const Ff ff = ffmpegLoudness(f);
        const double t2 = now();
        oursTime += t1 - t0;
        ffTime += t2 - t1;
        Pcm pcm;
        if (decodeFile(f, pcm)) audioSeconds += static_cast<double>(pcm.frames()) / kEngineRate;
        if (!ok) {
            std::printf("%-34s nicht lesbar\n", fs::path(f).filename().c_str());
            continue;
        }
        const double dl = a.lufs - ff.lufs, dp = a.truePeakDb - ff.tp;
        worstL = std::max(worstL, std::fabs(dl));
        worstP = std::max(worstP, std::fabs(dp));
        std::printf("%-34.34s %9.2f %9.2f %6.2f %9.2f %9.2f %6.2f\n", fs::path(f).filename().c_str(), a.lufs, ff.lufs, dl,
                    a.truePeakDb, ff.tp, dp);
    }
    std::printf("largest difference: loudness %.2f LU (goal 0.1), true peak %.2f dB (goal 0.2)\n\n", worstL, worstP);

    std::printf("Tempo of generated drum patterns (30 s each)\n%8s %22s %30s\n", "BPM", "straight", "swing 0.62, 8 s quiet intro");
    double worstT = 0;
    unsigned seed = 11;
    for (double bpm : {70.0, 90.0, 120.0, 128.0, 140.0, 174.0}) {
        double got[2];
        for (int v = 0; v < 2; ++v) {
            analysis::testing::DrumPattern p;
            p.bpm = bpm;
            p.seed = seed++;
            if (v == 1) {
                p.swing = 0.62;
                p.introSeconds = 8;
            }
            got[v] = analysis::measureTempo(analysis::testing::makeDrums(p));
            worstT = std::max(worstT, std::fabs(got[v] - bpm));
        }
        std::printf("%8.1f %22.1f %30.1f\n", bpm, got[0], got[1]);
    }
    std::printf("largest difference: %.2f BPM (goal 0.5)\n\n", worstT);

    std::printf("Speed over %.0f s of sound: whole analysis %.2f s (%.0fx real time), ffmpeg loudness pass %.2f s;"
                " ratio analysis/ffmpeg %.2f\n",
                audioSeconds, oursTime, audioSeconds / oursTime, ffTime, oursTime / ffTime);
    fs::remove_all(dir, ec);
    return 0;
}
