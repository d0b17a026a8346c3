// The demo library of a newcomer's first start: made once by its maker (the
// qb_demo_library program, which Tonello and Singalo start when they offer
// it) in a fresh home, never where music is; its titles named, tagged and
// composed the way the library scan and the preview's marks expect.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/audio/decode_file.h"
#include "platform/audio/testing/signal.h"
#include "platform/system/fixed_drives.h"
#include "platform/testing/temp_home.h"
#include "shared/id3/id3_reader.h"
#include "shared/protocol/companion_file.h"
#include "tonello/library/library_scan.h"
#include "tonello/library/list_file.h"
#include "tools/demo_library/demo_library.h"
#include "tools/demo_library/demo_titles.h"

namespace qb::demo {
namespace {

namespace fs = std::filesystem;

struct StepRun {
    int exitCode = -1;
    std::string out, err;
};

// The start command's demo step in a private home: HOME and the XDG
// folders below it, no XDG_MUSIC_DIR (the music folder is then ~/Music);
// path: PATH, when given.
StepRun runDemoStep(const std::string& home, const std::optional<std::string>& path = std::nullopt) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"XDG_MUSIC_DIR", "XDG_DOCUMENTS_DIR", "XDG_DOWNLOAD_DIR"}) env.remove(v);
    env.insert("HOME", QString::fromStdString(home));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/.config"));
    env.insert("XDG_DATA_HOME", QString::fromStdString(home + "/.local/share"));
    if (path) env.insert("PATH", QString::fromStdString(*path));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QB_DEMO_LIBRARY_PATH, {});
    StepRun r;
    if (!p.waitForFinished(120000)) return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

// Every file below folder with its size and modification time.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> snapshot(const std::string& folder) {
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        files[e.path().string()] = {e.is_regular_file() ? e.file_size() : 0, e.last_write_time()};
    return files;
}

// RMS of the low band (below about 150 Hz: the kick and the bass) of the
// left channel in [from, to) seconds.
double lowBandRms(const Pcm& pcm, double from, double to) {
    const auto a = static_cast<std::int64_t>(from * kEngineRate), b = static_cast<std::int64_t>(to * kEngineRate);
    double lp = 0, sum = 0;
    const double k = 1.0 - std::exp(-2.0 * 3.14159265 * 150.0 / kEngineRate);
    for (std::int64_t i = std::max<std::int64_t>(0, a - 4410); i < b; ++i) {
        lp += k * (pcm.samples[static_cast<std::size_t>(2 * i)] / 32768.0 - lp);
        if (i >= a) sum += lp * lp;
    }
    return std::sqrt(sum / static_cast<double>(b - a));
}

