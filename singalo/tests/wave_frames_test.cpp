// The visualisation frames: the trigger, each mode's frame against pixel
// rectangles worked out by hand at two projector sizes, silence, a steady
// sine, and the palettes' end points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "singalo/core/palettes.h"
#include "singalo/core/wave_frames.h"

namespace qb::singalo::testing {
namespace {

WorkSamples silence() { return WorkSamples{}; }

// A steep rising crossing at samples 0..3 (start sample 4), then a constant
// level for the rest.
WorkSamples stepTo(int level) {
    WorkSamples v{};
    v[0] = -1000;
    v[1] = -1000;
    v[2] = 1000;
    v[3] = 1000;
    for (int i = 4; i < kWorkSamples; ++i) v[i] = static_cast<std::int16_t>(level);
    return v;
}

TEST(WaveTrigger, FirstSteepRisingCrossingAmongTheFirst500Samples) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> samples;  // index, value
        int start;
    } cases[] = {
        {"silence", {}, kNoTrigger},
        {"crossing at 10", {{7, -256}, {8, -16}, {9, 16}, {10, 256}}, 11},
        {"first of two", {{7, -256}, {8, -16}, {9, 16}, {10, 256}, {27, -300}, {28, -300}, {29, 300}, {30, 300}}, 11},
        {"not steep before", {{7, -255}, {8, -16}, {9, 16}, {10, 256}}, kNoTrigger},
        {"not below -15", {{7, -256}, {8, -15}, {9, 16}, {10, 256}}, kNoTrigger},
        {"not at 16", {{7, -256}, {8, -16}, {9, 15}, {10, 256}}, kNoTrigger},
        {"not at 256", {{7, -256}, {8, -16}, {9, 16}, {10, 255}}, kNoTrigger},
        {"earliest place", {{0, -256}, {1, -16}, {2, 16}, {3, 256}}, 4},
        {"last place", {{496, -256}, {497, -16}, {498, 16}, {499, 256}}, 500},
        {"too late", {{497, -256}, {498, -16}, {499, 16}, {500, 256}}, kNoTrigger},
    };
    for (const Case& c : cases) {
        WorkSamples v{};
        for (auto [i, value] : c.samples) v[i] = static_cast<std::int16_t>(value);
        EXPECT_EQ(triggerStart(v), c.start) << c.name;
    }
}

struct Rect {
    int row0, row1, col0, col1;  // inclusive
    int value;
};

// Every pixel as the rectangles say (later ones over earlier ones), all
// others 0. Returns the first few differences.
std::string differences(const WavePicture& p, const std::vector<Rect>& rects) {
    WavePicture expected(p.width(), p.height());
    for (const Rect& r : rects)
        for (int row = r.row0; row <= r.row1; ++row)
            for (int col = r.col0; col <= r.col1; ++col) expected.set(row, col, static_cast<std::uint8_t>(r.value));
    std::string out;
    int n = 0;
    for (int row = 0; row < p.height(); ++row)
        for (int col = 0; col < p.width(); ++col)
            if (p.at(row, col) != expected.at(row, col) && n++ < 5)
                out += "(" + std::to_string(row) + "," + std::to_string(col) + ")=" + std::to_string(p.at(row, col)) +
                       " want " + std::to_string(expected.at(row, col)) + " ";
    if (n > 5) out += "and " + std::to_string(n - 5) + " more";
    return out;
}

TEST(WaveFrames, SilenceDrawsOnlyTheCentre) {
    WavePicture p(1024, 768);
    int counter = 5;
    drawWaveFrame(1, p, silence(), counter);  // "Fallen 1": single pixels at cx in the top four rows
    EXPECT_EQ(differences(p, {{764, 767, 512, 512, 5}}), "");
    EXPECT_EQ(counter, 6);

    WavePicture q(1024, 768);
    counter = kCounterStart;
    drawWaveFrame(10, q, silence(), counter);  // "Wolke 2": the 2 × 2 centre in 32
    EXPECT_EQ(differences(q, {{383, 384, 511, 512, 32}}), "");
}

