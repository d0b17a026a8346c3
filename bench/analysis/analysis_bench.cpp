// analysis_bench [--titles N] [FILE...]: Tonello's title analysis side by
// side with ffmpeg's `ebur128=peak=true` over generated tones (some near the
// Nyquist frequency or with their crests between samples, some at 48 kHz),
// noise and drum patterns (and the files given, e.g. the demo library's
// titles); then the tempo of drum patterns at 70..174 BPM, straight and swung
// with a quiet intro; then the speed of the whole analysis (decode, loudness,
// true peak, tempo) against ffmpeg's loudness pass over the same files, as a
// ratio and as a multiple of real time, with the time of each stage; last the
// window's event waits while the background analyser works through N short
// titles (default 5,000; 0 leaves it out; --events-only runs only that).
// One core: ffmpeg runs with -threads 1, the analysis in this one thread.

#include "tonello/analysis/testing/drum_pattern.h"
#include "tonello/analysis/title_analysis.h"
#include "tonello/analysis/loudness.h"
#include "tonello/analysis/tempo.h"
#include "tonello/analysis/true_peak.h"
#include "platform/audio/decode_native.h"
#include "bench/analysis/event_wait.h"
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

// Seconds on the steady clock as a double; the epoch of steady_clock is unspecified, so only
// differences of two calls are used.
double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// NAN marks a value that ffmpeg's output did not yield; a failed popen or a missing summary leaves
// both fields NAN.
struct Ff { double lufs = NAN, tp = NAN; };

// ffmpeg's summary: "I:  -23.0 LUFS" and "Peak:  -23.0 dBFS" (true peak).
Ff ffmpegLoudness(const std::string& path) {
    Ff r;
    // 2>&1 is needed because ffmpeg writes its log, the ebur128 summary included, to stderr, and
    // popen reads only stdout.
    const std::string cmd = "ffmpeg -nostdin -hide_banner -nostats -threads 1 -i '" + path +
                            "' -af ebur128=peak=true -f null - 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char line[512];
    // Stays false until the "Summary:" line, so that no earlier line containing "I:" or "Peak:"
    // can set the values; within the summary a later match overwrites an earlier one.
    bool summary = false;
    while (std::fgets(line, sizeof line, p)) {
        const std::string s(line);
        if (s.find("Summary:") != std::string::npos) summary = true;
        if (!summary) continue;
        double v = 0;
        // The offset skips the two-character key and %lf skips the spaces, so "I:  -23.0 LUFS"
        // yields -23.0; a line where sscanf finds no number leaves the value as it was.
        if (const auto i = s.find("I:"); i != std::string::npos && std::sscanf(s.c_str() + i + 2, "%lf", &v) == 1) r.lufs = v;
        if (const auto i = s.find("Peak:"); i != std::string::npos && std::sscanf(s.c_str() + i + 5, "%lf", &v) == 1) r.tp = v;
    }
    ::pclose(p);
    return r;
}

// Divides by 32768, so -32768 maps to exactly -1.0 and 32767 to just under 1.0.
audiotest::Signal toSignal(const Pcm& pcm) {
    audiotest::Signal s;
    s.samples.reserve(pcm.samples.size());
    for (std::int16_t v : pcm.samples) s.samples.push_back(static_cast<float>(v) / 32768.0f);
    return s;
}

// Keeps the decoded frames whole.
struct Collect : NativeSink {
    // Set by begin() to the file's own rate; samples holds interleaved stereo, two floats per
    // frame.
    long rate = 0;
    std::vector<float> samples;
    void begin(long r) override { rate = r; }
    bool add(const float* stereo, std::int64_t frames) override {
        samples.insert(samples.end(), stereo, stereo + 2 * frames);
        return true;
    }
};

// A steady tone faded in over a second: cyclesPerFrame of the rate, first
// frame at phaseDeg.
audiotest::Signal fadedTone(double cyclesPerFrame, double phaseDeg, double amp, int rate = 44100) {
    // Twenty seconds of stereo with the same value in both channels; the gain rises linearly to 1
    // after rate frames. At 0.25 cycles per frame and 45°, each sample falls at an odd multiple of
    // 45°, so the sample peak is amp·0.707 (0.354, about -9.03 dBFS) while the crest between
    // samples is amp (-6.02 dBTP).
    return audiotest::makeSignal(rate, 2, static_cast<std::int64_t>(rate) * 20, [=](std::int64_t i, int) {
        const double fade = std::min(1.0, static_cast<double>(i) / rate);
        return static_cast<float>(fade * amp * std::sin(2 * M_PI * cyclesPerFrame * static_cast<double>(i) + phaseDeg * M_PI / 180));
    });
}

}  // namespace

