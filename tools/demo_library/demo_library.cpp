/*
 * Builds the demo library in a hidden staging folder beside its target and renames it into place
 * at the end. Each title is synthesised in this process into a raw sample file and handed to an
 * external encoder, run as a Job queued in a deque. start first finishes the oldest jobs until
 * fewer than `jobs` run, so at most `jobs` processes run together while the next title is
 * synthesised. finish reaps a job, deletes its raw input, and either records the first error or,
 * for an optional ffmpeg run, deletes what depends on it. A recorded error stops the loops and
 * fails the whole run, which removes the staging folder.
 */
#include "tools/demo_library/demo_library.h"

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>

#include "tools/demo_library/demo_titles.h"

namespace qb::demo {

namespace fs = std::filesystem;

namespace {

// Binary mode writes the bytes unchanged; true only when the stream is still good after the flush,
// so a path that cannot be opened or a failed write both give false.
bool writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out.flush());
}

// A program run whose result is looked at when it has ended.
struct Job {
    // Each job owns its own process object, created together with the job.
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    std::string what;                    // for the error text
    fs::path removeAfter;                // the raw sound it encodes
    // A non-empty list marks the run as optional: when it fails these files are removed and the
    // run still counts as a success.
    std::vector<fs::path> dropIfFailed;  // an optional run: what goes without it
    bool title = false;                  // it encodes a title (counted as progress)
};