// One frame of each mode over a picture holding two marks (one in the lower
// left, one in the upper right quadrant), with a level of 8800 (100 rows
// above the centre) after the crossing. The colour counter enters at 7
// ("Fallen 2": 25, colour 2).
struct Size {
    int w, h, cx, cy;
};

std::vector<Rect> expectedFrame(int mode, const Size& z) {
    const int W = z.w, H = z.h, cx = z.cx, cy = z.cy;
    switch (mode) {
        case 1:  // down by 4; loudness 880000 per 100 samples: half-width 176
            return {{96, 96, 100, 100, 200}, {H - 24, H - 24, W - 20, W - 20, 100}, {H - 4, H - 1, cx - 176, cx + 176, 7}};
        case 2:  // down by 1; peak 8800: half-width 137, colour 25 div 10
            return {{99, 99, 100, 100, 200}, {H - 21, H - 21, W - 20, W - 20, 100}, {H - 1, H - 1, cx - 137, cx + 137, 2}};
        case 3:  // left by 4; loudness 1320000 per 150 samples: half-height 132
            return {{100, 100, 96, 96, 200}, {H - 20, H - 20, W - 24, W - 24, 100}, {cy - 132, cy + 132, W - 4, W - 1, 7}};
        case 4:  // toward the centre; dots of 3 rows around cy + 100
            return {{101, 101, 100, 100, 200}, {H - 21, H - 21, W - 20, W - 20, 100}, {cy + 99, cy + 101, 0, W - 1, 7}};
        case 5:
            return {{101, 101, 100, 100, 200}, {H - 21, H - 21, W - 20, W - 20, 100}, {cy, cy + 100, 0, W - 1, 7}};
        case 6:  // cleared first
            return {{cy, cy + 100, 0, W - 1, 7}};
        case 7:  // fade 4; colour 8800 div 160 + 32
            return {{100, 100, 100, 100, 196}, {H - 20, H - 20, W - 20, W - 20, 96}, {cy, cy + 100, 0, W - 1, 87}};
        case 8:  // fade 8; colour 8800 div 300 + 128
            return {{100, 100, 100, 100, 192}, {H - 20, H - 20, W - 20, W - 20, 92}, {cy, cy + 100, 0, W - 1, 157}};
        case 9:  // diagonally outward, fade 4
            return {{99, 99, 99, 99, 196}, {H - 19, H - 19, W - 19, W - 19, 96}, {cy, cy + 100, 0, W - 1, 157}};
        case 10: {  // diagonally outward, fade 1; loudness 1768800: a = 35, o = 53, g = 163
            return {{99, 99, 99, 99, 199},
                    {H - 19, H - 19, W - 19, W - 19, 99},
                    {cy - 36, cy + 35, cx - 36, cx + 35, 163},
                    {cy + 35, cy + 53, cx - 1, cx, 163},
                    {cy - 54, cy - 36, cx - 1, cx, 163},
                    {cy - 1, cy, cx + 35, cx + 53, 163},
                    {cy - 1, cy, cx - 54, cx - 36, 163},
                    {cy - 1, cy, cx - 1, cx, 32}};
        }
    }
    return {};
}

TEST(WaveFrames, OneFrameOfEachModeAtBothSizes) {
    const WorkSamples v = stepTo(8800);
    for (const Size z : {Size{1024, 768, 512, 384}, Size{1920, 1080, 960, 540}}) {
        for (int mode = 1; mode <= kWaveModes; ++mode) {
            WavePicture p(z.w, z.h);
            ASSERT_EQ(p.cx(), z.cx);
            ASSERT_EQ(p.cy(), z.cy);
            p.set(100, 100, 200);
            p.set(z.h - 20, z.w - 20, 100);
            int counter = mode == 2 ? 25 : 7;
            drawWaveFrame(mode, p, v, counter);
            EXPECT_EQ(differences(p, expectedFrame(mode, z)), "") << "mode " << mode << " at " << z.w << "x" << z.h;
        }
    }
}

