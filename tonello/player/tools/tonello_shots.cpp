// Tonello shown in one state and grabbed into a PNG, for screenshots:
//   qb_tonello_shots eq|sound|help:<context>|info|dark|playlist:<0..4|play|drag>|analyse out.png
// It runs the real program (real windows, dialogs, settings in the caller's
// home) and acts as the user would to reach the state, then grabs the screen.
// "playlist:n" writes a small library into the caller's (empty) data folder
// first and adds n titles to the playlist; "playlist:play" adds one and
// starts it, so that the last line has left the list; "playlist:drag" adds
// four and drags the first line onto the third with the real mouse (through
// `xdotool`), then prints the playlist's order. "analyse" writes the library
// as drum patterns of several tempos and levels, waits until the background
// analysis has measured them, plays two and selects a third, so that the
// decks' and the selected title's tempo and loudness show.
#include <QApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/audio_engine.h"
#include "platform/audio/sdl_output.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/core/event_loop.h"
#include "platform/messages/socket_message_bus.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/form_view.h"
#include "platform/qt/qt_view.h"
#include "platform/settings/reg_file_store.h"
#include "platform/system/alsa_sdl_devices.h"
#include "platform/system/system_drives.h"
#include "platform/system/system_processes.h"
#include "platform/system/xdg_known_folders.h"
#include "platform/core/datetime.h"
#include "tonello/analysis/background_analyser.h"
#include "tonello/analysis/testing/drum_pattern.h"
#include "tonello/library/list_file.h"
#include "tonello/library/list_file_names.h"
#include "tonello/player/tonello_program.h"

