// A newcomer's first start over the generated demo library: the scan that
// runs at the first activation offers the music folder, confirming it lists
// every demo title, and a demo title plays — in the decks, and through a
// real sound server (a private PulseAudio with a null sink, recorded). Before
// it, a music folder without music gets the demo library offered, once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/audio/audio_engine.h"
#include "platform/audio/decode_file.h"
#include "platform/audio/sdl_output.h"
#include "platform/audio/testing/pulse_server.h"
#include "platform/audio/testing/signal.h"
#include "platform/settings/settings_key.h"
#include "platform/system/system_processes.h"
#include "platform/testing/temp_home.h"
#include "shared/first_start/demo_offer.h"
#include "tonello/library/title_item.h"
#include "tonello/player/tests/tonello_harness.h"
#include "tools/demo_library/demo_library.h"
#include "tools/demo_library/demo_titles.h"

namespace qb::tonello::testing {
namespace {

namespace fs = std::filesystem;
using namespace qb::audiotest;

// The music folder holding the demo library the test run made (fixture
// "demo_library"), or one made here when this program runs on its own.
std::string demoMusicFolder() {
    static const std::string music = [] {
        const std::string fixture = QB_DEMO_FIXTURE_HOME "/Music";
        if (fs::is_directory(fixture + "/" + demo::kDemoFolderName)) return fixture;
        const std::string own = qb::testing::makeTempDir("demo") + "/Music";
        const demo::DemoResult r = demo::makeDemoLibrary(own, 2);
        EXPECT_EQ(r.outcome, demo::DemoResult::Outcome::Created) << r.error;
        return own;
    }();
    return music;
}

std::string demoPath(const demo::DemoTitle& t) {
    return demoMusicFolder() + "/" + demo::kDemoFolderName + "/" + t.folder + "/" + t.fileName();
}

// Every title the demo library holds: the dozen, then Singalo's karaoke
// songs, which are music too.
std::vector<demo::DemoTitle> allDemoTitles() {
    std::vector<demo::DemoTitle> titles = demo::demoTitles();
    for (const demo::KaraokeSong& song : demo::karaokeSongs()) titles.push_back(song.title);
    return titles;
}

// The first sample of x (within its first `within` samples) at 5 % of their peak.
std::int64_t onset(const std::vector<double>& x, std::int64_t within) {
    const std::vector<double> head(x.begin(),
                                   x.begin() + std::min<std::int64_t>(within, static_cast<std::int64_t>(x.size())));
    return firstAbove(x, peak(head) * 0.05);
}

// How well `heard` (interleaved stereo) carries the title: both aligned at
// their first sound, the best normalised correlation of the left channels
// over half a second, one second in (searched a few ms around).
double bestMatch(const std::vector<std::int16_t>& heard, const Pcm& title) {
    const auto h = channel(heard, 0, 0, static_cast<std::int64_t>(heard.size() / 2));
    const auto w = channel(title.samples, 0, 0, std::min<std::int64_t>(title.frames(), 6 * 44100));
    const std::int64_t h0 = onset(h, 2 * 44100), w0 = onset(w, 2 * 44100);
    if (h0 < 0 || w0 < 0) return -1;
    constexpr std::int64_t kPiece = 22050, kIn = 44100;
    const std::vector<double> want(w.begin() + w0 + kIn, w.begin() + w0 + kIn + kPiece);
    double best = -1;
    for (std::int64_t d = -300; d <= 300; ++d) {
        const std::int64_t from = h0 + kIn + d;
        if (from < 0 || from + kPiece > static_cast<std::int64_t>(h.size())) continue;
        best = std::max(best, correlation(want, std::vector<double>(h.begin() + from, h.begin() + from + kPiece)));
    }
    return best;
}

// How much of a recording from a sound server carries the title: short
// pieces, every quarter second from the first sound on, each looked for in
// the title a little after where the previous one matched (a busy machine
// may drop a block now and then, which delays what follows). The share of
// pieces that match (correlation above 0.9).
double matchedShare(const std::vector<std::int16_t>& heard, const Pcm& title) {
    const auto h = channel(heard, 0, 0, static_cast<std::int64_t>(heard.size() / 2));
    const auto w = channel(title.samples, 0, 0, title.frames());
    const std::int64_t h0 = onset(h, 2 * 44100), w0 = onset(w, 2 * 44100);
    if (h0 < 0 || w0 < 0) return 0;
    constexpr int kPieces = 12;
    constexpr std::int64_t kPiece = 1102, kEvery = 11025, kAhead = 22050;
    std::int64_t lag = h0 - w0;  // recording index - title index
    int matched = 0;
    for (int i = 0; i < kPieces; ++i) {
        const std::int64_t at = h0 + 4410 + i * kEvery;
        if (at + kPiece > static_cast<std::int64_t>(h.size())) break;
        double hh = 0;
        for (std::int64_t k = 0; k < kPiece; ++k)
            hh += h[static_cast<std::size_t>(at + k)] * h[static_cast<std::size_t>(at + k)];
        double best = -1;
        std::int64_t bestLag = lag;
        // The first piece also a little before the first sound's estimate.
        for (std::int64_t l = lag - (i == 0 ? 2205 : 32); l <= lag + kAhead; ++l) {
            const std::int64_t from = at - l;
            if (from < 0 || from + kPiece > static_cast<std::int64_t>(w.size())) continue;
            double hw = 0, ww = 0;
            for (std::int64_t k = 0; k < kPiece; ++k) {
                const double x = w[static_cast<std::size_t>(from + k)];
                hw += h[static_cast<std::size_t>(at + k)] * x;
                ww += x * x;
            }
            const double c = hh > 0 && ww > 0 ? hw / std::sqrt(hh * ww) : 0;
            if (c > best) {
                best = c;
                bestLag = l;
            }
        }
        if (best > 0.9) {
            ++matched;
            lag = bestLag;
        }
    }
    return static_cast<double>(matched) / kPieces;
}

TEST(FirstStart, TheScanOffersTheMusicFolderAndConfirmingItListsEveryDemoTitleWhichThenPlays) {
    Machine m;
    const std::string music = demoMusicFolder();
    m.folders.setMusic(music);
    m.drives.set({"/"});
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    TMPlayForm& f = t.form();
    ASSERT_TRUE(f.FirstRun) << "a fresh home has a new data folder";

    // The window is activated: the scan's folder dialog comes up at the
    // music folder, and the newcomer confirms it.
    t.dialogs.answerFolder(music);
    f.onActivate();
    m.loop.processPending();
    const DialogCall* asked = t.dialogs.last(DialogKind::Folder);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->initialDir, music);