TEST(WaveFrames, NegativeLevelsTruncateTowardZero) {
    // -8850 div 88 = -100 (not -101); colours from the magnitude.
    const WorkSamples v = stepTo(-8850);
    const struct {
        int mode, colour;
    } cases[] = {{6, 7}, {7, 87}, {8, 157}};
    for (auto c : cases) {
        WavePicture p(1024, 768);
        int counter = 7;
        drawWaveFrame(c.mode, p, v, counter);
        EXPECT_EQ(differences(p, {{284, 384, 0, 1023, c.colour}}), "") << "mode " << c.mode;
    }
}

TEST(WaveFrames, HeightsClampToTheMode) {
    // Full scale reaches 372 rows from the centre; at 1024 × 600 that is
    // beyond both edges: "Oszi 3" keeps two rows free, "Oszi 2" one.
    const WorkSamples up = stepTo(32767);
    WavePicture p(1024, 600);
    int counter = 7;
    drawWaveFrame(6, p, up, counter);
    EXPECT_EQ(differences(p, {{300, 597, 0, 1023, 7}}), "");
    WavePicture q(1024, 600);
    counter = 7;
    drawWaveFrame(5, q, stepTo(-32768), counter);
    EXPECT_EQ(differences(q, {{1, 300, 0, 1023, 7}}), "");
}

TEST(WaveFrames, CyclingColourAndFallen2Counter) {
    WavePicture p(1024, 768);
    int counter = kCounterStart;
    std::vector<int> seen;
    for (int i = 0; i < 194; ++i) {
        seen.push_back(counter);
        drawWaveFrame(6, p, silence(), counter);
    }
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[192], 192);
    EXPECT_EQ(seen[193], 1);  // after 192 the colour starts again at 1

    counter = 1929;
    drawWaveFrame(2, p, silence(), counter);
    EXPECT_EQ(counter, 1930);
    drawWaveFrame(2, p, silence(), counter);
    EXPECT_EQ(p.at(767, 512), 193);  // black, once a cycle
    EXPECT_EQ(counter, 10);
}

TEST(WaveFrames, Oszi3StandsStillOnA441HzSine) {
    // 22,050 samples a second: 50 samples a period, none at zero. Each frame
    // takes the next 1,764 samples of one continuous tone.
    auto sample = [](long n) {
        return static_cast<std::int16_t>(std::lround(32767.0 * std::sin(2.0 * M_PI * (static_cast<double>(n) + 0.5) / 50.0)));
    };
    WavePicture p(1024, 768);
    int counter = 1;
    std::vector<bool> firstMask;
    long position = 0;
    for (int frame = 0; frame < 12; ++frame) {
        WorkSamples v{};
        for (int i = 0; i < 1764; ++i) v[i] = sample(position + i);
        position += 1764;
        const int colour = counter;
        drawWaveFrame(6, p, v, counter);
        ASSERT_NE(triggerStart(v), kNoTrigger);
        std::vector<bool> mask(p.pixels().size());
        for (std::size_t i = 0; i < mask.size(); ++i) {
            mask[i] = p.pixels()[i] != 0;
            if (mask[i]) {
                ASSERT_EQ(p.pixels()[i], colour) << "frame " << frame;
            }
        }
        if (frame == 0) {
            firstMask = mask;
        } else {
            EXPECT_EQ(mask, firstMask) << "frame " << frame;
        }
    }
    // The trace spans the full height range of a full-scale sine.
    int top = 0, bottom = 767;
    for (int r = 0; r < 768; ++r)
        for (int c = 0; c < 100; ++c)
            if (p.at(r, c)) {
                top = std::max(top, r);
                bottom = std::min(bottom, r);
            }
    EXPECT_GT(top, 384 + 360);
    EXPECT_LT(bottom, 384 - 360);
}

std::uint32_t rgbOf(const WavePalette& p, int i) { return p[static_cast<std::size_t>(i)]; }