int main(int argc, char** argv) {
    int titles = 5000;
    bool eventsOnly = false;
    std::vector<std::string> given;
    // A trailing "--titles" with no value falls through and is taken as a file; an argument that
    // atoi cannot read gives 0, which skips the event case.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--titles" && i + 1 < argc)
            titles = std::atoi(argv[++i]);
        else if (std::string(argv[i]) == "--events-only")
            eventsOnly = true;
        else
            given.push_back(argv[i]);
    }
    const fs::path dir = fs::temp_directory_path() / ("qb-analysis-bench-" + std::to_string(::getpid()));
    std::error_code ec;
    if (eventsOnly) {
        // Uses a sibling folder, removed afterwards; the exit code is 1 when the titles could not
        // be made.
        const bool ok = bench::runEventWait(dir.string() + "-titel", titles);
        fs::remove_all(dir.string() + "-titel", ec);
        return ok ? 0 : 1;
    }
    fs::create_directories(dir, ec);
    std::vector<std::string> files;
    auto add = [&](const std::string& name, const audiotest::Signal& s) {
        const std::string p = (dir / name).string();
        if (audiotest::writeWav(p, s)) files.push_back(p);
    };
    // 10^(-6/20) ≈ 0.501, the amplitude of the -6 dBFS files.
    const double m6 = std::pow(10.0, -6.0 / 20.0);
    add("sine1k_-23dBFS.wav", audiotest::sine(1000, std::pow(10.0, -23.0 / 20.0), 20));
    add("sine1k_-6dBFS.wav", audiotest::sine(1000, m6, 20));
    add("sine100_-12dBFS.wav", audiotest::sine(100, std::pow(10.0, -12.0 / 20.0), 20));
    add("sine5k_-3dBFS.wav", audiotest::sine(5000, std::pow(10.0, -3.0 / 20.0), 20));
    add("sine19k_-6dBFS.wav", audiotest::sine(19000, m6, 20));
    add("sine21k_-6dBFS.wav", audiotest::sine(21000, m6, 20));
    // A quarter cycle per sample at 44.1 kHz is 11025 Hz; unlike the faded files, this one starts
    // at full amplitude on its first frame.
    add("sine11025_45deg_-6dBFS.wav", audiotest::makeSignal(44100, 2, 44100 * 20, [](std::int64_t i, int) {
            return static_cast<float>(0.5 * std::sin(M_PI / 2 * static_cast<double>(i) + M_PI / 4));
        }));
    // Faded in (no step at the start): the true peak is the amplitude, -6.02.
    add("faded11025_45deg_-6dBFS.wav", fadedTone(0.25, 45, 0.5));
    // 0.375 of 44100 is 16537.5 Hz and 5/12 is 18375 Hz; at 48 kHz, 0.25 is 12 kHz.
    add("faded16538_67deg_-6dBFS.wav", fadedTone(0.375, 67.5, 0.5));
    add("faded18375_75deg_-6dBFS.wav", fadedTone(5.0 / 12.0, 75, 0.5));
    add("sine1k_-6dBFS_48kHz.wav", audiotest::sine(1000, m6, 20, 48000));
    add("faded12k_45deg_-6dBFS_48kHz.wav", fadedTone(0.25, 45, 0.5, 48000));
    {
        // A fixed seed gives the same noise on every run; a standard deviation of 0.1 is about -20
        // dBFS RMS. Both files draw from this one generator, so the 48 kHz file continues its
        // sequence.
        std::mt19937 rng(7);
        std::normal_distribution<float> n(0.0f, 0.1f);
        add("white_noise_-20dBFS.wav", audiotest::makeSignal(44100, 2, 44100 * 20, [&](std::int64_t, int) { return std::clamp(n(rng), -1.0f, 1.0f); }));
        add("white_noise_-20dBFS_48kHz.wav", audiotest::makeSignal(48000, 2, 48000 * 20, [&](std::int64_t, int) { return std::clamp(n(rng), -1.0f, 1.0f); }));
    }
    {
        analysis::testing::DrumPattern p;
        p.bpm = 128;
        p.seconds = 240;
        // The 90 BPM pattern below reuses p and so keeps whatever it does not overwrite from this
        // one.
        add("drums_128bpm_4min.wav", toSignal(analysis::testing::makeDrums(p)));
        p.bpm = 90;
        p.seconds = 30;
        p.swing = 0.62;
        p.introSeconds = 8;
        add("drums_90bpm_swing_intro.wav", toSignal(analysis::testing::makeDrums(p)));
    }
    // Taken before the given files are appended, while the 4-minute drum file is second to last.
    const std::string fourMinutes = files[files.size() - 2];
    for (const std::string& f : given) files.push_back(f);

    std::printf("Loudness and true peak against ffmpeg ebur128=peak=true\n");
    std::printf("%-36s %9s %9s %6s %9s %9s %6s\n", "file", "LUFS", "ffmpeg", "diff", "dBTP", "ffmpeg", "diff");
    double oursTime = 0, ffTime = 0, audioSeconds = 0, worstL = 0, worstP = 0;
    // Our analysis and ffmpeg are timed separately; the extra decode that measures the audio
    // length falls outside both timings. A file our analysis cannot read still adds to both times
    // and to the audio length.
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
            std::printf("%-36s nicht lesbar\n", fs::path(f).filename().c_str());
            continue;
        }
        // Positive means our value is higher than ffmpeg's.
        const double dl = a.lufs - ff.lufs, dp = a.truePeakDb - ff.tp;
        worstL = std::max(worstL, std::fabs(dl));
        worstP = std::max(worstP, std::fabs(dp));
        std::printf("%-36.36s %9.2f %9.2f %6.2f %9.2f %9.2f %6.2f\n", fs::path(f).filename().c_str(), a.lufs, ff.lufs, dl,
                    a.truePeakDb, ff.tp, dp);
    }
    std::printf("largest difference: loudness %.2f LU (goal 0.1), true peak %.2f dB (goal 0.2)\n\n", worstL, worstP);

    std::printf("Tempo of generated drum patterns (30 s each)\n%8s %22s %30s\n", "BPM", "straight", "swing 0.62, 8 s quiet intro");
    double worstT = 0;
    unsigned seed = 11;
    // Seeds run from 11 to 22, so each of the twelve patterns is distinct.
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

    // A ratio above 1 means the whole analysis takes longer than ffmpeg's loudness pass.
    std::printf("Speed over %.0f s of sound: whole analysis %.2f s (%.0fx real time), ffmpeg loudness pass %.2f s;"
                " ratio analysis/ffmpeg %.2f\n",
                audioSeconds, oursTime, audioSeconds / oursTime, ffTime, oursTime / ffTime);
    // Where the time goes, stage by stage over the same files, as the
    // analysis runs them (decoded at the file's rate, in floats).
    double tDecode = 0, tLoud = 0, tPeak = 0, tTempo = 0;
    for (const std::string& f : files) {
        Collect c;
        const double t0 = now();
        // Files that fail to decode natively are skipped; frames is the float count halved.
        if (!decodeFileNative(f, c)) continue;
        const double t1 = now();
        const auto frames = static_cast<std::int64_t>(c.samples.size() / 2);
        {
            // This meter measures loudness and true peak together, so the loudness-only time is
            // the combined time minus the separate true peak run: 0.30 s combined and 0.12 s of
            // true peak give 0.18 s.
            analysis::LoudnessMeter m(c.rate);  // loudness and true peak
            m.add(c.samples.data(), frames);
        }
        const double t2 = now();
        {
            analysis::TruePeakMeter m(c.rate);
            m.add(c.samples.data(), frames);
        }
        const double t3 = now();
        {
            analysis::TempoMeter m(c.rate);
            m.add(c.samples.data(), frames);
            // Storing to a volatile keeps the result used, so the call is not optimised away and
            // the tempo stage is really timed.
            volatile double bpm = m.bpm();
            (void)bpm;
        }
        const double t4 = now();
        tDecode += t1 - t0;
        tLoud += (t2 - t1) - (t3 - t2);
        tPeak += t3 - t2;
        tTempo += t4 - t3;
    }
    std::printf("  stages: decode %.2f s (%.0fx), loudness %.2f s (%.0fx), true peak %.2f s (%.0fx), tempo %.2f s (%.0fx)\n",
                tDecode, audioSeconds / tDecode, tLoud, audioSeconds / tLoud, tPeak, audioSeconds / tPeak, tTempo,
                audioSeconds / tTempo);
    {
        const double t0 = now();
        analysis::Analysis a;
        analysis::analyseFile(fourMinutes, a);
        std::printf("  one 4-minute title (WAV): %.2f s, goal < 5 s\n", now() - t0);
    }
    {
        const std::string mp3 = (dir / "drums_4min.mp3").string();
        std::string cmd = "ffmpeg -nostdin -loglevel error -y -i '";
        cmd += fourMinutes;
        cmd += "' -c:a libmp3lame -b:a 192k '";
        cmd += mp3;
        cmd += "'";
        // The MP3 line is printed only when ffmpeg's encode exits with 0.
        if (std::system(cmd.c_str()) == 0) {
            const double t0 = now();
            analysis::Analysis a;
            analysis::analyseFile(mp3, a);
            std::printf("  one 4-minute title (MP3, 192 kbit/s): %.2f s, goal < 5 s\n", now() - t0);
        }
    }
    std::printf("\n");
    // The generated files are removed before the event case, which builds its own titles in the
    // sibling "-titel" folder, removed after it.
    fs::remove_all(dir, ec);
    if (titles > 0 && !bench::runEventWait((dir.string() + "-titel"), titles))
        std::printf("the titles for the event case could not be made\n");
    fs::remove_all(dir.string() + "-titel", ec);
    return 0;
}
