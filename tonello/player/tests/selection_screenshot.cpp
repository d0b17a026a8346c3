// The title selection as a user sees it, for scripts/screenshot: the real
// Tonello window (Qt view, real services) over a small library written into
// the private home's data folder, grabbed on a genre page with played-time
// prefixes and after a search that found nothing.
//
//   tonello_selection_shot <page.png> <nichts-gefunden.png>
#include <QApplication>
#include <QPixmap>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/audio/audio_engine.h"
#include "platform/audio/sdl_output.h"
#include "platform/core/datetime.h"
#include "platform/messages/socket_message_bus.h"
#include "platform/qt/form_view.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_view.h"
#include "platform/settings/reg_file_store.h"
#include "platform/system/fixed_devices.h"
#include "platform/system/system_drives.h"
#include "platform/system/system_processes.h"
#include "platform/system/xdg_known_folders.h"
#include "tonello/library/list_file.h"
#include "tonello/library/list_file_names.h"
#include "tonello/player/tonello_program.h"

namespace {

struct Seed {
    const char* artist;
    const char* title;
    double hoursAgo;  // < 0: never played
};

// Writes three list files that each hold the same twelve titles.
void writeLibrary(const std::string& data, double now) {
    std::filesystem::create_directories(data);
    const Seed party[] = {
        {"ABBA", "Dancing Queen", 1.5},           {"Boney M.", "Rasputin", -1},
        {"Culture Club", "Karma Chameleon", 3.2}, {"Dschinghis Khan", "Moskau", -1},
        {"Eruption", "One Way Ticket", 20},       {"Falco", "Rock Me Amadeus", 22},
        {"Gloria Gaynor", "I Will Survive", 0.4}, {"Kool & The Gang", "Celebration", -1},
        {"Nena", "99 Luftballons", 5.75},         {"Spider Murphy Gang", "Skandal im Sperrbezirk", -1},
        {"Village People", "Y.M.C.A.", 0.1},      {"Wham!", "Wake Me Up", -1}};
    for (const char* list : {"1_Oldies", "2_Party", "3_Rock"}) {
        const std::string path = data + "/" + qb::listFileName(list);
        qb::createEmptyListFile(path);
        for (const Seed& s : party) {
            qb::TitleRecord r;
            r.Interpret = s.artist;
            r.Titel = s.title;
            // Skipping two characters drops the number prefix, so "1_Oldies" gets the genre
            // "Oldies".
            r.Genre = list + 2;
            r.Liste = std::string(list).substr(0, 7);
            // Gespielt is counted in days, so 1.5 hours ago becomes now − 0.0625; a negative
            // hoursAgo gives 0, which shows no time prefix.
            r.Gespielt = s.hoursAgo < 0 ? 0 : now - s.hoursAgo / 24;
            r.Pfad = std::string("/home/dj/Musik/") + list + "/" + s.artist + " - " + s.title + ".mp3";
            qb::appendTitleRecord(path, r);
        }
    }
}

// Syncs the view first, so pending control changes reach the Qt widgets, then saves the whole
// window as PNG and prints the outcome.
bool grab(qb::QtView& view, qb::Form& form, const char* out) {
    view.sync();
    const bool ok = view.viewOf(form).window()->grab().save(out, "PNG");
    std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "wrote" : "could not write", out);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly two output paths are needed; anything else exits with 2.
    if (argc != 3) return 2;
    QApplication app(argc, argv);
    // QApplication sets the C locale from the environment, so number formatting is put back to "C"
    // afterwards.
    std::setlocale(LC_NUMERIC, "C");
    qb::QtEventLoop loop;
    qb::RegFileStore settings;
    qb::SocketMessageBus messages;
    qb::QtView view;
    qb::QtDialogs dialogs(view);
    qb::SystemProcesses processes;
    qb::XdgKnownFolders folders;
    qb::SystemDrives drives;
    qb::FixedDevices devices(0, 1);  // no companions started
    qb::AudioEngine audio(std::make_unique<qb::SdlOutput>());
    qb::Services services{&loop, &settings, &messages, &dialogs, &processes, &folders, &drives, &devices, &audio};

    // The library is written before the program starts, so start finds the lists; without a local
    // app data folder it goes under ".".
    writeLibrary(folders.localAppData().value_or(".") + "/Quillbrook/Orvelia", loop.now());
    qb::tonello::TonelloProgram program(services);
    if (!program.start()) return 1;
    qb::tonello::TMPlayForm& form = *program.MPlayForm;
    view.show(form);
    int rc = 0;
    // After 1000 ms the genre page is grabbed, then a search for "Schlager", which none of the
    // seeded titles or paths contains, leads to the "Nichts gefunden" shot.
    qb::singleShot(loop, 1000, [&] {
        if (!grab(view, form, argv[1])) rc = 1;
        form.SuchEdit.setText("Schlager");
        form.SuchButton.click();
        qb::singleShot(loop, 500, [&] {
            if (!grab(view, form, argv[2])) rc = 1;
            // 500 ms later the second shot is taken, the session is ended, and the loop quits with
            // 1 if either grab failed.
            program.MPlayForm->sessionEnd();
            loop.quit(rc);
        });
    });
    return loop.exec();
}
