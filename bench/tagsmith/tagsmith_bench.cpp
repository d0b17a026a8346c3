// Loading a 10-minute MP3 that is saved tag-only (it starts with a frame of
// 128 kbit/s and carries an ID3v1 tag): time from ladedatei to the filled
// window, with the Qt view (offscreen) brought up to date. Goal: under 50 ms.
//
//   tagsmith_bench [rounds=10]
//
// The file is made with lame in a temporary folder (removed at the end); the
// first round reads it from the page cache as a user's second opening would.
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/audio/testing/lame.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/controls/scripted_dialogs.h"
#include "platform/core/virtual_loop.h"
#include "platform/qt/qt_view.h"
#include "platform/settings/memory_store.h"
#include "platform/system/fixed_known_folders.h"
#include "platform/system/recording_processes.h"
#include "tagsmith/tagsmith_program.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tagsmith_bench_" + std::to_string(getpid()));
    fs::create_directories(dir / "music");
    const std::string wav = (dir / "ton.wav").string(), mp3 = (dir / "Band - Lied.mp3").string();
    qb::audiotest::writeWav(wav, qb::audiotest::sine(440, 0.3, 600.0));
    if (!qb::audiotest::runLame({"--cbr", "-b", "128"}, wav, mp3)) {
        std::fprintf(stderr, "lame is missing\n");
        return 1;
    }
    fs::remove(wav);
    {
        std::string tag = "TAG";
        auto field = [&](const std::string& s, std::size_t n) {
            tag += s.substr(0, n) + std::string(n - std::min(n, s.size()), '\0');
        };
        field("Lied", 30);
        field("Band", 30);
        field("Album", 30);
        tag += "1999";
        field("Kommentar", 28);
        tag += std::string{'\0', '\x07', '\x11'};
        std::ofstream(mp3, std::ios::binary | std::ios::app) << tag;
    }

    qb::VirtualLoop loop;
    qb::MemoryStore settings;
    qb::FixedKnownFolders folders;
    folders.setLocalAppData((dir / "data").string());
    folders.setMusic((dir / "music").string());
    qb::ScriptedDialogs dialogs;
    qb::RecordingProcesses processes;
    qb::Services services;
    services.loop = &loop;
    services.settings = &settings;
    services.dialogs = &dialogs;
    services.processes = &processes;
    services.folders = &folders;
    qb::QtView view;
    double best = 1e9, sum = 0, first = 0;
    {
        qb::tagsmith::TagsmithProgram program(services);
        program.start();
        view.show(*program.Mp3Form);
        view.sync();
        for (int r = 0; r < rounds; ++r) {
            program.Mp3Form->FileNewItemClick();
            view.sync();
            const auto t0 = std::chrono::steady_clock::now();
            program.Mp3Form->ladedatei(mp3);
            view.sync();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            if (r == 0) first = ms;
            best = std::min(best, ms);
            sum += ms;
            if (!program.Mp3Form->directTagMode || program.Mp3Form->KuenstlerEdit.text() != "Band") {
                std::fprintf(stderr, "the file was not loaded tag-only\n");
                return 1;
            }
        }
        std::printf("file %.1f MB, %d rounds: first %.2f ms, best %.2f ms, mean %.2f ms (goal < 50 ms)\n",
                    double(fs::file_size(mp3)) / 1e6, rounds, first, best, sum / rounds);
        for (qb::Form* f : program.allForms()) view.release(*f);
    }
    fs::remove_all(dir);
    return 0;
}