namespace {

// A drum pattern of this tempo at this level as a title.
qb::audiotest::Signal drums(double bpm, double gain, unsigned seed) {
    qb::analysis::testing::DrumPattern p;
    p.bpm = bpm;
    p.seconds = 30;
    p.seed = seed;
    const qb::Pcm pcm = qb::analysis::testing::makeDrums(p);
    qb::audiotest::Signal s;
    s.samples.reserve(pcm.samples.size());
    for (std::int16_t v : pcm.samples) s.samples.push_back(static_cast<float>(gain * v / 32768.0));
    return s;
}

// Two genre pages, "Oldies" (page 0) and "Pop" (page 1, shown at start); two
// Pop titles were played an hour ago. withDrums: each title a drum pattern of
// its own tempo and level instead of a quiet tone.
void writeLibrary(qb::KnownFolders& folders, bool withDrums) {
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/tmp";
    const std::string data = folders.localAppData().value_or(home) + "/Quillbrook/Orvelia";
    const std::string music = home + "/Musik";
    std::error_code ec;  // a folder that cannot be made shows as an empty library
    std::filesystem::create_directories(data, ec);
    std::filesystem::create_directories(music, ec);
    const double hourAgo = qb::systemNow() - 1.0 / 24;
    const struct {
        const char* list;
        const char* artist;
        const char* title;
        bool played;
    } titles[] = {
        {"Oldies", "Elvis Presley", "Hound Dog", false},
        {"Pop", "Nena", "99 Luftballons", true},
        {"Pop", "ABBA", "Waterloo", false},
        {"Pop", "Madonna", "Like a Prayer", true},
        {"Pop", "a-ha", "Take on Me", false},
        {"Pop", "Queen", "Radio Ga Ga", false},
        {"Pop", "Falco", "Rock Me Amadeus", false},
    };
    for (const char* list : {"Oldies", "Pop"}) qb::createEmptyListFile(data + "/" + qb::listFileName(list));
    const double tempos[] = {96, 128, 140, 174, 120, 90, 105};
    unsigned n = 0;
    for (const auto& t : titles) {
        ++n;
        qb::TitleRecord r;
        r.Interpret = t.artist;
        r.Titel = t.title;
        r.Genre = t.list;
        r.Liste = t.list;
        r.Gespielt = t.played ? hourAgo : 0;
        r.Pfad = music + "/" + t.artist + " - " + t.title + ".wav";
        qb::audiotest::writeWav(r.Pfad, withDrums ? drums(tempos[n - 1], 1.0 / n, n) : qb::audiotest::sine(440, 0.02, 30));
        qb::appendTitleRecord(data + "/" + qb::listFileName(t.list), r);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: qb_tonello_shots eq|sound|help:<context>|info|dark|playlist:<n>|analyse out.png\n");
        return 2;
    }
    const std::string state = argv[1];
    const QString out = QString::fromLocal8Bit(argv[2]);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    qb::QtEventLoop loop;
    qb::RegFileStore settings;
    qb::SocketMessageBus messages;
    qb::QtView view;
    qb::QtDialogs dialogs(view);
    qb::SystemProcesses processes;
    qb::XdgKnownFolders folders;
    qb::SystemDrives drives;
    qb::AlsaSdlDevices devices;
    qb::AudioEngine audio(std::make_unique<qb::SdlOutput>());
    qb::Services services;
    services.loop = &loop;
    services.settings = &settings;
    services.messages = &messages;
    services.dialogs = &dialogs;
    services.processes = &processes;
    services.folders = &folders;
    services.drives = &drives;
    services.devices = &devices;
    services.audio = &audio;

    const bool playlist = state.rfind("playlist:", 0) == 0;
    const bool analyse = state == "analyse";
    if (playlist || analyse) writeLibrary(folders, analyse);

    qb::tonello::TonelloProgram program(services);
    if (!program.start()) return 1;
    qb::tonello::TMPlayForm& f = *program.MPlayForm;
    view.show(f);
    view.viewOf(*program.HelpForm);
    view.viewOf(*program.EqForm);
    f.Anzahl = 1234;
    f.Lied = "Nena - 99 Luftballons";

    int result = 1;
    auto grab = [&] {
        view.sync();
        const bool ok = QGuiApplication::primaryScreen()->grabWindow(0).save(out, "PNG");
        std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "wrote" : "could not write", argv[2]);
        result = ok ? 0 : 1;
    };
    // "analyse": once every title is measured (at most 60 s), ABBA plays,
    // "Next" held half a second fades Falco in over it, and Madonna is
    // selected.
    int waited = 0;
    std::function<void()> whenAnalysed = [&] {
        const auto p = f.Analyser->progress();
        if ((p.busy || p.total == 0 || p.done < p.total) && ++waited < 300) {
            qb::singleShot(loop, 200, whenAnalysed);
            return;
        }
        for (int i : {1, 2}) {
            f.DateiListBox.selectItem(i);
            f.AddItem.click();
        }
        f.PlayItem.click();
        qb::singleShot(loop, 1000, [&] { f.NextSpeedButtonMouseDown(); });
        qb::singleShot(loop, 1500, [&] { f.NextSpeedButtonMouseUp(); });
        qb::singleShot(loop, 2500, [&] {
            f.DateiListBox.selectItem(3);
            qb::singleShot(loop, 800, [&] {
                grab();
                loop.quit(result);
            });
        });
    };
    qb::singleShot(loop, 1200, [&] {
        if (analyse) {
            whenAnalysed();
            return;
        }
        if (state == "info") {
            qb::singleShot(loop, 800, [&] {
                grab();
                program.AboutBox->OKBitBtn.click();
                loop.quit(result);
            });
            f.HelpAboutItem.click();  // modal until OK
            return;
        }
        if (state == "eq") {
            program.EqForm->EqCheckBox.click();
            program.EqForm->TrackBar1k.setPosition(-6);
            program.EqForm->TrackBar80.setPosition(-4);
            program.EqForm->TrackBar15k.setPosition(3);
            f.EqualizerItem.click();
        } else if (state == "sound") {
            f.SoundkarteItem.click();
        } else if (state.rfind("help:", 0) == 0) {
            program.HelpForm->showContext(std::atoi(state.c_str() + 5));
        } else if (state == "dark") {
            f.FarbedunkelItem.click();
        } else if (playlist) {
            const std::string n = state.substr(9);
            const int lines = n == "play" ? 1 : n == "drag" ? 4 : std::atoi(n.c_str());
            for (int i = 0; i < lines && i < f.DateiListBox.count(); ++i) {
                f.DateiListBox.selectItem(i);
                f.AddItem.click();
            }
            if (n == "play") f.PlayItem.click();
            if (n == "drag") {
                // Press on line 0, move past the drag distance, on to line 2, release.
                view.sync();
                QWidget* port = view.viewOf(f).clientOf(f.PlayListBox);
                const int h = f.PlayListBox.itemHeight();
                const QPoint from = port->mapToGlobal(QPoint(60, h / 2));
                const QPoint to = port->mapToGlobal(QPoint(60, 2 * h + h / 2));
                auto xy = [](const QPoint& p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
                QStringList args{"mousemove"};
                args << xy(from) << "mousedown"
                     << "1"
                     << "sleep"
                     << "0.3"
                     << "mousemove" << xy(from + QPoint(0, 12)) << "sleep"
                     << "0.3"
                     << "mousemove" << xy(to) << "sleep"
                     << "0.3"
                     << "mousemove" << xy(to + QPoint(1, 0)) << "sleep"
                     << "0.3"
                     << "mouseup"
                     << "1";
                QProcess::startDetached("xdotool", args);
                qb::singleShot(loop, 3000, [&] {
                    std::string order;
                    for (const std::string& line : f.PlayListBox.items().strings())
                        order += std::string(line.substr(6, line.find(" / ") - 6)) + "; ";
                    std::printf("order: %sselected %d, ListBusy %d, prepared first line %d\n", order.c_str(),
                                f.PlayListBox.itemIndex(), f.ListBusy ? 1 : 0,
                                f.Prepared.item == f.PlayListBox.items()[0] ? 1 : 0);
                    grab();
                    loop.quit(result);
                });
                return;
            }
        }
        qb::singleShot(loop, 800, [&] {
            grab();
            loop.quit(result);
        });
    });
    const int rc = loop.exec();
    f.sessionEnd();
    return rc;
}
