// Singalo shown in one state and grabbed into a PNG, for screenshots:
//   qb_singalo_shots main|beamer out.png
// It runs the real program (real windows, settings in the caller's home)
// over a folder "Karaoke" of the caller's home with a few titles (empty
// files: nothing is played), a sub-folder and a picture folder, then grabs
// the screen. "main": the title list with a title selected; "beamer": the
// "Beamer" box opened from the menu.
#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/core/event_loop.h"
#include "platform/desktop/desktop_services.h"
#include "platform/media/mpv_player.h"
#include "platform/qt/qt_screens.h"
#include "platform/settings/settings_key.h"
#include "singalo/singalo_program.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qb_singalo_shots main|beamer out.png\n");
        return 2;
    }
    const std::string state = argv[1];
    const QString out = argv[2];
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/tmp";
    const std::string media = home + "/Karaoke/";
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::create_directories(media + "Party Bilder 00", ec) && ec) return 1;
    if (!fs::create_directories(media + "Schlager", ec) && ec) return 1;
    for (const char* name :
         {"Anna_Berg_-_Sommerwind.mp3", "Die_Band_-_Tanz_&_Liebe.mp3", "Nachtfahrt_(Karaoke).mp4",
          "Kaffeehaus.txt", "Zum_Schluss_-_Gute_Nacht.wav", "Party Bilder 00/Bild1.jpg", "Schlager/Hit.mp3"})
        std::ofstream(media + name) << "x";

    qb::DesktopServices desktop;
    {
        qb::SettingsKey key(desktop.settings, qb::singalo::kSettingsKey);
        key.setString("Ordner1", media);
        key.write();
    }
    qb::MpvOptions options;
    options.videoOutput = "null";
    options.audioOutput = "null";
    qb::MpvPlayer player(options);
    qb::singalo::SingaloProgram program(desktop.services, player, [] { return qb::qtScreens(); });
    program.start();
    desktop.view.show(*program.WplForm);
    qb::singalo::TWplForm& f = *program.WplForm;
    f.TitelListBox.selectItem(2);
    if (state == "beamer") f.BeamerItem.click();

    int rc = 1;
    qb::singleShot(desktop.loop, 1500, [&] {
        rc = QGuiApplication::primaryScreen()->grabWindow(0).save(out, "PNG") ? 0 : 1;
        desktop.loop.quit(rc);
    });
    desktop.loop.exec();
    program.WplForm->afterClose = nullptr;
    return rc;
}
