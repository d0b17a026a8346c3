// Singalo's visualisation frames and test picture, measured in one run:
//
//   qb_singalo_wave_bench [frames per mode=300]
//
//   - each of the ten modes at 1920 × 1080: one frame (drawing into the
//     8-bit picture and the palette step into the 32-bit view pixels) of a
//     generated tone whose level swells and fades, on one core; goal:
//     median below 5 ms, 99th percentile below 8 ms (the frame tick is
//     40 ms);
//   - the test picture at 1920 × 1080; goal: below 50 ms (median of 20).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/controls/scripted_dialogs.h"
#include "platform/core/virtual_loop.h"
#include "singalo/core/palettes.h"
#include "singalo/twellen_form.h"
#include "singalo/core/wave_frames.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::clamp(p * static_cast<double>(v.size() - 1), 0.0,
                                                       static_cast<double>(v.size() - 1)));
    return v[i];
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qb::singalo;
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    int failures = 0;

    std::printf("mode          median ms   p99 ms\n");
    for (int mode = 1; mode <= kWaveModes; ++mode) {
        WavePicture picture(1920, 1080);
        std::vector<std::uint32_t> pixels(1920u * 1080u);
        int counter = kCounterStart;
        long n = 0;
        std::vector<double> times;
        for (int f = 0; f < frames; ++f) {
            WorkSamples v{};
            for (int i = 0; i < 1764; ++i, ++n) {
                const double swell = 0.55 + 0.45 * std::sin(2 * M_PI * static_cast<double>(n) / 44100.0);
                v[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(
                    32000.0 * swell * std::sin(2 * M_PI * (static_cast<double>(n) + 0.5) / 50.0));
            }
            const auto t0 = Clock::now();
            drawWaveFrame(mode, picture, v, counter);
            pictureToPixels(picture, paletteForMode(mode), pixels.data(), 1920);
            times.push_back(ms(Clock::now() - t0));
        }
        const double med = percentile(times, 0.5), p99 = percentile(times, 0.99);
        const bool ok = med < 5.0 && p99 < 8.0;
        failures += ok ? 0 : 1;
        std::printf("%2d            %7.2f   %7.2f%s\n", mode, med, p99, ok ? "" : "   over the goal");
    }

    qb::VirtualLoop loop;
    qb::ScriptedDialogs dialogs;
    qb::Services services;
    services.loop = &loop;
    services.dialogs = &dialogs;
    TWellenForm form(services, 1920, 1080, 40);
    std::vector<double> times;
    for (int i = 0; i < 20; ++i) {
        const auto t0 = Clock::now();
        form.zeichnetestbild();
        times.push_back(ms(Clock::now() - t0));
    }
    const double med = percentile(times, 0.5);
    failures += med < 50.0 ? 0 : 1;
    std::printf("test picture  %7.2f ms (median of 20)%s\n", med, med < 50.0 ? "" : "   over the goal");
    return failures == 0 ? 0 : 1;
}