TEST(WavePalettes, EndPoints) {
    struct Case {
        const char* name;
        const WavePalette& palette;
        int index;
        std::uint32_t colour;
    } cases[] = {
        {"rainbow", rainbowPalette(), 0, paletteColour(0, 0, 0)},         {"rainbow", rainbowPalette(), 1, paletteColour(255, 0, 0)},
        {"rainbow", rainbowPalette(), 33, paletteColour(255, 255, 0)},    {"rainbow", rainbowPalette(), 65, paletteColour(0, 255, 0)},
        {"rainbow", rainbowPalette(), 97, paletteColour(0, 255, 255)},    {"rainbow", rainbowPalette(), 129, paletteColour(0, 0, 255)},
        {"rainbow", rainbowPalette(), 161, paletteColour(255, 0, 255)},   {"rainbow", rainbowPalette(), 192, paletteColour(255, 0, 8)},
        {"rainbow", rainbowPalette(), 2, paletteColour(255, 8, 0)},       {"rainbow", rainbowPalette(), 193, paletteColour(0, 0, 0)},
        {"rainbow", rainbowPalette(), 216, paletteColour(0, 0, 0)},       {"rainbow", rainbowPalette(), 217, paletteColour(8, 8, 8)},
        {"rainbow", rainbowPalette(), 247, paletteColour(248, 248, 248)}, {"rainbow", rainbowPalette(), 248, paletteColour(255, 255, 255)},
        {"fire", firePalette(), 0, paletteColour(0, 0, 0)},               {"fire", firePalette(), 1, paletteColour(4, 0, 0)},
        {"fire", firePalette(), 64, paletteColour(255, 0, 0)},            {"fire", firePalette(), 65, paletteColour(255, 4, 0)},
        {"fire", firePalette(), 128, paletteColour(255, 255, 0)},         {"fire", firePalette(), 192, paletteColour(255, 255, 255)},
        {"fire", firePalette(), 193, paletteColour(0, 0, 0)},             {"fire", firePalette(), 230, paletteColour(112, 112, 112)},
        {"spectrum", spectrumPalette(), 0, paletteColour(0, 0, 0)},       {"spectrum", spectrumPalette(), 1, paletteColour(0, 0, 8)},
        {"spectrum", spectrumPalette(), 32, paletteColour(0, 0, 255)},    {"spectrum", spectrumPalette(), 64, paletteColour(255, 0, 255)},
        {"spectrum", spectrumPalette(), 96, paletteColour(255, 0, 0)},    {"spectrum", spectrumPalette(), 128, paletteColour(255, 255, 0)},
        {"spectrum", spectrumPalette(), 160, paletteColour(0, 255, 0)},   {"spectrum", spectrumPalette(), 192, paletteColour(255, 255, 255)},
        {"spectrum", spectrumPalette(), 223, paletteColour(255, 255, 255)}, {"spectrum", spectrumPalette(), 224, paletteColour(64, 64, 64)},
        {"spectrum", spectrumPalette(), 255, paletteColour(255, 255, 255)},
    };
    for (const Case& c : cases) EXPECT_EQ(rgbOf(c.palette, c.index), c.colour) << c.name << " " << c.index;
    EXPECT_EQ(&paletteForMode(1), &rainbowPalette());
    EXPECT_EQ(&paletteForMode(6), &rainbowPalette());
    EXPECT_EQ(&paletteForMode(7), &firePalette());
    EXPECT_EQ(&paletteForMode(8), &spectrumPalette());
    EXPECT_EQ(&paletteForMode(10), &spectrumPalette());
}

TEST(WavePalettes, PictureRowZeroIsTheBottomLine) {
    WavePicture p(8, 8);
    p.set(0, 0, 33);
    p.set(7, 7, 192);
    std::vector<std::uint32_t> out(10 * 8, 0);
    pictureToPixels(p, rainbowPalette(), out.data(), 10);
    EXPECT_EQ(out[7 * 10 + 0], paletteColour(255, 255, 0));
    EXPECT_EQ(out[0 * 10 + 7], paletteColour(255, 0, 8));
    EXPECT_EQ(out[0], paletteColour(0, 0, 0));
    EXPECT_EQ(out[8], 0u);  // beyond the width: untouched
}

}  // namespace
}  // namespace qb::singalo::testing
