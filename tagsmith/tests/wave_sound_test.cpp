// The wave buffer, the levels, normalising and the pictures, on WAV files
// written by the tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/testing/wav_writer.h"
#include "platform/testing/temp_home.h"
#include "tagsmith/tests/wave_files.h"
#include "tagsmith/wave_buffer.h"
#include "tagsmith/wave_levels.h"
#include "tagsmith/wave_picture.h"

namespace qb::tagsmith {
namespace {

using namespace testing;
using Bytes = std::vector<unsigned char>;

// One buffer for the whole file: it is large.
WaveBuffer& buffer() {
    // One buffer is shared by every test here. Each test loads it or lays it out anew before use,
    // which replaces whatever the previous test left.
    static WaveBuffer b;
    return b;
}

std::string dir() {
    // Made once on the first call. All files go into this one directory, so repeated names such as
    // "other.wav" overwrite each other.
    static const std::string d = qb::testing::makeTempDir("wave");
    return d;
}

std::string write(const std::string& name, const Bytes& bytes) {
    const std::string p = dir() + "/" + name;
    audiotest::writeBytes(p, bytes);
    return p;
}

Samples bufferSamples(const WaveBuffer& w) {
    Samples s;
    // Frame-major order, like makeSamples, so the result compares directly with the samples that
    // were written.
    for (std::int64_t i = 0; i < w.frameCount(); ++i)
        for (int ch = 0; ch < w.channels(); ++ch) s.push_back(w.sample(i, ch));
    return s;
}

TEST(Zeitstring, TenthsOfASecondRoundedHalvesToEven) {
    // Worked cases: 2205 frames at 44,100 Hz are 0.05 s, half a tenth, and round to the even 0.0,
    // while 6615 frames are 0.15 s and round to 0.2. 2206 frames lie just above half and give 0.1.
    // 26,460,000 + 542,430 frames are 612.3 s, shown as 10:12.3, and 39,689,999 frames round up to
    // 15:00.0.
    const struct {
        std::int64_t frames;
        int rate;
        const char* text;
    } cases[] = {
        {0, 44100, " 0:00.0 s"},          {1323000, 44100, " 0:30.0 s"},
        {13230000, 44100, " 5:00.0 s"},   {2205, 44100, " 0:00.0 s"},  // half a tenth: to the even 0
        {6615, 44100, " 0:00.2 s"},                                    // one and a half tenths: to the even 2
        {2206, 44100, " 0:00.1 s"},       {26460000 + 4410 * 123, 44100, "10:12.3 s"},
        {39689999, 44100, "15:00.0 s"},   {1439999, 48000, " 0:30.0 s"},
        {22050 * 61, 22050, " 1:01.0 s"},
    };
    for (const auto& c : cases) EXPECT_EQ(zeitstring(c.frames, c.rate), c.text) << c.frames << " at " << c.rate;
}

TEST(WaveBuffer, DataChunkIsReadByItsSizeAndOnlyAStreamedSizeMeansToTheEnd) {
    const WavLayout l;
    const Samples s =
        makeSamples(l, 1000, [](std::int64_t i, int ch) { return static_cast<std::int32_t>(i * 7 + ch); });
    const Bytes data = sampleBytes(l, s);
    const Bytes list =
        chunk("LIST", Bytes{'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 5, 0, 0, 0, 'L', 'a', 'v', 'f', 0, 0});
    const Bytes odd = chunk("junk", Bytes{1, 2, 3});  // an odd size with its pad byte
    // A size of 0 or 0xFFFFFFFF reads to the end of the file. With a LIST behind the data, its 26
    // bytes add 26 / 4 = 6 frames and the remaining 2 bytes are dropped. A size of 4000 over only
    // 2002 data bytes yields the 500 whole frames that are present.
    const struct {
        const char* what;
        Bytes file;
        std::int64_t frames;
    } cases[] = {
        {"LIST after the data", wavFile(l, data, list), 1000},
        {"odd chunk before the data", wavFile(l, data, list, -1, odd), 1000},
        {"size 0xFFFFFFFF: to the end", wavFile(l, data, {}, 0xFFFFFFFF), 1000},
        {"size 0: to the end", wavFile(l, data, {}, 0), 1000},
        {"streamed with a LIST behind", wavFile(l, data, list, 0xFFFFFFFF),
         1000 + static_cast<std::int64_t>(list.size()) / 4},
        {"size beyond the file", wavFile(l, Bytes(data.begin(), data.begin() + 2002), {}, 4000), 500},
    };
    for (const auto& c : cases) {
        WaveBuffer& w = buffer();
        ASSERT_EQ(w.load(write("chunks.wav", c.file)), WaveBuffer::LoadResult::Loaded) << c.what;
        EXPECT_EQ(w.frameCount(), c.frames) << c.what;
        EXPECT_TRUE(w.fits()) << c.what;
        const Samples got = bufferSamples(w);
        // Compares the first 1000 interleaved values, which is 500 frames and present in every
        // case. The extra LIST frames of the streamed case are left unchecked.
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + std::min<std::size_t>(got.size(), 1000), s.begin()))
            << c.what;
    }

    // Written back: the frames and nothing of the LIST chunk.
    WaveBuffer& w = buffer();
    ASSERT_EQ(w.load(write("list.wav", wavFile(l, data, list))), WaveBuffer::LoadResult::Loaded);
    ASSERT_TRUE(w.save(dir() + "/back.wav"));
    const ReadBack r = readBack(dir() + "/back.wav");
    ASSERT_TRUE(r.ok);
    // 44 bytes = 12 of RIFF header, 24 of fmt chunk and 8 of data header; riffSize leaves out the
    // first 8.
    EXPECT_EQ(r.fileSize, 44u + data.size());
    EXPECT_EQ(r.riffSize, 36u + data.size());
    EXPECT_EQ(r.fmtSize, 16u);
    EXPECT_EQ(r.data, data);
}

TEST(WaveBuffer, NoFileNoDataAndOtherFormats) {
    WaveBuffer& w = buffer();
    const WavLayout l;
    const Bytes data = sampleBytes(l, makeSamples(l, 100, [](std::int64_t, int) { return 500; }));
    // A missing file, a file whose data chunk is renamed, and 200 bytes of 0xFF with no RIFF
    // header all count as NoSound, not NotPcm.
    EXPECT_EQ(w.load(dir() + "/nicht-da.wav"), WaveBuffer::LoadResult::NoSound);
    EXPECT_FALSE(w.loaded());
    EXPECT_FALSE(w.fits());
    Bytes noData = wavFile(l, data);
    // With a 16-byte fmt, the data identifier sits at 12 + 8 + 16 = 36.
    std::memcpy(noData.data() + 36, "dat_", 4);
    EXPECT_EQ(w.load(write("nodata.wav", noData)), WaveBuffer::LoadResult::NoSound);
    EXPECT_EQ(w.load(write("mp3.wav", Bytes(200, 0xFF))), WaveBuffer::LoadResult::NoSound);
    // Tags 3, 2 and 0x55 are all refused as NotPcm. A refused load leaves the buffer unloaded with
    // no frames.
    for (int tag : {3, 2, 0x55}) {
        WavLayout other = l;
        other.tag = tag;
        if (tag == 3) other.bits = 32;
        EXPECT_EQ(w.load(write("other.wav", wavFile(other, data))), WaveBuffer::LoadResult::NotPcm) << tag;
        EXPECT_FALSE(w.loaded());
        EXPECT_EQ(w.frameCount(), 0);
    }
}

// A tone with silence before and after: frames [lead, lead + body) sound.
Samples tone(const WavLayout& l, std::int64_t lead, std::int64_t body, std::int64_t tail, std::int32_t peakL,
             std::int32_t peakR) {
    return makeSamples(l, lead + body + tail, [=](std::int64_t i, int ch) {
        // (i % 5) - 2 stays within -2..2, well inside the -10..10 values that the silent case
        // shows are not counted as sound.
        if (i < lead || i >= lead + body) return static_cast<std::int32_t>((i % 5) - 2);  // quiet hiss
        // The added ch shifts the right channel by one radian, so only the left channel crests
        // exactly at frame 25 of each period.
        const std::int32_t peak = ch == 0 ? peakL : peakR;
        // 441 Hz at 44,100: frame 25 of each period is the crest
        return static_cast<std::int32_t>(
            std::lrint(peak * std::sin(2 * M_PI * static_cast<double>(i - lead) / 100.0 + ch)));
    });
}

TEST(Normalise, EachChannelItsOwnGainRoundedHalvesToEvenThenTrimmed) {
    WaveBuffer& w = buffer();
    const WavLayout l;
    // Left peak 13104: gain 2.5, so odd samples land on halves. Right peak
    // 25000: left alone.
    Samples s = tone(l, 300, 2000, 500, 13104, 25000);
    const std::int32_t probes[] = {1, 3, 5, -1, -3, 13104, -13104};
    // The probes replace the left samples of frames 400..406, inside the tone at 300..2299. After
    // the 300 lead frames are trimmed, they sit at frames 100..106.
    for (std::size_t k = 0; k < std::size(probes); ++k) s[(400 + k) * 2] = probes[k];
    ASSERT_EQ(w.load(write("gain.wav", wavFile(l, sampleBytes(l, s)))), WaveBuffer::LoadResult::Loaded);
    const WaveLevels lv = measure(w);
    EXPECT_EQ(lv.peaks, (std::vector<std::int64_t>{13104, 25000}));
    EXPECT_EQ(lv.startFrame, 300);
    // The last tone frame: 300 + 2000 - 1.
    EXPECT_EQ(lv.stopFrame, 2299);
    normalise(w, lv);
    ASSERT_EQ(w.frameCount(), lv.stopFrame - lv.startFrame + 1);
    // The gain is 32760 / 13104 = 2.5. So 1 gives 2.5, rounded to the even 2; 3 gives 7.5, rounded
    // to 8; 5 gives 12.5, rounded to 12; and 13104 gives 32760.
    const std::int32_t expected[] = {2, 8, 12, -2, -8, 32760, -32760};
    for (std::size_t k = 0; k < std::size(probes); ++k) EXPECT_EQ(w.sample(100 + k, 0), expected[k]) << probes[k];
    for (std::int64_t k = 0; k < w.frameCount(); ++k) {
        const auto src = static_cast<std::size_t>((lv.startFrame + k) * 2);
        // The right channel, at peak 25000, is copied unchanged.
        ASSERT_EQ(w.sample(k, 1), s[src + 1]) << k;
        // nearbyint in the default rounding mode rounds halves to even, the same rule the expected
        // values follow.
        ASSERT_EQ(w.sample(k, 0), std::nearbyint(s[src] * 32760.0 / 13104)) << k;
    }
}

TEST(Normalise, LoudAndSilentSoundAndASecondRun) {
    WaveBuffer& w = buffer();
    const WavLayout l;
    // 25000 is 76 %: not raised, but trimmed.
    const Samples loud = tone(l, 4410, 44100, 4410, 25000, 25000);
    ASSERT_EQ(w.load(write("loud.wav", wavFile(l, sampleBytes(l, loud)))), WaveBuffer::LoadResult::Loaded);
    WaveLevels lv = measure(w);
    // levelText at a 2-byte width shows peak 25000 as " 76 %". At that level the gain stays 1 and
    // only trimming happens, so frame 25, the first crest, keeps 25000.
    EXPECT_EQ(levelText(lv.peaks[0], 2), " 76 %");
    normalise(w, lv);
    // The sound is trimmed from frame 4410, where the tone begins.
    EXPECT_EQ(w.frameCount(), lv.stopFrame - 4410 + 1);
    EXPECT_EQ(w.sample(25, 0), 25000);
    EXPECT_EQ(measure(w).peaks, lv.peaks);

    // Silent throughout (-10 .. 10): start 0, stop at the last frame, nothing cut.
    const Samples silent =
        makeSamples(l, 10000, [](std::int64_t i, int ch) { return static_cast<std::int32_t>((i + ch) % 21) - 10; });
    ASSERT_EQ(w.load(write("silent.wav", wavFile(l, sampleBytes(l, silent)))), WaveBuffer::LoadResult::Loaded);
    // Every value lies in -10..10, so no frame counts as sound. The start stays 0, the stop is the
    // last frame, and nothing is cut.
    lv = measure(w);
    EXPECT_EQ(lv.startFrame, 0);
    EXPECT_EQ(lv.stopFrame, 9999);
    normalise(w, lv);
    EXPECT_EQ(w.frameCount(), 10000);

    // The first frame above the threshold: a second run changes nothing.
    const Samples first = tone(l, 0, 30000, 3000, 9000, 12000);
    // Frame 0 already sounds: its right sample is 12000 × sin(1), about 10098, so the start is 0.
    ASSERT_GT(std::abs(first[1]), 10);
    ASSERT_EQ(w.load(write("first.wav", wavFile(l, sampleBytes(l, first)))), WaveBuffer::LoadResult::Loaded);
    normalise(w, measure(w));
    lv = measure(w);
    EXPECT_EQ(lv.startFrame, 0);
    EXPECT_EQ(lv.peaks, (std::vector<std::int64_t>{32760, 32760}));
    const Samples once = bufferSamples(w);
    // After the first run both peaks are 32760 and the start is 0. A second run therefore finds
    // nothing to raise or cut, and the samples must stay identical.
    normalise(w, lv);
    EXPECT_EQ(bufferSamples(w), once);
}

TEST(Normalise, OtherLayoutsPerRealChannelAndWrittenBackInTheirOwnLayout) {
    const struct {
        WavLayout layout;
        int peak;  // of each channel, in the layout's width
    } cases[] = {
        {{1, 48000, 16, 1}, 9000},    {{1, 22050, 16, 1}, 4000},   {{2, 44100, 8, 1}, 40},
        {{2, 44100, 24, 1}, 3000000}, {{1, 48000, 24, 1}, 100000}, {{2, 48000, 16, 0xFFFE}, 12000},
        {{6, 48000, 16, 1}, 7000},
    };
    for (const auto& c : cases) {
        const WavLayout& l = c.layout;
        const std::string what = std::to_string(l.channels) + " ch, " + std::to_string(l.bits) + " bit, " +
                                 std::to_string(l.rate) + " Hz, tag " + std::to_string(l.tag);
        // The largest positive value of the width: 127 at 8 bits, 32767 at 16 and 8,388,607 at 24.
        const int full = (1 << (l.bits - 1)) - 1;
        // Every channel its own level: channel k peaks at peak / (k + 1).
        const std::int64_t lead = l.rate / 2, body = l.rate, tail = l.rate / 4;
        const Samples s = makeSamples(l, lead + body + tail, [&](std::int64_t i, int ch) {
            // Lead and tail are exact zeros, so the start must land on the first tone frame.
            if (i < lead || i >= lead + body) return 0;
            // Channel k peaks at peak / (k + 1), so in the six-channel case channel 5 peaks near
            // 1167. Correct output therefore requires a separate gain per channel.
            const double p = static_cast<double>(c.peak) / (ch + 1);
            return static_cast<std::int32_t>(
                std::lrint(p * std::sin(2 * M_PI * static_cast<double>(i - lead) / 100.0 + 0.3)));
        });
        WaveBuffer& w = buffer();
        ASSERT_EQ(w.load(write("layout.wav", wavFile(l, sampleBytes(l, s)))), WaveBuffer::LoadResult::Loaded) << what;
        ASSERT_EQ(w.channels(), l.channels);
        ASSERT_EQ(w.rate(), l.rate);
        const WaveLevels lv = measure(w);
        ASSERT_EQ(lv.peaks.size(), static_cast<std::size_t>(l.channels));
        EXPECT_EQ(lv.startFrame, lead) << what;
        // The stop only has a lower bound: the tone's last few frames may fall outside it.
        EXPECT_GT(lv.stopFrame, lead + body - 10) << what;
        normalise(w, lv);
        ASSERT_TRUE(w.save(dir() + "/layout-back.wav"));
        const ReadBack r = readBack(dir() + "/layout-back.wav");
        ASSERT_TRUE(r.ok) << what;
        EXPECT_EQ(r.layout.tag, l.tag) << what;
        EXPECT_EQ(r.layout.channels, l.channels) << what;
        EXPECT_EQ(r.layout.rate, l.rate) << what;
        EXPECT_EQ(r.layout.bits, l.bits) << what;
        const Samples back = samplesOf(l, r.data);
        ASSERT_EQ(static_cast<std::int64_t>(back.size()), (lv.stopFrame - lv.startFrame + 1) * l.channels) << what;
        // The target in the layout's width is 32760 × 2^(bits - 16): about 127.97 at 8 bits and
        // 8,386,560 at 24 bits.
        const double fullScale = 32760.0 * std::ldexp(1.0, l.bits - 16);
        for (std::size_t k = 0; k < back.size(); ++k) {
            const int ch = static_cast<int>(k % static_cast<std::size_t>(l.channels));
            // The saved data begins at the trimmed start, hence the offset of startFrame frames
            // into the source.
            const std::int32_t v = s[k + static_cast<std::size_t>(lv.startFrame * l.channels)];
            // The expected value is clamped to the width's range, so at 8 bits a value that rounds
            // to 128 becomes 127.
            const double want =
                std::clamp(std::nearbyint(v * fullScale / static_cast<double>(lv.peaks[static_cast<std::size_t>(ch)])),
                           -full - 1.0, static_cast<double>(full));
            ASSERT_EQ(back[k], want) << what << " sample " << k;
        }
        // Each channel reaches full scale on its own.
        const WaveLevels after = measure(w);
        // The 1 % margin covers clamped widths: at 8 bits the target 127.97 is clamped to 127,
        // about 99.2 % of full scale.
        for (std::int64_t p : after.peaks) EXPECT_GE(peak16(p, (l.bits + 7) / 8), 32760.0 * 0.99) << what;
    }
}

// Pixel columns of a picture.
std::vector<std::uint32_t> column(const Bitmap& b, int x) {
    // Reads column x from top to bottom, one pixel from each row.
    std::vector<std::uint32_t> c;
    for (int y = 0; y < b.height(); ++y) c.push_back(b.row(y)[x]);
    return c;
}

TEST(WavePicture, ThirtySecondsDrawTheSamePictureInBothHalves) {
    WaveBuffer& w = buffer();
    const WavLayout l;
    // A swelling tone with a quiet second at both ends.
    const Samples s = makeSamples(l, 30 * 44100, [](std::int64_t i, int ch) {
        if (i < 44100 || i >= 29 * 44100) return 0;
        const double swell = 0.5 + 0.5 * std::sin(static_cast<double>(i) / 44100.0);
        return static_cast<std::int32_t>(
            std::lrint((ch ? 30000 : 15000) * swell * std::sin(static_cast<double>(i) * 0.05)));
    });
    ASSERT_EQ(w.load(write("dreissig.wav", wavFile(l, sampleBytes(l, s)))), WaveBuffer::LoadResult::Loaded);
    const WaveLevels lv = measure(w);
    EXPECT_EQ(lv.startFrame, 44100);
    for (int ch = 0; ch < 2; ++ch) {
        Bitmap b;
        drawWaveChannel(b, w, ch, lv);
        ASSERT_EQ(b.width(), 801);
        ASSERT_EQ(b.height(), 129);
        // Green marks the start in the left half at column 44100 / 4410 + 1 = 11. Red marks the
        // stop in the right half, whose first column is 401.
        const int green = 44100 / 4410 + 1, red = static_cast<int>(lv.stopFrame / 4410) + 401;
        EXPECT_EQ(b.pixel(green, 64), clGreen);
        EXPECT_EQ(b.pixel(red, 64), clRed);
        int blue = 0;
        for (int x = 1; x <= 300; ++x) {
            // Marker columns differ between the two halves, so they are left out of the
            // comparison.
            if (x == green || x + 400 == red) continue;
            ASSERT_EQ(column(b, x), column(b, x + 400)) << "channel " << ch << " x " << x;
            for (std::uint32_t p : column(b, x)) blue += p == pixelOf(clBlue);
        }
        // More than 1000 blue pixels shows the tone was drawn and not just the background.
        EXPECT_GT(blue, 1000);
        // Beyond the sound's 300 columns the halves stay empty.
        for (int x = 302; x < 400; ++x) EXPECT_EQ(b.pixel(x, 63), kWaveBackground) << x;
        // Opposite corners of the black frame.
        EXPECT_EQ(b.pixel(0, 0), clBlack);
        EXPECT_EQ(b.pixel(800, 128), clBlack);
    }
}

TEST(WavePicture, ColumnsSpanTheirSmallestToLargestSample) {
    WaveBuffer& w = buffer();
    // Two minutes of 16-bit stereo: column k of the left channel holds one
    // sample of k * 100 and one of -k * 50.
    const std::int64_t frames = 120 * 44100;
    // Lays out two minutes without any file and writes the samples directly; memset first zeroes
    // all frames × 4 bytes.
    w.setLayout(2, 44100, 16, frames);
    auto* s = reinterpret_cast<std::int16_t*>(w.data());
    std::memset(s, 0, static_cast<std::size_t>(frames) * 4);
    // frames / 4410 = 1200 columns. Using k % 300 keeps the values between -14,950 and 29,900,
    // inside 16 bits.
    for (std::int64_t k = 0; k < frames / 4410; ++k) {
        s[(k * 4410 + 7) * 2] = static_cast<std::int16_t>((k % 300) * 100);
        s[(k * 4410 + 9) * 2] = static_cast<std::int16_t>(-(k % 300) * 50);
    }
    // Index (frames - 1) * 2 is the left channel of the last frame.
    s[(frames - 1) * 2] = -32768;  // the last column of the right half reaches the bottom
    const WaveLevels lv = measure(w);
    Bitmap b;
    drawWaveChannel(b, w, 0, lv);
    auto span = [&](int x) {
        int top = -1, bottom = -1;
        // Rows 0 and 128 belong to the frame, so they are skipped.
        for (int y = 1; y < 128; ++y)
            if (b.pixel(x, y) == clBlue) {
                if (top < 0) top = y;
                bottom = y;
            }
        return std::pair{top, bottom};
    };
    for (int k : {150, 200, 299}) {
        // A line from 63 - min div 512 toward 64 - max div 512, its end point left out.
        const int lo = -(k % 300) * 50, hi = (k % 300) * 100;
        // For k = 150: hi 15000 and lo -7500 give rows 65 - 29 = 36 down to 63 + 14 = 77, because
        // integer division truncates -7500 / 512 to -14. The column is k + 1 because column 1
        // holds frames 0..4409.
        EXPECT_EQ(span(k + 1), std::pair(65 - hi / 512, 63 - lo / 512)) << k;
    }
    // Right half: the last 40 seconds, frame last - 1,764,000 at x = 401.
    const std::int64_t s2 = frames - 1 - 1764000;
    // Traced: s2 = 5,291,999 - 1,764,000 = 3,527,999, and k = 799 + 5 = 804. Then x = (3,545,640 +
    // 4409 - 3,527,999) / 4410 + 401 = 22050 / 4410 + 401 = 406. Finally k % 300 = 204 gives rows
    // 65 - 39 = 26 down to 63 + 19 = 82.
    const std::int64_t k = s2 / 4410 + 5;
    const int x = static_cast<int>((k * 4410 + 4409 - s2) / 4410) + 401;
    EXPECT_EQ(span(x),
              std::pair(65 - static_cast<int>((k % 300) * 100) / 512, 63 + static_cast<int>((k % 300) * 50) / 512));
}

}  // namespace
}  // namespace qb::tagsmith
