// The title selection of Tonello's main window over a generated library, with
// the form and its list model as the program runs them (no view attached).
//
//   selection_bench [pages=100] [titles=500] [bigpage=5000]
//
// 1. A search that finds nothing over every page (pages × titles titles):
//    "Suchen" from page 1 back to "Nichts gefunden".
// 2. Showing one genre page of `bigpage` titles (read, sorted, time prefixes,
//    into the list box).
// List files are written into a temporary data folder removed at the end;
// each figure is the best of five rounds, warm cache.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/audio/audio_engine.h"
#include "platform/audio/virtual_output.h"
#include "platform/controls/scripted_dialogs.h"
#include "platform/core/virtual_loop.h"
#include "platform/messages/local_message_bus.h"
#include "platform/settings/memory_store.h"
#include "platform/system/fixed_devices.h"
#include "platform/system/fixed_drives.h"
#include "platform/system/fixed_known_folders.h"
#include "platform/system/recording_processes.h"
#include "tonello/library/list_file.h"
#include "tonello/library/list_file_names.h"
#include "tonello/player/tmplay_form.h"

namespace fs = std::filesystem;
using namespace qb;

namespace {

void writeList(const std::string& path, int page, int titles, double now) {
    createEmptyListFile(path);
    for (int i = 0; i < titles; ++i) {
        TitleRecord r;
        r.Interpret = "Interpret " + std::to_string((i * 7919) % titles) + " P" + std::to_string(page);
        r.Titel = "Ein Titel Nummer " + std::to_string(i);
        r.Genre = "Genre " + std::to_string(page);
        r.Liste = "Seite";
        r.Gespielt = i % 10 == 0 ? now - 0.1 : 0;
        r.Pfad =
            "/home/dj/Musik/Seite " + std::to_string(page) + "/Unterordner/" + r.Interpret + " - " + r.Titel + ".mp3";
        appendTitleRecord(path, r);
    }
}

double cpuMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Best wall-clock and best processor time of five rounds (on a shared,
// loaded machine the processor time is the steadier figure).
struct Figure {
    double wall = 1e9, cpu = 1e9;
};

template <class F>
Figure best(F&& f) {
    Figure b;
    for (int round = 0; round < 5; ++round) {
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
    const int bigPage = argc > 3 ? std::atoi(argv[3]) : 5000;
    char tmpl[] = "/tmp/selection_bench.XXXXXX";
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
    char name[32];
    for (int p = 0; p < pages; ++p) {
        std::snprintf(name, sizeof name, "Seite%03d", p);
        writeList(data + "/" + listFileName(name), p, p == 1 ? bigPage : titles, loop.now());
    }

    {
        tonello::TMPlayForm form(svc);
        if (!form.FormCreate()) return 1;
        const long searched = static_cast<long>(pages - 1) * titles + bigPage;
        form.CurrentPage = 0;  // start on an ordinary page
        form.ShowPage();
        form.SuchEdit.setText("gibtesnicht");
        const Figure search = best([&] { form.SuchButtonClick(); });
        const bool missed = form.NichtgefundenLabel.visible() && form.CurrentPage == 0;
        std::printf("search without a find over %d pages (%ld titles): %.1f ms, %.1f ms processor (goal < 100 ms)%s\n",
                    pages, searched, search.wall, search.cpu, missed ? "" : "  [UNEXPECTED: not 'Nichts gefunden']");

        form.CurrentPage = 1;
        const Figure show = best([&] { form.ShowPage(); });
        std::printf("show one page of %d titles: %.1f ms, %.1f ms processor (goal < 50 ms), %d items\n", bigPage,
                    show.wall, show.cpu, form.DateiListBox.count());
    }
    fs::remove_all(home);
    return 0;
}