    // The dozen and Singalo's karaoke songs, which are music too (an artist's
    // leading article is dropped in the list: "Die Countdowns" shows as
    // "Countdowns").
    const std::vector<demo::DemoTitle> titles = allDemoTitles();
    EXPECT_EQ(f.Anzahl, static_cast<int>(titles.size()));
    // The music folder's own (empty) list and the demo's page, which shows.
    EXPECT_EQ(f.PageTable, (std::vector<std::string>{"Dateiliste.dat", "DateilisteQuillbrook Demo.dat"}));
    EXPECT_EQ(f.CurrentPage, 1);
    ASSERT_EQ(f.DateiListBox.count(), static_cast<int>(titles.size()));
    for (const demo::DemoTitle& title : titles) {
        const std::string artist = title.artist.rfind("Die ", 0) == 0 ? title.artist.substr(4) : title.artist;
        const std::string shown = artist + " - " + title.title;
        const std::vector<std::string> items = f.DateiListBox.items().strings();
        const bool listed = std::any_of(items.begin(), items.end(), [&](const std::string& item) {
            return item.find(shown) != std::string::npos && titleItemPath(item) == demoPath(title);
        });
        EXPECT_TRUE(listed) << shown;
    }
    EXPECT_EQ(t.dialogs.count(DialogKind::Message), 0);

