// "Zurücksetzen" and "Wiederherstellen" of the start times in Tonello's main
// window over a generated library, with the form as the program runs it (no
// view attached), the title list refilled at the end as the handlers do.
//
//   playlog_bench [pages=100] [titles per page=500] [log lines=300]
//
// 1. "Zurücksetzen" with every title played (each record's Gespielt written).
// 2. "Wiederherstellen" with the play log of an evening (`log lines` titles).
// 3. "Wiederherstellen" with a play log naming every title of the library.
// Goal for each: under 500 ms. List files live in a temporary data folder
// removed at the end; each figure is the best of five rounds, warm cache.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/audio_engine.h"
#include "platform/audio/virtual_output.h"
#include "platform/controls/scripted_dialogs.h"
#include "platform/core/text.h"
#include "platform/core/virtual_loop.h"
#include "platform/messages/local_message_bus.h"
#include "platform/settings/memory_store.h"
#include "platform/system/fixed_devices.h"
#include "platform/system/fixed_drives.h"
#include "platform/system/fixed_known_folders.h"
#include "platform/system/recording_processes.h"
#include "tonello/library/list_file.h"
#include "tonello/library/list_file_names.h"
#include "tonello/library/play_log.h"
#include "tonello/player/tmplay_form.h"

namespace fs = std::filesystem;
using namespace qb;

namespace {

std::string artist(int page, int i) {
    return "Interpret " + std::to_string((i * 7919) % 500) + " P" + std::to_string(page);
}
std::string titel(int i) { return "Ein Titel Nummer " + std::to_string(i); }

void writeList(const std::string& path, int page, int titles, double played) {
    createEmptyListFile(path);
    for (int i = 0; i < titles; ++i) {
        TitleRecord r;
        r.Interpret = artist(page, i);
        r.Titel = titel(i);
        r.Genre = "Genre " + std::to_string(page);
        r.Liste = "Seite";
        r.Gespielt = played;
        r.Intro = 1000;
        r.Pfad = "/home/dj/Musik/Seite " + std::to_string(page) + "/" + r.Interpret + " - " + r.Titel + ".mp3";
        appendTitleRecord(path, r);
    }
}

double cpuMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Figure {
    double wall = 1e9, cpu = 1e9;
};

// Best of five rounds of `f`, each after an untimed `setup`.
Figure best(const std::function<void()>& setup, const std::function<void()>& f) {
    Figure b;
    for (int round = 0; round < 5; ++round) {
        setup();
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpuMs();
        f();
        const double c1 = cpuMs();
        const auto t1 = std::chrono::steady_clock::now();
        b.wall = std::min(b.wall, std::chrono::duration<double, std::milli>(t1 - t0).count());
        b.cpu = std::min(b.cpu, c1 - c0);
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    const int pages = argc > 1 ? std::atoi(argv[1]) : 100;
    const int titles = argc > 2 ? std::atoi(argv[2]) : 500;
    const int evening = argc > 3 ? std::atoi(argv[3]) : 300;
    char tmpl[] = "/tmp/playlog_bench.XXXXXX";
    const std::string home = ::mkdtemp(tmpl);

    VirtualLoop loop;
    LocalMessageBus messages(loop);
    MemoryStore settings;
    FixedKnownFolders folders;
    folders.setLocalAppData(home);
    folders.setDocuments(home + "/Documents");
    folders.setMusic(home);
    folders.setDownloads(home + "/Downloads");
    folders.setCurrentDirectory(home);
    FixedDrives drives;
    FixedDevices devices;
    ScriptedDialogs dialogs;
    RecordingProcesses processes;
    AudioEngine audio(std::make_unique<VirtualOutput>(loop));
    Services svc;
    svc.loop = &loop;
    svc.settings = &settings;
    svc.messages = &messages;
    svc.dialogs = &dialogs;
    svc.processes = &processes;
    svc.folders = &folders;
    svc.drives = &drives;
    svc.devices = &devices;
    svc.audio = &audio;

    const std::string data = home + "/Quillbrook/Orvelia";
    fs::create_directories(data);
    const double played = loop.now() - 0.1;
    char name[32];
    for (int p = 0; p < pages; ++p) {
        std::snprintf(name, sizeof name, "Seite%03d", p);
        writeList(data + "/" + listFileName(name), p, titles, played);
    }
    // Log lines of the evening: titles spread over all pages, one a minute.
    auto logLine = [&](int n) {
        const int page = (n * 37) % pages, i = (n * 101) % titles;
        return playLogLine(played - 0.001 * (n % 300), n % 2 == 0, artist(page, i), titel(i));
    };
    std::vector<std::string> eveningLog, fullLog;
    for (int n = 0; n < evening; ++n) eveningLog.push_back(logLine(n));
    for (int p = 0; p < pages; ++p)
        for (int i = 0; i < titles; ++i) fullLog.push_back(playLogLine(played, false, artist(p, i), titel(i)));

    {
        tonello::TMPlayForm form(svc);
        if (!form.FormCreate()) return 1;
        const long library = static_cast<long>(pages) * titles;
        auto useLog = [&](const std::vector<std::string>& lines) { text::writeCrLfLines(form.PlayLogFile, lines); };

        const Figure reset = best(
            [&] {
                useLog(fullLog);
                form.UndoresetItemClick();
            },
            [&] { form.ResetItemClick(); });
        std::vector<TitleRecord> check;
        readAllTitleRecords(data + "/" + listFileName("Seite001"), check);
        const bool cleared = !check.empty() && check.back().Gespielt == 0 && check.back().Intro == 1000;
        std::printf(
            "Zurücksetzen over %d pages (%ld titles, all played): %.1f ms, %.1f ms processor (goal < 500 ms)%s\n",
            pages, library, reset.wall, reset.cpu, cleared ? "" : "  [UNEXPECTED: not reset]");

        const Figure restoreEvening = best(
            [&] {
                form.ResetItemClick();
                useLog(eveningLog);
            },
            [&] { form.UndoresetItemClick(); });
        std::printf(
            "Wiederherstellen of an evening's log (%d lines) over %ld titles: %.1f ms, %.1f ms processor "
            "(goal < 500 ms)\n",
            evening, library, restoreEvening.wall, restoreEvening.cpu);

        const Figure restoreAll = best(
            [&] {
                form.ResetItemClick();
                useLog(fullLog);
            },
            [&] { form.UndoresetItemClick(); });
        readAllTitleRecords(data + "/" + listFileName("Seite001"), check);
        const bool restored = !check.empty() && check.back().Gespielt > 0;
        std::printf(
            "Wiederherstellen of a log naming every title (%zu lines): %.1f ms, %.1f ms processor "
            "(goal < 500 ms)%s\n",
            fullLog.size(), restoreAll.wall, restoreAll.cpu, restored ? "" : "  [UNEXPECTED: not restored]");
    }
    fs::remove_all(home);
    return 0;
}