// Returns true for a run that ended normally with exit code 0, and for any failed optional run. A
// process that has already stopped counts as done unless it never started; one still running gets
// 60 s to end.
bool finish(Job& job, std::string& error) {
    QProcess& p = *job.process;
    // An encoder run takes about a second; a minute means it hangs.
    const bool done =
        p.state() == QProcess::NotRunning ? p.error() != QProcess::FailedToStart : p.waitForFinished(60000);
    // A run that did not finish in time is killed and given three more seconds before its files
    // are removed and it is reported.
    if (!done && p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(3000);
    }
    std::error_code ec;
    // The raw input goes whether the encode worked or not.
    if (!job.removeAfter.empty()) fs::remove(job.removeAfter, ec);
    if (done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
    // For example, a failed companion-video run removes both the video and its ".ini", and the
    // title keeps playing without them.
    if (!job.dropIfFailed.empty()) {
        for (const fs::path& f : job.dropIfFailed) fs::remove(f, ec);
        return true;
    }
    // Only the first failure is kept, with the last line of the program's error output appended
    // when there is one.
    if (error.empty()) {
        const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed().section('\n', -1);
        error = job.what + " failed" + (err.isEmpty() ? std::string() : ": " + err.toStdString());
    }
    return false;
}

// Every line, the last one included, ends in CR LF.
std::string crlf(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

}  // namespace

// The music check comes first, so a folder that already holds music is left exactly as it is.
DemoResult makeDemoLibrary(const std::string& musicFolder, int jobs, const DemoProgress& progress) {
    DemoResult r;
    std::error_code ec;
    if (holdsMusic(musicFolder)) {
        r.outcome = DemoResult::Outcome::HadMusic;
        return r;
    }
    const fs::path music(musicFolder);
    const fs::path target = music / kDemoFolderName;
    const fs::path staging = music / ".Quillbrook Demo.part";
    fs::create_directories(music, ec);
    // Starting from an empty staging folder keeps the leftovers of an interrupted run out of the
    // new library.
    fs::remove_all(staging, ec);  // what an interrupted run left
    if (!fs::create_directories(staging, ec)) {
        r.error = "cannot create " + staging.string() + ": " + ec.message();
        return r;
    }
    // Removes all staged work and returns the result marked Failed with the given text.
    auto fail = [&](std::string error) {
        std::error_code e;
        fs::remove_all(staging, e);
        r.outcome = DemoResult::Outcome::Failed;
        r.error = std::move(error);
        return r;
    };

    std::deque<Job> running;
    std::string error;
    // A job count of zero or below is treated as one.
    jobs = std::max(1, jobs);
    // Counts every title that encode will mark, so progress ends at total when every encode
    // succeeds.
    const int totalTitles = static_cast<int>(demoTitles().size() + karaokeSongs().size());
    int titlesDone = 0;
    // Only a successful title encode advances progress; picture and video runs never do.
    auto finishFirst = [&] {
        const bool title = running.front().title;
        if (finish(running.front(), error) && title && progress) progress(++titlesDone, totalTitles);
        running.pop_front();
    };
    // A program that does not start within 10 s records an error unless the run is optional; the
    // job stays queued, and finish later handles it.
    auto start = [&](const std::string& program, const QStringList& args, std::string what, fs::path raw,
                     std::vector<fs::path> dropIfFailed = {}) {
        while (static_cast<int>(running.size()) >= jobs) finishFirst();
        Job& job = running.emplace_back();
        job.what = std::move(what);
        job.removeAfter = std::move(raw);
        job.dropIfFailed = std::move(dropIfFailed);
        job.process->start(QString::fromStdString(program), args);
        if (!job.process->waitForStarted(10000) && job.dropIfFailed.empty() && error.empty())
            error = program + " cannot be started";
    };

    // A title synthesised and encoded with its tags by lame.
    auto encode = [&](const DemoTitle& t, const fs::path& mp3) {
        // Synthesis happens here while the encoders started earlier keep running.
        const std::vector<std::int16_t> pcm = renderTitle(t);
        const fs::path raw = mp3.parent_path() / (t.fileName() + ".raw");
        if (!writeText(raw, std::string(reinterpret_cast<const char*>(pcm.data()), pcm.size() * sizeof(std::int16_t))))
            return false;
        // lame reads the raw file as 44.1 kHz signed 16-bit little-endian samples and writes a 160
        // kbit/s joint-stereo MP3 with ID3v2 tags, the album tag being the demo folder's name.
        start("lame",
              {"--quiet",
               "-r",
               "-s",
               "44.1",
               "--bitwidth",
               "16",
               "--signed",
               "--little-endian",
               "-m",
               "j",
               "-b",
               "160",
               "-q",
               "7",
               "--add-id3v2",
               "--ta",
               QString::fromStdString(t.artist),
               "--tt",
               QString::fromStdString(t.title),
               "--tl",
               kDemoFolderName,
               "--ty",
               "2026",
               "--tn",
               QString::fromStdString(t.track),
               "--tg",
               QString::fromStdString(t.id3Genre),
               "--tc",
               "Quillbrook Demo-Titel",
               QString::fromStdString(raw.string()),
               QString::fromStdString(mp3.string())},
              "lame (" + t.fileName() + ")", raw);
        // The job just queued is this title's, so its completion counts towards progress.
        running.back().title = true;
        return true;
    };

    for (const DemoTitle& t : demoTitles()) {
        // Once an error is known no new jobs are queued; those already running are still finished
        // below.
        if (!error.empty()) break;
        const fs::path dir = staging / t.folder;
        fs::create_directories(dir, ec);
        const fs::path mp3 = dir / t.fileName();
        if (t.companionVideo) {
            // The video the companion file announces, as long as the title;
            // without ffmpeg the title has neither.
            const fs::path video = fs::path(mp3).replace_extension(".mp4");
            const fs::path ini = fs::path(mp3).replace_extension(".ini");
            // The video lasts the title's length truncated to whole seconds plus one, e.g. 41.7 s
            // gives d=42.
            const std::string source =
                "gradients=s=480x270:r=15:n=3:speed=0.02:d=" + std::to_string(static_cast<int>(t.seconds()) + 1);
            start("ffmpeg",
                  {"-nostdin", "-v", "error", "-f", "lavfi", "-i", QString::fromStdString(source), "-c:v", "libx264",
                   "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-y", QString::fromStdString(video.string())},
                  "ffmpeg (" + video.filename().string() + ")", {}, {video, ini});
            // Where it will be once the library is in place.
            std::error_code relEc;
            // Maps the staged path onto the final one, e.g. <staging>/Lounge/x.mp4 becomes
            // <music>/Quillbrook Demo/Lounge/x.mp4.
            const fs::path finalVideo = target / fs::relative(video, staging, relEc);
            if (relEc) return fail("cannot place the video of " + t.fileName());
            // The companion file is written before the video run's result is known; if ffmpeg
            // fails, finish removes it again.
            if (!writeText(ini, crlf({"Video=" + finalVideo.string(), "Intro=0"})))
                return fail("cannot write the companion file of " + t.fileName());
        }
        if (!encode(t, mp3)) return fail("cannot write the sound of " + t.fileName());
        // Counts only the demo titles; the karaoke songs are not included in this number.
        ++r.titles;
    }
    // Singalo's karaoke folder: the songs with their lyrics, a picture folder
    // of several sizes (a photo larger than any projector among them) and a
    // short video; the pictures and the video only when ffmpeg is there.
    const fs::path karaoke = staging / "Karaoke";
    fs::create_directories(karaoke / "Party BILDER", ec);
    for (const KaraokeSong& song : karaokeSongs()) {
        if (!error.empty()) break;
        const fs::path mp3 = karaoke / song.title.fileName();
        // The lyrics lie beside the song under the same name with ".lrc".
        if (!writeText(fs::path(mp3).replace_extension(".lrc"), karaokeLyrics(song)))
            return fail("cannot write the lyrics of " + song.title.fileName());
        if (!encode(song.title, mp3)) return fail("cannot write the sound of " + song.title.fileName());
    }
    struct Picture {
        const char* name;
        const char* source;
    };
    const Picture pictures[] = {{"Bild_01.jpg", "gradients=s=1920x1080:seed=3"},
                                {"Bild_02.jpg", "mandelbrot=s=1024x768"},
                                {"Bild_03_zx2.jpg", "gradients=s=800x600:seed=7:c0=orange:c1=purple"},
                                {"Bild_04_Foto.jpg", "gradients=s=4000x3000:seed=11"},
                                {"Bild_05.jpg", "cellauto=s=1280x720:rule=110"}};
    // Each picture is its own optional run, so one that fails drops only that picture.
    for (const Picture& p : pictures) {
        const fs::path out = karaoke / "Party BILDER" / p.name;
        start("ffmpeg",
              {"-nostdin", "-v", "error", "-f", "lavfi", "-i", p.source, "-frames:v", "1", "-y",
               QString::fromStdString(out.string())},
              "ffmpeg (" + std::string(p.name) + ")", {}, {out});
    }
    const fs::path video = karaoke / "03_Demo_-_Tanzfilm.mp4";
    start("ffmpeg",
          {"-nostdin",
           "-v",
           "error",
           "-f",
           "lavfi",
           "-i",
           "testsrc2=s=640x360:r=25:d=8",
           "-f",
           "lavfi",
           "-i",
           "sine=frequency=440:duration=8",
           "-c:v",
           "libx264",
           "-preset",
           "ultrafast",
           "-pix_fmt",
           "yuv420p",
           "-c:a",
           "aac",
           "-shortest",
           "-y",
           QString::fromStdString(video.string())},
          "ffmpeg (" + video.filename().string() + ")", {}, {video});
    while (!running.empty()) finishFirst();
    // Reached after every job has been reaped, so no encoder still writes into the staging folder
    // when it is removed.
    if (!error.empty()) return fail(error);
    writeText(staging / "Liesmich.txt",
              crlf({"Diese Demo-Titel hat Quillbrook beim ersten Start erzeugt, weil der Musikordner",
                    "noch keine Musik enthielt. Sie sind frei erfunden und dürfen gelöscht werden."}));

    // In place in one step; a "Quillbrook Demo" that is there and not empty stays untouched.
    fs::rename(staging, target, ec);
    // If the rename fails, the staged library is removed instead of being merged into what is
    // already there.
    if (ec) return fail("cannot move the demo library to " + target.string() + ": " + ec.message());
    r.outcome = DemoResult::Outcome::Created;
    r.folder = target.string();
    return r;
}

}  // namespace qb::demo
