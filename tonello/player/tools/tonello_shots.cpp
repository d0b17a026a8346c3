// Tonello shown in one state and grabbed into a PNG, for screenshots:
//   qb_tonello_shots eq|sound|help:<context>|info|dark out.png
// It runs the real program (real windows, dialogs, settings in the caller's
// home) and acts as the user would to reach the state, then grabs the screen.
#include <QApplication>
#include <QPixmap>
#include <QScreen>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/audio/audio_engine.h"
#include "platform/audio/sdl_output.h"
#include "platform/core/event_loop.h"
#include "platform/messages/socket_message_bus.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_view.h"
#include "platform/settings/reg_file_store.h"
#include "platform/system/alsa_sdl_devices.h"
#include "platform/system/system_drives.h"
#include "platform/system/system_processes.h"
#include "platform/system/xdg_known_folders.h"
#include "tonello/player/tonello_program.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: qb_tonello_shots eq|sound|help:<context>|info|dark out.png\n");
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
    qb::singleShot(loop, 1200, [&] {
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
