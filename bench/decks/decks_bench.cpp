// What the decks cost, in one run:
//
//   decks_bench [minutes=10]
//
// For titles of the given length as a 128 kbit/s MP3 at 44.1 and 48 kHz and
// as a 16-bit WAV at 44.1 and 48 kHz:
// 1. User-interface time of loading a deck: for an MP3, copying it over a
//    deck file in 64 KiB blocks, then opening the stream (the engine's part
//    of loading; a WAV plays from its own place), best of five.
// 2. From starting a title at 60 s into the file (a seek and a play right
//    after opening it) to its first sample in the output, on an output that
//    pulls 1024-frame buffers in real time.
// 3. For the 44.1 kHz MP3: peak memory with four such titles loaded and
//    decoded (the peak is counted from after the bench's own making of the
//    titles, in MiB).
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
#include <vector>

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
    struct Title {
        const char* what;
        int rate;
        bool mp3;
        std::string path;
    };
    std::vector<Title> titles = {{"MP3 44.1 kHz", 44100, true, {}},
                                 {"MP3 48 kHz", 48000, true, {}},
                                 {"WAV 44.1 kHz", 44100, false, {}},
                                 {"WAV 48 kHz", 48000, false, {}}};
    for (Title& t : titles) {
        const int rate = t.rate;
        const auto frames = static_cast<std::int64_t>(minutes * 60 * rate);
        const std::string wav = dir + "/src" + std::to_string(rate) + ".wav";
        if (!std::filesystem::exists(wav))
            audiotest::writeWav(wav, audiotest::makeSignal(rate, 2, frames, [rate](std::int64_t i, int) {
                                    return static_cast<float>(
                                        0.3 * std::sin(2 * 3.14159265 * 440.0 * static_cast<double>(i) / rate));
                                }));
        t.path = wav;
        if (t.mp3) {
            t.path = dir + "/src" + std::to_string(rate) + ".mp3";
            if (!audiotest::runLame({"-b", "128"}, wav, t.path)) return 1;
        }
    }
    const bool peakFromHere = resetPeak();
    const long baseKb = peakKb();

    auto out = std::make_unique<PacedOutput>();
    PacedOutput* paced = out.get();
    AudioEngine engine(std::move(out));
    if (!engine.init(-1)) return 1;

    // The engine's part of LoadDeck: an MP3 is copied to the deck's file.
    auto load = [&](const Title& t, const std::string& deck) {
        if (!t.mp3) return engine.createStream(t.path);
        copyBlocks(t.path, deck);
        return engine.createStream(deck);
    };
    for (const Title& t : titles) {
        double best = 1e300, bestOpen = 1e300;
        for (int round = 0; round < 5; ++round) {
            const auto t0 = Clock::now();
            const StreamHandle h = load(t, dir + "/Play1.mp3");
            const std::int64_t len = engine.lengthBytes(h);
            best = std::min(best, ms(Clock::now() - t0));
            if (len <= 0) return 1;
            engine.freeStream(h);
            // The opening alone, of the copy just made.
            const auto t1 = Clock::now();
            const StreamHandle again = engine.createStream(t.mp3 ? dir + "/Play1.mp3" : t.path);
            bestOpen = std::min(bestOpen, ms(Clock::now() - t1));
            engine.freeStream(again);
            while (engine.decodingStreams() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Start 60 s in, at once after opening.
        const StreamHandle h = load(t, dir + "/Play2.mp3");
        paced->firstSound_.store(Clock::time_point{});
        const auto t0 = Clock::now();
        engine.setPositionBytes(h, engine.secondsToBytes(h, 60.0));
        engine.play(h);
        while (paced->firstSound_.load() == Clock::time_point{} && Clock::now() - t0 < std::chrono::seconds(5))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::printf(
            "%-13s (%g min): load deck %.1f ms (opening alone %.1f ms); start at 60 s to first sample %.1f ms "
            "(one buffer: %.1f ms)\n",
            t.what, minutes, best, bestOpen, ms(paced->firstSound_.load() - t0), 1000.0 * kBuffer / 44100);
        std::fflush(stdout);
        engine.freeStream(h);
        while (engine.decodingStreams() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // Four decks loaded and decoded.
    std::vector<StreamHandle> four;
    for (int d = 1; d <= 4; ++d) four.push_back(load(titles[0], dir + "/Play" + std::to_string(d) + ".mp3"));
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
