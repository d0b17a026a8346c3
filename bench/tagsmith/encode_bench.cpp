// Re-encoding 5 minutes of 16-bit stereo at 192 kbit/s: the save of a loaded
// WAV title (the wave buffer written to "Temp.wav", lame watched every
// 250 ms with the busy indicator and the Qt view kept up to date, the
// temporary file renamed over the target) against lame's own run on the same
// file with the same options. Reports the time Tagsmith adds on top of lame;
// goal: under 5 %.
//
//   tagsmith_encode_bench [rounds=3]
//
// Rounds alternate between both sides; medians are compared. On a busy
// machine wall times swing by more than the difference, so the CPU time is
// reported too: what the Tagsmith process itself spends during the save
// against what its lame child spends. The files live in a temporary folder
// that is removed at the end.
#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "platform/audio/testing/lame.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/controls/scripted_dialogs.h"
#include "platform/core/virtual_loop.h"
#include "platform/qt/qt_view.h"
#include "platform/settings/memory_store.h"
#include "platform/system/fixed_known_folders.h"
#include "platform/system/system_processes.h"
#include "tagsmith/tagsmith_program.h"

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double cpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each round shows as it ends
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tagsmith_encode_bench_" + std::to_string(getpid()));
    fs::create_directories(dir / "music");
    const std::string wav = (dir / "music" / "Band - Lied.wav").string();
    // A chord with a slow tremolo: lame has some work in every band.
    qb::audiotest::writeWav(wav, qb::audiotest::makeSignal(44100, 2, 300LL * 44100, [](std::int64_t i, int ch) {
                                const double t = double(i) / 44100;
                                const double v = std::sin(2 * M_PI * 220 * t) + 0.5 * std::sin(2 * M_PI * 277.2 * t) +
                                                 0.3 * std::sin(2 * M_PI * (ch ? 3300 : 4400) * t);
                                return static_cast<float>(0.3 * v * (0.75 + 0.25 * std::sin(2 * M_PI * 0.5 * t)));
                            }));
    if (!qb::audiotest::haveLame()) {
        std::fprintf(stderr, "lame is missing\n");
        return 1;
    }

    qb::VirtualLoop loop;
    qb::MemoryStore settings;
    qb::FixedKnownFolders folders;
    folders.setLocalAppData((dir / "data").string());
    folders.setMusic((dir / "music").string());
    qb::ScriptedDialogs dialogs;
    qb::SystemProcesses processes((dir / "bin").string());
    qb::Services services;
    services.loop = &loop;
    services.settings = &settings;
    services.dialogs = &dialogs;
    services.processes = &processes;
    services.folders = &folders;
    qb::QtView view;
    std::vector<double> own, save, selfCpu, lameCpu;
    int rc = 0;
    {
        qb::tagsmith::TagsmithProgram program(services);
        program.start();
        qb::tagsmith::TMp3Form& f = *program.Mp3Form;
        view.show(f);
        view.sync();
        for (int r = 0; r < rounds && rc == 0; ++r) {
            f.ladedatei(wav);
            f.BitrateComboBox.setText("192");
            view.sync();
            const std::string out = f.outputPath();
            fs::remove(out);
            const double self0 = cpuSeconds(RUSAGE_SELF), child0 = cpuSeconds(RUSAGE_CHILDREN);
            auto t0 = std::chrono::steady_clock::now();
            f.FileSaveItemClick();
            view.sync();
            save.push_back(secondsSince(t0));
            selfCpu.push_back(cpuSeconds(RUSAGE_SELF) - self0);
            lameCpu.push_back(cpuSeconds(RUSAGE_CHILDREN) - child0);
            if (!fs::exists(out) || dialogs.count(qb::DialogKind::Message) != 0) {
                std::fprintf(stderr, "the save failed: %s\n", f.lameOutput.c_str());
                rc = 1;
            }

            // lame alone, the same options and the same input, output to the same folder.
            const std::string plain = (dir / "music" / "plain.mp3").string();
            QProcess p;
            QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
            e.insert("LC_ALL", "C.UTF-8");
            p.setProcessEnvironment(e);
            p.setProcessChannelMode(QProcess::MergedChannels);
            const QStringList args{"-b",
                                   "192",
                                   "-h",
                                   "--id3v1-only",
                                   "--tt",
                                   "Lied",
                                   "--ta",
                                   "Band",
                                   "--tl",
                                   "",
                                   "--ty",
                                   "0000",
                                   "--tc",
                                   "",
                                   "--tn",
                                   "01",
                                   "--tg",
                                   "13",
                                   QString::fromStdString(f.workFolder + "Temp.wav"),
                                   QString::fromStdString(plain)};
            t0 = std::chrono::steady_clock::now();
            p.start("lame", args);
            p.waitForFinished(-1);
            p.readAll();
            own.push_back(secondsSince(t0));
            std::printf("round %d: lame alone %.3f s, Tagsmith's save %.3f s (CPU: Tagsmith %.3f s, its lame %.3f s)\n",
                        r + 1, own.back(), save.back(), selfCpu.back(), lameCpu.back());
        }
        for (qb::Form* form : program.allForms()) view.release(*form);
    }
    if (rc == 0) {
        const double a = median(own), b = median(save);
        std::printf(
            "5 min at 192 kbit/s, median of %d: lame %.3f s, save %.3f s, added %.3f s = %.1f %% (goal < 5 %%)\n",
            rounds, a, b, b - a, 100.0 * (b - a) / a);
        const double c = median(selfCpu), l = median(lameCpu);
        std::printf("CPU during the save: Tagsmith %.3f s, lame %.3f s: Tagsmith adds %.2f %% (goal < 5 %%)\n", c, l,
                    100.0 * c / l);
    }
    fs::remove_all(dir);
    return rc;
}
