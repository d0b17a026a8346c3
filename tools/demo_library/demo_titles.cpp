/*
 * Synthesises each demo title as 16-bit samples. renderTitle builds a Composer for a title; the
 * Composer draws one chord progression of the title's style and two melody motifs from a generator
 * seeded with the title's seed. compose renders every bar into one shared Synth through the
 * style's own part writer, adds the ringing final chord and lets the Synth finish with parameters
 * chosen per style, after which master applies the fade-out. The title tables hold the fixed
 * metadata, and karaokeLyrics times the lyric lines from the same bar length the music uses.
 */
#include "tools/demo_library/demo_titles.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdio>

#include "tools/demo_library/synth.h"

namespace qb::demo {

namespace {

// The last chord rings this long after the last bar.
constexpr double kRingOut = 3.0;

// Semitone offsets of the seven degrees of the major and the natural minor scale.
constexpr std::array<int, 7> kMajor{0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kMinor{0, 2, 3, 5, 7, 8, 10};

// Rounds towards minus infinity, unlike `/`, for a positive divisor: floorDiv(-1, 7) is -1 and
// floorDiv(-8, 7) is -2, so negative degrees land in lower octaves.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Chord progressions as scale degrees (0 = the key's root), four bars each.
using Progression = std::array<int, 4>;
// Each entry is one bar's chord root as a scale degree; chordOf cycles through the four.
constexpr std::array<Progression, 3> kPop{{{0, 4, 5, 3}, {5, 3, 0, 4}, {0, 5, 3, 4}}};
constexpr std::array<Progression, 3> kElektro{{{0, 5, 2, 6}, {0, 6, 5, 6}, {0, 3, 5, 4}}};
constexpr std::array<Progression, 2> kLounge{{{1, 4, 0, 5}, {0, 5, 1, 4}}};
constexpr std::array<Progression, 2> kAmbient{{{0, 3, 5, 4}, {0, 5, 3, 3}}};

// Onsets of a melody over two bars of eighths (bit i: eighth i).
constexpr std::array<std::uint16_t, 6> kRhythms{0b0101'0110'1101'0101, 0b0011'0101'0011'0111, 0b0110'1010'0101'1011,
                                                0b0001'0111'0101'1101, 0b0101'1011'0010'1101, 0b0011'1101'0110'0101};

// Writes a whole title into its Synth bar by bar; a fresh Composer is made for each title, and the
// title it refers to must outlive it.
class Composer {
public:
    // The Synth is sized for the whole title including the ring-out; beat_ is seconds per beat,
    // e.g. 120 bpm gives 0.5 s.
    explicit Composer(const DemoTitle& t) : t_(t), s_(t.seconds()), beat_(60.0 / t.bpm) {
        // The Synth's generator is seeded separately from pick, so the compositional choices below
        // come only from pick.
        s_.rng = Rng(t.seed * 2654435761u);
        // pick draws the progression first and the motifs after it; changing that order changes
        // what every title sounds like.
        Rng pick(t.seed);
        switch (t.style) {
            case Style::Pop: prog_ = kPop[static_cast<std::size_t>(pick.below(3))]; break;
            case Style::Elektro: prog_ = kElektro[static_cast<std::size_t>(pick.below(3))]; break;
            case Style::Lounge: prog_ = kLounge[static_cast<std::size_t>(pick.below(2))]; break;
            case Style::Ambient: prog_ = kAmbient[static_cast<std::size_t>(pick.below(2))]; break;
        }
        makeMotif(pick);
    }

    // compose must be called once: it writes into s_ and returns what finish produces.
    Stereo compose() {
        for (int b = 0; b < t_.bars; ++b) bar(b);
        ending();
        switch (t_.style) {
            case Style::Pop: return s_.finish(beat_ * 0.75, 0.35f, 2.4f);
            case Style::Elektro: return s_.finish(beat_ * 0.75, 0.45f, 2.8f);
            case Style::Lounge: return s_.finish(0, 0, 2.0f);
            case Style::Ambient: return s_.finish(beat_, 0.5f, 4.0f);
        }
        // Reached only for a style value outside the four handled above.
        return s_.finish(0, 0, 2.0f);
    }

private:
    // The note of a scale degree (any integer) above the key's root.
    int note(int degree, int octave = 0) const {
        // Degrees wrap into octaves: in major, degree 9 is root + 16 semitones and degree -1 is
        // root - 1.
        const auto& scale = t_.minor ? kMinor : kMajor;
        const int oct = floorDiv(degree, 7);
        return t_.root + scale[static_cast<std::size_t>(degree - 7 * oct)] + 12 * (oct + octave);
    }
    std::vector<int> chord(int degree, int octave, int size) const {
        std::vector<int> notes;
        // Stacks thirds on the degree: size 4 on degree 1 gives degrees 1, 3, 5, 7.
        for (int i = 0; i < size; ++i) notes.push_back(note(degree + 2 * i, octave));
        return notes;
    }
    int chordOf(int bar) const {
        const int body = bar - t_.introBars;
        // Ambient holds each chord two bars, so the progression repeats every eight bars. For
        // intro bars the body is negative and `& 3` wraps it, e.g. with four intro bars bar 0 gets
        // chord 0.
        if (t_.style == Style::Ambient) return prog_[static_cast<std::size_t>(floorDiv(body, 2) & 3)];
        return prog_[static_cast<std::size_t>(body & 3)];
    }

    // Two motifs of two bars: scale steps, drawn once per title.
    void makeMotif(Rng& pick) {
        // Each motif takes a rhythm from the table and a start degree, then walks on every onset
        // by one of the steps below, clamped to degrees 0 to 9.
        for (auto& m : motif_) {
            const std::uint16_t rhythm =
                kRhythms[static_cast<std::size_t>(pick.below(static_cast<int>(kRhythms.size())))];
            int deg = 2 + pick.below(3);
            for (int i = 0; i < 16; ++i) {
                // A clear bit is a rest, marked -100 throughout the Composer.
                if (!(rhythm & (1u << i))) {
                    m[static_cast<std::size_t>(i)] = -100;
                    continue;
                }
                // Four of the seven entries are ±1, so the melody mostly moves stepwise.
                static constexpr std::array<int, 7> kSteps{-2, -1, -1, 0, 1, 1, 2};
                deg = std::clamp(deg + kSteps[static_cast<std::size_t>(pick.below(7))], 0, 9);
                m[static_cast<std::size_t>(i)] = deg;
            }
        }
    }
    // The melody degree at an eighth of a bar, moved onto a chord tone on the strong eighths.
    int melodyDegree(int bar, int eighth) const {
        const int body = bar - t_.introBars;
        // Within every eight bars, bars 6 and 7 of the body use the second motif and all the
        // others the first; e.g. body 6 gives 6/2 = 3 and 6/4 = 1, both odd.
        const auto& m = motif_[static_cast<std::size_t>((body / 2) % 2 == 1 && (body / 4) % 2 == 1 ? 1 : 0)];
        // Even bars play the motif's first eight eighths, odd bars its last eight.
        int deg = m[static_cast<std::size_t>((body % 2) * 8 + eighth)];
        if (deg == -100) return deg;
        // On eighths 0 and 4 the note moves to the nearest root, third or fifth of the bar's chord
        // within three degrees, a tie going to the lower one. E.g. degree 5 over chord 0: degree 4
        // (the fifth) is one step away and wins.
        if (eighth % 4 == 0) {
            const int c = chordOf(bar);
            int best = deg, dist = 99;
            for (int d = deg - 3; d <= deg + 3; ++d) {
                const int rel = ((d - c) % 7 + 7) % 7;
                if ((rel == 0 || rel == 2 || rel == 4) && std::abs(d - deg) < dist) {
                    dist = std::abs(d - deg);
                    best = d;
                }
            }
            deg = best;
        }
        return deg;
    }

    // Eighth e of bar b as a time; the off-beat eighths swing in the lounge.
    double at(int b, double eighth) const {
        double e = eighth;
        // Only odd whole eighths swing, moved a third of an eighth later: at 100 bpm eighth 1
        // falls at 0.4 s instead of 0.3 s.
        if (t_.style == Style::Lounge && std::fmod(eighth, 2.0) == 1.0) e += 1.0 / 3.0;
        return b * t_.barSeconds() + e * beat_ / 2;
    }

    // Decides which parts play in this bar: no drums in intro or outro, melody only from body bar
    // 2 on and outside sections 0, 3, 6 and so on, and a lighter beat without kicks in the first
    // two bars of sections 2, 5, 8 and so on. With four outro bars the fade runs 1, 0.8, 0.6, 0.4.
    void bar(int b) {
        const bool intro = b < t_.introBars;
        const bool outro = b >= t_.bars - t_.outroBars;
        const int body = b - t_.introBars;
        const int section = body < 0 ? -1 : body / 4;
        const bool melody = !intro && !outro && body >= 2 && section % 3 != 0;
        const bool lightDrums = !intro && section % 3 == 2 && body % 4 < 2;  // a breath in each third section
        const bool drums = !intro && !outro;
        // The ending fades out over its bars.
        const float fade = outro ? 1.0f - 0.8f * static_cast<float>(b - (t_.bars - t_.outroBars)) /
                                              static_cast<float>(std::max(1, t_.outroBars))
                                 : 1.0f;
        const int c = chordOf(b);
        const double start = b * t_.barSeconds();
        switch (t_.style) {
            case Style::Pop: pop(b, c, start, melody, drums, lightDrums, fade); break;
            case Style::Elektro: elektro(b, c, start, intro, melody, drums, lightDrums, fade); break;
            case Style::Lounge: lounge(b, c, start, melody, drums, fade); break;
            case Style::Ambient: ambient(b, c, start, body, fade); break;
        }
    }

    // Pop: a sustained triad, an eighth-note arpeggio over a four-note chord panned alternately
    // left and right, bass on eighths 0, 3, 4 and 6, kicks on beats one and three plus a softer
    // one in odd bars, claps on two and four and a hat on every eighth.
    void pop(int b, int c, double start, bool melody, bool drums, bool light, float fade) {
        s_.pad(chord(c, 1, 3), start, t_.barSeconds() * 0.98, 0.5f * fade, 1800, 0.5f);
        static constexpr std::array<int, 8> kArp{0, 1, 2, 3, 2, 1, 0, 1};
        const auto tones = chord(c, 2, 4);
        for (int e = 0; e < 8; ++e)
            s_.pluck(tones[static_cast<std::size_t>(kArp[static_cast<std::size_t>(e)])], at(b, e), 0.32f * fade,
                     e % 2 ? 0.35f : -0.35f, 0.9, 0.25f, 0.3f);
        if (drums) {
            for (int e : {0, 3, 4, 6}) s_.bass(note(c), at(b, e), beat_ * (e == 0 ? 1.4 : 0.9), 0.55f, 0.5f);
            if (!light) {
                s_.kick(at(b, 0), 0.85f);
                s_.kick(at(b, 4), 0.8f);
                if (b % 2) s_.kick(at(b, 5), 0.5f);
            }
            s_.clap(at(b, 2), 0.45f, 0.4f);
            s_.clap(at(b, 6), 0.45f, 0.4f);
            // The last eighth of every fourth bar passes true to the hat.
            for (int e = 0; e < 8; ++e) s_.hat(at(b, e), e % 2 ? 0.25f : 0.35f, e == 7 && b % 4 == 3, 0.3f);
        }
        if (melody) lead(b, 2, 0.42f, 2.0, 1.3, 0.45);
    }

    // Elektro: sixteenth-note arpeggios over a five-note chord; in the intro they grow louder each
    // bar, e.g. bar 3 at 0.25, and the last intro bar adds a snare roll rising from 0.1 to 0.55.
    void elektro(int b, int c, double start, bool intro, bool melody, bool drums, bool light, float fade) {
        s_.pad(chord(c, 1, 3), start, t_.barSeconds() * 0.98, (intro ? 0.55f : 0.45f) * fade, intro ? 900 : 1400, 0.6f);
        static constexpr std::array<int, 16> kArp{0, 1, 2, 4, 2, 1, 3, 2, 0, 2, 1, 4, 3, 2, 1, 2};
        const auto tones = chord(c, 2, 5);
        for (int s = 0; s < 16; ++s)
            s_.pluck(tones[static_cast<std::size_t>(kArp[static_cast<std::size_t>(s)])], start + s * beat_ / 4,
                     (intro ? 0.16f + 0.03f * static_cast<float>(b) : 0.22f) * fade, 0.2f, 0.35, 0.55f, 0.3f);
        if (intro && b == t_.introBars - 1) {
            // The build-up into the drop: a snare roll getting louder.
            for (int s = 0; s < 16; ++s) s_.snare(start + s * beat_ / 4, 0.1f + 0.03f * static_cast<float>(s), 0.3f);
        }
        if (drums) {
            // Bass on the off-beat eighths with a softer note on the one; the kick then lands on
            // all four beats unless the bar is light.
            for (int e = 1; e < 8; e += 2) s_.bass(note(c), at(b, e), beat_ * 0.45, 0.6f, 0.9f);
            s_.bass(note(c), at(b, 0), beat_ * 0.4, 0.45f, 0.6f);
            if (!light)
                for (int q = 0; q < 4; ++q) s_.kick(start + q * beat_, 0.9f);
            s_.clap(start + beat_, 0.5f, 0.5f);
            s_.clap(start + 3 * beat_, 0.5f, 0.5f);
            for (int s = 0; s < 16; ++s) {
                // Sixteenths 2, 6, 10 and 14 are the off-beat eighths, played louder with the flag
                // set.
                const bool off = s % 4 == 2;
                s_.hat(start + s * beat_ / 4, off ? 0.35f : 0.12f, off, off ? -0.2f : 0.25f);
            }
        }
        if (melody) lead(b, 1, 0.3f, 1.0, 2.6, 0.3);
    }

    void lounge(int b, int c, double start, bool melody, bool drums, float fade) {
        // Electric piano comping with sevenths: on the one and before the three.
        for (double e : {0.0, 3.0}) {
            float pan = -0.3f;
            for (int n : chord(c, 1, 4)) {
                s_.fm(n, at(b, e), beat_ * 1.2, 0.12f * fade, pan, 1.0, 1.1, 1.0, 0.0f, 0.35f);
                // The four chord notes spread from -0.3 to 0.3 across the stereo field.
                pan += 0.2f;
            }
        }
        if (drums) {
            // Walking bass: root, a chord tone, another, then a step towards the next root.
            const int next = note(chordOf(b + 1));
            // The last step lies a semitone above the next bar's root in odd bars and below it in
            // even ones. On the last bar chordOf looks one bar past the end, which the `& 3`
            // wraps.
            const std::array<int, 4> walk{note(c), note(c + 2), note(c + 4), next + ((b % 2) ? 1 : -1)};
            for (int q = 0; q < 4; ++q)
                s_.bass(walk[static_cast<std::size_t>(q)], start + q * beat_, beat_ * 0.85, 0.6f, 0.25f);
            s_.kick(start, 0.45f);
            // Given as a plain beat offset, so this kick is not swung.
            s_.kick(start + 2.5 * beat_, 0.3f);
            s_.snare(start + beat_, 0.18f, 0.5f);
            s_.snare(start + 3 * beat_, 0.2f, 0.5f);
            // The ride's "ding, ding-da".
            for (double e : {0.0, 2.0, 3.0, 4.0, 6.0, 7.0}) s_.hat(at(b, e), 0.2f, true, 0.35f);
            for (int e = 0; e < 8; ++e) s_.shaker(at(b, e), 0.2f, -0.4f);
        }
        if (melody) {
            // Vibraphone.
            for (int e = 0; e < 8; ++e) {
                const int deg = melodyDegree(b, e);
                if (deg == -100) continue;
                s_.fm(note(deg, 2), at(b, e), beat_ * 0.9, 0.3f, 0.15f, 4.0, 0.6, 0.8, 0.0f, 0.45f);
            }
        }
    }

    void ambient(int b, int c, double start, int body, float fade) {
        // Each chord is held two bars, with its ninth added an octave above.
        if (body % 2 == 0) {
            auto notes = chord(c, 1, 4);
            notes.push_back(note(c + 8, 1));  // the ninth
            s_.pad(notes, start, 2 * t_.barSeconds(), 0.6f * fade, 900, 0.9f);
            s_.pluck(note(c), start, 0.45f, 0.0f, 2.5, 0.0f, 0.4f);
        }
        // A few bells on chord tones, drawn from the title's motif.
        for (int e = 0; e < 8; ++e) {
            const int deg = melodyDegree(b, e);
            // Only eighths where e + b is a multiple of three sound, about a third of the motif's
            // notes.
            if (deg == -100 || (e + b) % 3) continue;
            s_.fm(note(deg, 3), at(b, e), beat_ * 1.5, 0.22f * fade, e % 2 ? 0.5f : -0.5f, 3.5, 1.6, 1.4, 0.5f, 0.8f);
        }
        // The shaker starts at body bar 4 and stops two bars before the title's last bar.
        if (body >= 4 && body < t_.bars - 2)
            for (int e = 0; e < 8; ++e) s_.shaker(at(b, e), e % 2 ? 0.12f : 0.2f, 0.3f);
    }

    // The motif played as short FM notes one octave above the given one.
    void lead(int b, int octave, float gain, double ratio, double index, double decay) {
        for (int e = 0; e < 8; ++e) {
            const int deg = melodyDegree(b, e);
            if (deg == -100) continue;
            s_.fm(note(deg, octave + 1), at(b, e), beat_ * 0.45, gain, 0.1f, ratio, index, decay, 0.35f, 0.4f);
        }
    }

    // The key's chord rings out after the last bar.
    void ending() {
        // Starts right after the last bar, inside the ring-out time that seconds() adds.
        const double start = t_.bars * t_.barSeconds();
        // Titles with a faded outro end quieter so the last chord does not jump out.
        const float level = t_.outroBars > 0 ? 0.25f : 0.5f;
        s_.pad(chord(0, 1, 3), start, kRingOut * 0.5, level, 1200, 0.8f);
        s_.pluck(note(0, 1), start, level, -0.2f, 2.5, 0.3f, 0.5f);
        s_.pluck(note(2, 2), start + 0.03, level * 0.8f, 0.2f, 2.5, 0.3f, 0.5f);
        // Only titles that stop without an outro, and not ambient ones, get a final kick.
        if (t_.style != Style::Ambient && t_.outroBars == 0) s_.kick(start, 0.7f);
    }

    const DemoTitle& t_;
    Synth s_;
    double beat_;
    Progression prog_{};
    // Two motifs of sixteen eighths each, -100 marking a rest.
    std::array<std::array<int, 16>, 2> motif_{};
};

}  // namespace

// Spaces become underscores, e.g. track "01", artist "A B", title "C" gives "01_A_B_-_C.mp3".
std::string DemoTitle::fileName() const {
    std::string name = track + "_" + artist + " - " + title;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name + ".mp3";
}

// The synth buffer, the ffmpeg video length and the fade all derive from this total.
double DemoTitle::seconds() const { return bars * barSeconds() + kRingOut; }

// Built on the first call and then returned by reference: twelve titles in five folders across the
// four styles.
const std::vector<DemoTitle>& demoTitles() {
    // clang-format off
    static const std::vector<DemoTitle> titles{
        {"Pop", "01", "Anna Berg", "Sommerwind", "Pop", Style::Pop, 43, false, 104, 16, 0, 0, 11},
        {"Pop", "02", "Jonas Keller", "Papierflieger", "Pop", Style::Pop, 38, false, 112, 16, 0, 0, 23},
        {"Pop", "03", "Lena Hofmann", "Regenbogen", "Pop", Style::Pop, 41, false, 96, 16, 0, 0, 37},
        {"Pop/_Charts", "01", "Mira Stern", "Leuchtturm", "Top 40", Style::Pop, 45, false, 118, 20, 0, 0, 41},
        {"Pop/_Charts", "02", "Felix Brandt", "Sternschnuppe", "Top 40", Style::Pop, 40, false, 108, 16, 0, 0, 53},
        {"Elektro", "01", "Kai Sommer", "Nachtfahrt", "Electronic", Style::Elektro, 45, true, 120, 24, 4, 4, 61},
        {"Elektro", "02", "Neonpuls", "Funkenflug", "Electronic", Style::Elektro, 42, true, 126, 20, 0, 0, 73},
        {"Elektro", "03", "Vektor Sieben", "Stadtlichter", "Electronic", Style::Elektro, 36, true, 124, 16, 0, 0, 89},
        {"Lounge", "01", "Clara Wendt", "Kaffeehaus", "Easy Listening", Style::Lounge, 46, false, 88, 12, 0, 0, 97, true},
        {"Lounge", "02", "Trio Abendrot", "Mondschein", "Easy Listening", Style::Lounge, 39, false, 94, 12, 0, 0, 101},
        {"Ambient", "01", "Nordlicht", "Nebelmeer", "Ambient", Style::Ambient, 38, true, 70, 12, 0, 0, 113},
        {"Ambient", "02", "Sora Weiss", "Zugvogel", "Ambient", Style::Ambient, 40, false, 64, 10, 0, 0, 127},
    };
    // clang-format on
    return titles;
}

// Two songs, each with eight lyric lines.
const std::vector<KaraokeSong>& karaokeSongs() {
    // clang-format off
    static const std::vector<KaraokeSong> songs{
        {{"Karaoke", "01", "Nora Lind", "Sternenlied", "Pop", Style::Pop, 43, false, 100, 18, 0, 0, 131},
         {"Hörst du die Sterne singen", "leise über Dach und Stadt", "komm und sing mit uns heut Nacht",
          "bis der Morgen uns erreicht", "Sternenlied, Sternenlied", "la la la, la la la", "wir singen laut und frei",
          "Sternenlied"}},
        {{"Karaoke", "02", "Die Countdowns", "Zehn bis Eins", "Pop", Style::Pop, 40, false, 110, 18, 0, 0, 149},
         {"Alle zusammen jetzt", "zählt mit uns herunter", "10", "3", "2", "1",
          "und die ganze Halle springt", "Zehn bis eins, los"}},
    };
    // clang-format on
    return songs;
}

std::string karaokeLyrics(const KaraokeSong& song) {
    // Formats minutes, seconds and hundredths, e.g. 65.437 s gives 6544 hundredths and
    // "[01:05.44]".
    const auto tag = [](double seconds) {
        const long hundredths = std::lround(seconds * 100);
        char buf[64];
        std::snprintf(buf, sizeof buf, "[%02ld:%02ld.%02ld]", hundredths / 6000, hundredths % 6000 / 100,
                      hundredths % 100);
        return std::string(buf);
    };
    std::string out = "[ti: " + song.title.artist + " - " + song.title.title + "]\r\n[00:00.00]\r\n";
    const double twoBars = 2 * song.title.barSeconds();
    // The first line appears after two bars and each further line two bars later; a final empty
    // tag closes the last line.
    double at = twoBars;
    for (const std::string& line : song.lines) {
        out += tag(at) + line + "\r\n";
        at += twoBars;
    }
    return out + tag(at) + "\r\n";
}

std::vector<std::int16_t> renderTitle(const DemoTitle& t) {
    // At least one bar must lie between intro and outro.
    assert(t.bars > t.introBars + t.outroBars);
    const Stereo mix = Composer(t).compose();
    // With an outro the fade spans its bars and the ring-out; without one it lasts one second.
    const double fadeOut = t.outroBars > 0 ? t.seconds() - t.outroStartSeconds() : 1.0;
    return master(mix, 0.01, fadeOut);
}

}  // namespace qb::demo