    // The first title into the playlist (as "Add" will put it there; the
    // playlist's own handlers come with the playlist) and played: its sound
    // is in the mix.
    const std::string item = f.DateiListBox.items()[0];
    f.PlayListBox.items().add(std::string(titleItemWithoutPath(item)));
    f.PrepareNext();
    const std::string path(titleItemPath(item));
    t.outputView->clearCaptured();
    f.PlayItemClick();
    m.loop.advance(4000);
    EXPECT_EQ(f.CurrentDeck, 1);
    Pcm title;
    ASSERT_TRUE(decodeFile(path, title));
    EXPECT_GT(bestMatch(t.outputView->captured(), title), 0.95);
}

std::string storedDemoAnswer(Machine& m) {
    std::string answer;
    SettingsKey(m.settings, kSettingsKey).readString(DemoOffer::kAnswerValue, answer);
    return answer;
}

// The demo question among the message boxes asked so far.
int demoQuestions(const ScriptedDialogs& d) {
    return static_cast<int>(std::count_if(d.calls().begin(), d.calls().end(), [](const DialogCall& c) {
        return c.kind == DialogKind::Message && c.text.find("Demo-Bibliothek") != std::string::npos;
    }));
}

TEST(FirstStart, TheDemoLibraryIsOfferedOnlyWhenTheMusicFolderHoldsNoMusicAndNeverAgainAfterAnAnswer) {
    struct Case {
        const char* name;
        const char* musicFile;  // below the music folder ("": none)
        const char* stored;     // the answer of an earlier run ("": none)
        bool noMaker;           // neither name of the maker is found
        bool asked;
    };
    const Case cases[] = {
        {"empty music folder", "", "", false, true},
        {"a WAV in a sub-folder", "Alt/Band/Lied.WAV", "", false, false},
        {"a file that is no music", "Notizen.txt", "", false, true},
        {"music in a dot folder only", ".cache/x.mp3", "", false, true},
        {"answered Nein before", "", "Nein", false, false},
        {"answered Ja before", "", "Ja", false, false},
        {"no maker installed", "", "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        const std::string music = m.home + "/Music";
        fs::create_directories(music);
        if (*c.musicFile) {
            const fs::path file = fs::path(music) / c.musicFile;
            fs::create_directories(file.parent_path());
            std::ofstream(file) << "x";
        }
        if (*c.stored) {
            SettingsKey key(m.settings, kSettingsKey);
            key.setString(DemoOffer::kAnswerValue, c.stored);
            ASSERT_TRUE(key.write());
        }
        Tonello t(m);
        if (c.noMaker) t.recorded.missing = {"qb_demo_library", "quillbrook-demo-library"};
        ASSERT_TRUE(t.program.start());
        t.dialogs.answerMessage(mrNo);
        t.form().onActivate();
        m.loop.advance(1000);
        ASSERT_EQ(demoQuestions(t.dialogs), c.asked ? 1 : 0);
        if (c.asked) {
            const DialogCall* q = t.dialogs.last(DialogKind::Message);
            EXPECT_NE(q->text.find(music), std::string::npos) << "the question names the folder";
            EXPECT_EQ(q->buttons, MsgButtons::YesNo);
            EXPECT_EQ(storedDemoAnswer(m), "Nein");
        }
        EXPECT_TRUE(t.recorded.runs.empty()) << "nothing is made without a Ja";
        // The scan a fresh installation starts with follows in every case.
        EXPECT_EQ(t.dialogs.count(DialogKind::Folder), 1);
    }
}

TEST(FirstStart, NeinIsRememberedAcrossStartsAndALibraryWithTitlesIsNeverAsked) {
    Machine m;
    fs::create_directories(m.home + "/Music");
    {
        Tonello t(m);
        ASSERT_TRUE(t.program.start());
        ASSERT_TRUE(t.form().FirstRun);
        t.dialogs.answerMessage(mrNo);
        t.form().onActivate();
        t.form().onActivate();  // a second activation asks nothing more
        EXPECT_EQ(demoQuestions(t.dialogs), 1);
    }
    {
        // The scan was cancelled: the library is still empty, but the answer holds.
        Tonello t(m);
        ASSERT_TRUE(t.program.start());
        EXPECT_FALSE(t.form().FirstRun);
        t.form().onActivate();
        m.loop.advance(1000);
        EXPECT_EQ(demoQuestions(t.dialogs), 0);
        EXPECT_EQ(t.dialogs.count(DialogKind::Folder), 0) << "no scan after the first run";
    }
    // A user of an earlier version, whose library holds titles, is not asked.
    Machine old;
    {
        Tonello t(old);
        ASSERT_TRUE(t.program.start());
        t.dialogs.answerFolder(std::nullopt);
        t.dialogs.answerMessage(mrNo);
        t.form().onActivate();
    }
    {
        SettingsKey key(old.settings, kSettingsKey);
        key.setString(DemoOffer::kAnswerValue, "");
        key.setInteger("Anzahl", 250);
        ASSERT_TRUE(key.write());
    }
    Tonello t(old);
    ASSERT_TRUE(t.program.start());
    t.form().onActivate();
    old.loop.advance(1000);
    EXPECT_EQ(demoQuestions(t.dialogs), 0);
}

TEST(FirstStart, JaMakesTheDemoLibraryWhileTheWindowGoesOnAndTheScanThenListsIt) {
    Machine m;
    const std::string music = m.home + "/Music";  // not there yet: the maker makes it
    Tonello t(m, 1, 0, std::make_unique<SystemProcesses>(std::getenv("QB_BIN_DIR")));
    ASSERT_TRUE(t.program.start());
    TMPlayForm& f = t.form();
    t.dialogs.answerMessage(mrYes);
    t.dialogs.answerFolder(music);
    f.onActivate();
    EXPECT_EQ(demoQuestions(t.dialogs), 1);
    EXPECT_EQ(storedDemoAnswer(m), "Ja");
    // The handler has returned while the maker runs; the window's events go
    // on (the loop runs), the progress shows, and the scan waits for the end.
    ASSERT_TRUE(f.DemoLibraryOffer->busy());
    std::vector<std::string> shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (f.DemoLibraryOffer->busy() && std::chrono::steady_clock::now() < deadline) {
        EXPECT_EQ(t.dialogs.count(DialogKind::Folder), 0);
        f.onActivate();  // activations meanwhile start no scan
        m.loop.advance(DemoOffer::kPollMs);
        const std::string status = f.StatusBar1.panelText(0);
        if (shown.empty() || shown.back() != status) shown.push_back(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(f.DemoLibraryOffer->busy()) << "the maker did not end";
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& s) {
        return s.find("Demo-Bibliothek wird erzeugt (") != std::string::npos && s.find(" von 14)") != std::string::npos;
    })) << "the maker's progress was shown";
    EXPECT_EQ(t.dialogs.count(DialogKind::Message), 1) << "no failure reported";

    // Then the first run's scan, at the music folder, lists the demo titles.
    const DialogCall* asked = t.dialogs.last(DialogKind::Folder);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->initialDir, music);
    const std::vector<demo::DemoTitle> titles = allDemoTitles();
    EXPECT_EQ(f.Anzahl, static_cast<int>(titles.size()));
    EXPECT_EQ(f.DateiListBox.count(), static_cast<int>(titles.size()));
    EXPECT_FALSE(f.FirstRun);
}