// "NN_Artist_-_Title.mp3": two digits, "_", then letters, digits and "_"
// around one "_-_".
bool suiteName(const std::string& n) {
    if (n.size() < 12 || !std::isdigit(static_cast<unsigned char>(n[0])) ||
        !std::isdigit(static_cast<unsigned char>(n[1])) || n[2] != '_' || !n.ends_with(".mp3"))
        return false;
    const std::string body = n.substr(3, n.size() - 7);
    const auto sep = body.find("_-_");
    if (sep == std::string::npos || sep == 0 || sep + 3 == body.size() ||
        body.find("_-_", sep + 1) != std::string::npos)
        return false;
    const std::string words = body.substr(0, sep) + body.substr(sep + 3);
    return std::all_of(words.begin(), words.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// One demo library for the tests that only read it.
class DemoLibraryTitles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The library the test run made once (fixture "demo_library"); a
        // test program run on its own makes its own.
        if (fs::is_directory(QB_DEMO_FIXTURE_HOME "/Music/Quillbrook Demo")) {
            home_ = new std::string(QB_DEMO_FIXTURE_HOME);
            return;
        }
        home_ = new std::string(qb::testing::makeTempDir("demo"));
        const StepRun r = runDemoStep(*home_);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    static void TearDownTestSuite() {
        delete home_;
        home_ = nullptr;
    }
    static std::string music() { return *home_ + "/Music"; }
    static std::string demo() { return music() + "/Quillbrook Demo"; }
    static std::string pathOf(const DemoTitle& t) { return demo() + "/" + t.folder + "/" + t.fileName(); }
    static std::string* home_;
};
std::string* DemoLibraryTitles::home_ = nullptr;

TEST(DemoLibrary, AFreshHomeGetsItOnceWithOneLineAndASecondStartMakesNothing) {
    const std::string home = qb::testing::makeTempDir("fresh");
    ASSERT_FALSE(fs::exists(home + "/Music"));  // a newcomer may have no music folder at all

    const StepRun first = runDemoStep(home);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string demo = home + "/Music/Quillbrook Demo";
    EXPECT_EQ(std::count(first.out.begin(), first.out.end(), '\n'), 1) << first.out;
    EXPECT_NE(first.out.find("12 generated titles in " + demo), std::string::npos) << first.out;
    EXPECT_TRUE(first.err.empty()) << first.err;
    ASSERT_TRUE(fs::is_directory(demo));
    // Nothing else in the music folder: no half-made folder stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(home + "/Music"), fs::directory_iterator()), 1);

    const auto before = snapshot(home + "/Music");
    const StepRun second = runDemoStep(home);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(snapshot(home + "/Music"), before);
}

TEST(DemoLibrary, WithoutTheEncoderNothingIsMadeAndTheStepSaysSo) {
    const std::string home = qb::testing::makeTempDir("nolame");
    const std::string emptyBin = qb::testing::makeTempDir("bin");
    const StepRun r = runDemoStep(home, emptyBin);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("demo library: not made: lame cannot be started"), std::string::npos) << r.err;
    // The music folder is there, empty: no half library that would count as music.
    ASSERT_TRUE(fs::is_directory(home + "/Music"));
    EXPECT_TRUE(fs::is_empty(home + "/Music"));
    EXPECT_FALSE(holdsMusic(home + "/Music"));
}

TEST(DemoLibrary, AMusicFolderThatHoldsMusicAnywhereBelowIsNotTouched) {
    // Cases: where the one music file lies, and what else is there.
    struct Case {
        std::string file;
    };
    for (const Case& c : {Case{"Alt/Sammlung/Lied.WAV"}, Case{"lied.mp3"}, Case{"Rock/Live/2019/Band_-_Song.Mp3"}}) {
        SCOPED_TRACE(c.file);
        const std::string home = qb::testing::makeTempDir("music");
        const std::string music = home + "/Music";
        fs::create_directories(fs::path(music + "/" + c.file).parent_path());
        std::ofstream(music + "/" + c.file) << "x";
        fs::create_directories(music + "/Leer");
        const auto before = snapshot(music);
        const StepRun r = runDemoStep(home);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(snapshot(music), before);
    }
    // Music reached through a link counts too.
    const std::string home = qb::testing::makeTempDir("link");
    const std::string elsewhere = qb::testing::makeTempDir("elsewhere");
    std::ofstream(elsewhere + "/song.mp3") << "x";
    fs::create_directories(home + "/Music");
    fs::create_directory_symlink(elsewhere, home + "/Music/Sammlung");
    EXPECT_TRUE(holdsMusic(home + "/Music"));
    // Other files are no music; neither is anything in a hidden folder, which the scan does not enter.
    const std::string other = qb::testing::makeTempDir("other");
    fs::create_directories(other + "/.cache");
    std::ofstream(other + "/.cache/song.mp3") << "x";
    std::ofstream(other + "/notes.txt") << "x";
    std::ofstream(other + "/clip.mp4") << "x";
    EXPECT_FALSE(holdsMusic(other));
}

