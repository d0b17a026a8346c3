// What the decks cost, in one run:
//
//   decks_bench [minutes=10]
//
// 1. User-interface time of loading a deck: copying a 128 kbit/s MP3 of the
//    given length over a deck file in 64 KiB blocks and opening the stream
//    (the engine's part of loading), best of five.
// 2. From starting a title at 60 s into the file (a seek and a play right
//    after opening it) to its first sample in the output, on an output that
//    pulls 1024-frame buffers in real time.
// 3. Peak memory with four such titles loaded and decoded (the peak is
//    counted from after the bench's own making of the title, in MiB).
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/mixer.h"
#include "platform/audio/testing/lame.h"
#include "platform/audio/testing/wav_writer.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

using namespace qb;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kBuffer = 1024;

// Pulls the mixer in real time, a buffer at a time, and notes when the
// first sound comes out.
class PacedOutput : public AudioOutput {
public:
    ~PacedOutput() override { close(*mixer_); }
    std::vector<std::string> deviceNames() override { return {"Takt"}; }
    int defaultDevice() override { return 1; }
    bool open(int, Mixer& m) override {
        mixer_ = &m;
        run_ = true;
        thread_ = std::thread([this] {
            std::vector<std::int16_t> buf(2 * kBuffer);
            auto next = Clock::now();
            while (run_) {
                mixer_->pull(buf.data(), kBuffer);
                for (std::int16_t s : buf) {
                    if (s != 0 && firstSound_.load() == Clock::time_point{}) firstSound_.store(Clock::now());
                }
                next += std::chrono::microseconds(1000000LL * kBuffer / 44100);
                std::this_thread::sleep_until(next);
            }
        });
        return true;
    }
    void close(Mixer&) override {
        run_ = false;
        if (thread_.joinable()) thread_.join();
    }
    std::atomic<Clock::time_point> firstSound_{};

private:
    Mixer* mixer_ = nullptr;
    std::atomic<bool> run_{false};
    std::thread thread_;
};

void copyBlocks(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to + ".neu", std::ios::binary);
    static char block[65536];
    while (in.read(block, sizeof block) || in.gcount() > 0) out.write(block, in.gcount());
    out.close();
    std::filesystem::rename(to + ".neu", to);
}

long peakKb() {
    std::ifstream s("/proc/self/status");
    std::string line;
    while (std::getline(s, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Starts the peak anew from the present use, so that the source signal the
// bench made and freed does not count; false where the kernel cannot.
bool resetPeak() {
    std::ofstream s("/proc/self/clear_refs");
    s << "5";
    s.flush();
    return static_cast<bool>(s);
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double minutes = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (!audiotest::haveLame()) {
        std::fprintf(stderr, "lame is needed\n");
        return 1;
    }
    char tmpl[] = "/tmp/decks_benchXXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string wav = dir + "/src.wav", mp3 = dir + "/src.mp3";
    const auto frames = static_cast<std::int64_t>(minutes * 60 * 44100);
    audiotest::writeWav(
        wav, audiotest::makeSignal(44100, 2, frames, [](std::int64_t i, int) {
            return static_cast<float>(0.3 * std::sin(2 * 3.14159265 * 440.0 * static_cast<double>(i) / 44100.0));
        }));
    if (!audiotest::runLame({"-b", "128"}, wav, mp3)) return 1;
    std::filesystem::remove(wav);
    const bool peakFromHere = resetPeak();
    const long baseKb = peakKb();

    auto out = std::make_unique<PacedOutput>();
    PacedOutput* paced = out.get();
    AudioEngine engine(std::move(out));
    if (!engine.init(-1)) return 1;

    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        const std::string deck = dir + "/Play1.mp3";
        const auto t0 = Clock::now();
        copyBlocks(mp3, deck);
        const StreamHandle h = engine.createStream(deck);
        const std::int64_t len = engine.lengthBytes(h);
        best = std::min(best, ms(Clock::now() - t0));
        if (len <= 0) return 1;
        engine.freeStream(h);
    }
    std::printf("load deck (%g min MP3, copy + open): %.1f ms\n", minutes, best);

    // Start 60 s in, at once after opening.
    const std::string deck = dir + "/Play2.mp3";
    copyBlocks(mp3, deck);
    const StreamHandle h = engine.createStream(deck);
    paced->firstSound_.store(Clock::time_point{});
    const auto t0 = Clock::now();
    engine.setPositionBytes(h, engine.secondsToBytes(h, 60.0));
    engine.play(h);
    while (paced->firstSound_.load() == Clock::time_point{} && Clock::now() - t0 < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::printf("start at 60 s to first sample: %.1f ms (one buffer: %.1f ms)\n", ms(paced->firstSound_.load() - t0),
                1000.0 * kBuffer / 44100);
    engine.freeStream(h);

    // Four decks loaded and decoded.
    std::vector<StreamHandle> four;
    for (int d = 1; d <= 4; ++d) {
        const std::string f = dir + "/Play" + std::to_string(d) + ".mp3";
        copyBlocks(mp3, f);
        four.push_back(engine.createStream(f));
    }
    const auto t1 = Clock::now();
    while (engine.decodingStreams() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::printf("four decks decoded in %.0f ms; peak memory %.0f MiB (%.0f MiB before the engine%s)\n",
                ms(Clock::now() - t1), peakKb() / 1024.0, baseKb / 1024.0,
                peakFromHere ? "" : "; the peak includes making the source");
    for (StreamHandle s : four) engine.freeStream(s);
    engine.free();
    std::filesystem::remove_all(dir);
    return 0;
}
