// The player as a user sees it while titles play, for scripts/screenshot:
// the real Tonello window (Qt view, real services, sound through SDL) with
// two short generated titles in the playlist. The first is started with
// Play; the window is grabbed while the second fades in (both count-downs,
// both titles, "Play"). Then a third title goes into the playlist ("Pre")
// and the take-over box is grabbed at the straight shape and bowed upwards.
//
//   tonello_player_shot <playing.png> <takeover.png> <takeover-bowed.png>
#include <QApplication>
#include <QPixmap>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>

#include "platform/audio/audio_engine.h"
#include "platform/audio/sdl_output.h"
#include "platform/audio/testing/lame.h"
#include "platform/audio/testing/wav_writer.h"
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
#include "tonello/library/title_item.h"
#include "tonello/player/tonello_program.h"

namespace {

namespace fs = std::filesystem;

struct Song {
    const char* artist;
    const char* title;
    const char* album;
    const char* year;
    double seconds;
    double hz;
};

// A quiet tone of the given length as an MP3 with its tags (lame), or as a
// WAV when lame is missing (the labels then show the file's name).
std::string writeSong(const std::string& folder, const Song& s) {
    const std::string base = folder + "/" + s.artist + " - " + s.title;
    const std::string wav = base + ".wav";
    const qb::audiotest::Signal tone =
        qb::audiotest::makeSignal(44100, 2, static_cast<std::int64_t>(s.seconds * 44100), [&](std::int64_t i, int) {
            return static_cast<float>(0.2 * std::sin(2 * std::numbers::pi * s.hz * static_cast<double>(i) / 44100.0));
        });
    if (!qb::audiotest::writeWav(wav, tone)) return {};
    if (!qb::audiotest::haveLame()) return wav;
    const std::string mp3 = base + ".mp3";
    if (!qb::audiotest::runLame({"-b", "128", "--ta", s.artist, "--tt", s.title, "--tl", s.album, "--ty", s.year}, wav,
                                mp3))
        return wav;
    fs::remove(wav);
    return mp3;
}

bool grab(qb::QtView& view, qb::Form& form, const char* out) {
    view.sync();
    const bool ok = view.viewOf(form).window()->grab().save(out, "PNG");
    std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "wrote" : "could not write", out);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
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
    qb::FixedDevices devices(0, 1);  // no companions started
    qb::AudioEngine audio(std::make_unique<qb::SdlOutput>());
    qb::Services services{&loop, &settings, &messages, &dialogs, &processes, &folders, &drives, &devices, &audio};

    // The library page with the three titles, written before the start so
    // that no first-run scan comes up.
    const std::string data = folders.localAppData().value_or(".") + "/Quillbrook/Orvelia";
    const char* home = std::getenv("HOME");
    const std::string music = std::string(home ? home : ".") + "/Musik";
    fs::create_directories(data);
    fs::create_directories(music);
    const std::string list = data + "/" + qb::listFileName("2_Party");
    qb::createEmptyListFile(list);
    const Song songs[] = {{"Nena", "Leuchtturm", "Fragezeichen", "1984", 17, 330},
                          {"Falco", "Jeanny", "Falco 3", "1985", 40, 440},
                          {"Kool & The Gang", "Celebration", "Celebrate!", "1980", 30, 550}};
    for (const Song& s : songs) {
        qb::TitleRecord r;
        r.Interpret = s.artist;
        r.Titel = s.title;
        r.Genre = "Party";
        r.Liste = "2_Party";
        r.Pfad = writeSong(music, s);
        if (r.Pfad.empty() || !qb::appendTitleRecord(list, r)) return 1;
    }

    qb::tonello::TonelloProgram program(services);
    if (!program.start()) return 1;
    qb::tonello::TMPlayForm& form = *program.MPlayForm;
    view.show(form);
    // Loudness and tempo measured in the background (from the start), equal
    // loudness on: the titles go on the decks once measured (3 s), so their
    // values show.
    form.LautheitItem.click();
    int page = -1;
    for (std::size_t i = 0; i < form.PageTable.size(); ++i)
        if (form.PageTable[i] == qb::listFileName("2_Party")) page = static_cast<int>(i);
    if (page < 0) return 1;
    auto addToPlaylist = [&](std::uint32_t k) {
        const std::string item =
            qb::buildTitleItem("", qb::titleDisplayText(songs[k].artist, songs[k].title, "Party"), k, page, "");
        form.PlayListBox.items().add(std::string(qb::titleItemWithoutPath(item)));
        form.PrepareNext();
    };
    int rc = 0;
    // The first title is 17 s long; the second is prepared ten seconds after
    // it started and fades in from 12 s on (5 s before the end); 14 s after the
    // start (at 17 s) both play.
    qb::singleShot(loop, 3000, [&] {
        addToPlaylist(0);
        addToPlaylist(1);
        form.PlayItemClick();
    });
    qb::singleShot(loop, 17000, [&] {
        if (!grab(view, form, argv[1])) rc = 1;
        addToPlaylist(2);
        form.TakeoverItem.click();
        form.CrossxTrackBar.setPosition(64);
        qb::singleShot(loop, 300, [&] {
            if (!grab(view, form, argv[2])) rc = 1;
            form.CrossxTrackBar.setPosition(127);
            qb::singleShot(loop, 300, [&] {
                if (!grab(view, form, argv[3])) rc = 1;
                form.TOOKButton.click();
                form.StopItemClick();
                program.MPlayForm->sessionEnd();
                loop.quit(rc);
            });
        });
    });
    return loop.exec();
}