TEST_F(DemoLibraryTitles, DozenTitlesInFourGenreFoldersNamedAndTaggedAsTheScanExpects) {
    int mp3 = 0;
    std::set<std::string> genreFolders;
    for (const auto& e : fs::recursive_directory_iterator(demo())) {
        if (e.path().extension() != ".mp3") continue;
        ++mp3;
        EXPECT_TRUE(suiteName(e.path().filename().string())) << e.path();
        genreFolders.insert(fs::relative(e.path(), demo()).begin()->string());
    }
    EXPECT_EQ(mp3, 12 + static_cast<int>(karaokeSongs().size()));
    EXPECT_EQ(genreFolders, (std::set<std::string>{"Ambient", "Elektro", "Karaoke", "Lounge", "Pop"}));
    EXPECT_TRUE(fs::is_directory(demo() + "/Pop/_Charts"));

    for (const DemoTitle& t : demoTitles()) {
        SCOPED_TRACE(t.fileName());
        TitleInfo info;
        ReadId3(pathOf(t), info);
        EXPECT_EQ(info.Interpret, t.artist);
        EXPECT_EQ(info.Titel, t.title);
        EXPECT_EQ(info.Genre, t.id3Genre);
        EXPECT_EQ(info.Album, "Quillbrook Demo");
    }
}

TEST_F(DemoLibraryTitles, TitlesAreHalfAMinuteToAMinuteOfStereoMusicAtAGoodLevel) {
    for (const DemoTitle& t : demoTitles()) {
        SCOPED_TRACE(t.fileName());
        Pcm pcm;
        ASSERT_TRUE(decodeFile(pathOf(t), pcm));
        const double seconds = static_cast<double>(pcm.frames()) / kEngineRate;
        EXPECT_GE(seconds, 30.0);
        EXPECT_LE(seconds, 60.0);
        EXPECT_NEAR(seconds, t.seconds(), 0.1);
        const auto left = audiotest::channel(pcm.samples, 0, 0, pcm.frames());
        const auto right = audiotest::channel(pcm.samples, 1, 0, pcm.frames());
        EXPECT_GT(audiotest::peak(left), 0.7);
        EXPECT_GT(audiotest::dB(audiotest::rms(left)), -30.0);
        // A mix placed in the stereo field, not one signal twice.
        EXPECT_LT(audiotest::correlation(left, right), 0.98);
    }
}

TEST_F(DemoLibraryTitles, OneTitleHasALeadInAndAnEndingWorthMarking) {
    const auto& titles = demoTitles();
    const auto marked = std::find_if(titles.begin(), titles.end(), [](const DemoTitle& t) { return t.introBars > 0; });
    ASSERT_NE(marked, titles.end());
    EXPECT_NEAR(marked->introSeconds(), 8.0, 0.01);
    Pcm pcm;
    ASSERT_TRUE(decodeFile(pathOf(*marked), pcm));
    // Kick and bass come in at the intro mark and stop at the outro mark.
    const double in = marked->introSeconds(), out = marked->outroStartSeconds();
    EXPECT_GT(audiotest::dB(lowBandRms(pcm, in + 0.05, in + 2.0) / lowBandRms(pcm, in - 2.0, in - 0.05)), 10.0);
    EXPECT_GT(audiotest::dB(lowBandRms(pcm, out - 2.0, out - 0.05) / lowBandRms(pcm, out + 0.3, out + 2.3)), 10.0);
    // And the ending fades: its last seconds are far below the body.
    const std::int64_t n = pcm.frames();
    const auto body =
        audiotest::channel(pcm.samples, 0, static_cast<std::int64_t>((in + 4) * kEngineRate), 4 * kEngineRate);
    const auto tail = audiotest::channel(pcm.samples, 0, n - 2 * kEngineRate, 2 * kEngineRate);
    EXPECT_LT(audiotest::dB(audiotest::rms(tail) / audiotest::rms(body)), -15.0);
}