// A private sound server; SDL in this process is pointed at it while it lives.
class SoundServer {
public:
    explicit SoundServer(const std::string& dir) : pulse_(dir, {{"qb_demo", "QbDemo"}}) {
        if (!pulse_.up()) return;
        for (const char* name : {"SDL_AUDIODRIVER", "PULSE_SERVER", "PULSE_RUNTIME_PATH"}) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
        setenv("PULSE_SERVER", pulse_.env().value("PULSE_SERVER").toStdString().c_str(), 1);
        setenv("PULSE_RUNTIME_PATH", pulse_.env().value("PULSE_RUNTIME_PATH").toStdString().c_str(), 1);
    }
    ~SoundServer() {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name, value->c_str(), 1);
            else unsetenv(name);
        }
    }
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;
    bool up() const { return pulse_.up(); }
    const QProcessEnvironment& env() const { return pulse_.env(); }

private:
    PulseServer pulse_;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(FirstStart, ADemoTitleIsHeardThroughASoundServer) {
    if (!havePulse()) GTEST_SKIP() << "pulseaudio and parec are not installed";
    SoundServer server(qb::testing::makeTempDir("pa"));
    ASSERT_TRUE(server.up()) << "the sound server did not come up";
    MonitorRecorder recorder("qb_demo", server.env());
    ASSERT_TRUE(recorder.started());

    // The title with the lead-in, as the decks' engine plays it.
    const auto& titles = demo::demoTitles();
    const auto it =
        std::find_if(titles.begin(), titles.end(), [](const demo::DemoTitle& d) { return d.introBars > 0; });
    ASSERT_NE(it, titles.end());
    Pcm title;
    ASSERT_TRUE(decodeFile(demoPath(*it), title));

    AudioEngine engine(std::make_unique<SdlOutput>());
    int device = 0;
    for (int n = 1; n <= engine.outputDeviceCount(); ++n) {
        DeviceInfo info;
        if (engine.deviceInfo(n, info) && info.name == "QbDemo") device = n;
    }
    ASSERT_NE(device, 0) << "the null sink is not among the devices";
    ASSERT_TRUE(engine.init(device));
    const StreamHandle h = engine.createStream(demoPath(*it));
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(engine.play(h));

    // Until 4 s of the title have arrived after its first sound.
    std::int64_t soundAt = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        recorder.read();
        if (soundAt < 0) soundAt = firstAbove(channel(recorder.samples, 0, 0, recorder.frames()), 0.01);
        if (soundAt >= 0 && recorder.frames() >= soundAt + 4 * 44100) break;
    }
    ASSERT_GE(soundAt, 0) << "no sound reached the sink";
    // (Matched pieces match exactly; pieces in a dropped block match nothing.)
    EXPECT_GE(matchedShare(recorder.samples, title), 0.5) << "what the sink carried is the title";
    EXPECT_TRUE(engine.free());
}

}  // namespace
}  // namespace qb::tonello::testing