TEST_F(DemoLibraryTitles, OneTitleHasACompanionFileNamingItsVideo) {
    int withCompanion = 0;
    for (const DemoTitle& t : demoTitles()) {
        const auto companion = protocol::readCompanionFile(pathOf(t));
        EXPECT_EQ(companion.has_value(), t.companionVideo) << t.fileName();
        if (!companion) continue;
        ++withCompanion;
        ASSERT_EQ(companion->videos.size(), 1u);
        EXPECT_EQ(fs::path(companion->videos[0]).parent_path(), fs::path(pathOf(t)).parent_path());
        EXPECT_TRUE(fs::is_regular_file(companion->videos[0])) << companion->videos[0];
        EXPECT_GT(fs::file_size(companion->videos[0]), 10000u);
        EXPECT_EQ(companion->introMs, 0);
        std::string text;
        std::ifstream in(protocol::companionPath(pathOf(t)), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
        EXPECT_NE(text.find("\r\n"), std::string::npos) << "lines end in CR LF";
    }
    EXPECT_EQ(withCompanion, 1);
}

TEST_F(DemoLibraryTitles, TheLibraryScanFindsEveryTitleWithItsGenre) {
    const std::string data = qb::testing::makeTempDir("data");
    FixedDrives drives;
    drives.set({"/"});
    const ScanResult r = scanLibrary({data, music(), false}, drives);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.titles, 12u + karaokeSongs().size());
    std::vector<TitleRecord> records;
    ASSERT_TRUE(readAllTitleRecords(data + "/DateilisteQuillbrook Demo.dat", records));
    ASSERT_EQ(records.size(), 12u + karaokeSongs().size());
    for (const DemoTitle& t : demoTitles()) {
        const auto found =
            std::find_if(records.begin(), records.end(), [&](const TitleRecord& rec) { return rec.Pfad == pathOf(t); });
        ASSERT_NE(found, records.end()) << t.fileName();
        EXPECT_EQ(found->Interpret, t.artist);
        EXPECT_EQ(found->Titel, t.title);
        EXPECT_EQ(found->Liste, "Quillbr");
        // The charts folder's genre joins both folder names.
        EXPECT_EQ(found->Genre, t.folder == "Pop/_Charts" ? "Pop  Charts" : t.folder);
    }
}

}  // namespace
}  // namespace qb::demo

namespace qb::demo {
namespace {

TEST_F(DemoLibraryTitles, KaraokeSongsWithTimedLyricsPicturesAndAVideo) {
    const std::string karaoke = demo() + "/Karaoke";
    bool numberLine = false;
    for (const KaraokeSong& s : karaokeSongs()) {
        const fs::path mp3 = fs::path(karaoke) / s.title.fileName();
        EXPECT_TRUE(fs::is_regular_file(mp3)) << mp3;
        std::ifstream in(fs::path(mp3).replace_extension(".lrc"), std::ios::binary);
        const std::string lrc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(lrc, karaokeLyrics(s));
        EXPECT_EQ(lrc.rfind("[ti: " + s.title.artist + " - " + s.title.title + "]\r\n[00:00.00]\r\n[00:0", 0), 0u);
        for (const std::string& l : s.lines)
            numberLine = numberLine || (!l.empty() && l.find_first_not_of("0123456789") == std::string::npos);
        // The last line clears the display two bars after the last lyric line.
        EXPECT_TRUE(lrc.ends_with("]\r\n")) << lrc;
        EXPECT_LT(2 * s.title.barSeconds() * static_cast<double>(s.lines.size() + 1), s.title.seconds());
    }
    EXPECT_TRUE(numberLine);
    int pictures = 0;
    for (const auto& e : fs::directory_iterator(karaoke + "/Party BILDER")) pictures += e.path().extension() == ".jpg";
    EXPECT_EQ(pictures, 5);
    EXPECT_GT(fs::file_size(karaoke + "/03_Demo_-_Tanzfilm.mp4"), 1000u);
}

}  // namespace
}  // namespace qb::demo
