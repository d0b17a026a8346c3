// Singalo shown in one state and grabbed into a PNG, for screenshots:
//   qb_singalo_shots main|beamer|marks|announced out.png
// It runs the real program (real windows, settings in the caller's home)
// over a folder "Karaoke" of the caller's home with a few titles (empty
// files: nothing is played), a sub-folder and a picture folder, then grabs
// the screen. "main": the title list with a title selected; "beamer": the
// "Beamer" box opened from the menu; "marks": the marks window of a video
// with a mark chosen; "announced": the main window while a video Tonello
// announced plays ("Play: ..."; the file is not there, so Kinolux shows
// nothing).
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
        std::fprintf(stderr, "usage: qb_singalo_shots main|beamer|marks|announced out.png\n");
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
    std::ofstream(media + "Nachtfahrt_(Karaoke).txt", std::ios::binary)
        << "00:12.0 Intro\r\n01:23.4 Chorus\r\n02:47.0 Solo Gitarre\r\n04:05.5 Zugabe\r\n105:07.5 Ende\r\n";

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
    if (state == "marks") {
        qb::singalo::TVZForm& vz = *program.VZForm;
        desktop.view.viewOf(vz);
        vz.setBounds(700, 120, vz.width(), vz.height());
        vz.ladezeit(media + "Nachtfahrt_(Karaoke).txt");
        vz.ZeitRichEdit.setSelStart(static_cast<int>(std::string("00:12.0 Intro\n").size()) + 3);
        vz.ZeitRichEdit.click();
    }
    if (state == "announced") {
        f.vorschauansage(home + "/Videos/Tanz_&_Clip (Tonello).mp4");
        f.vorschaustart();
    }

    int rc = 1;
    qb::singleShot(desktop.loop, 1500, [&] {
        rc = QGuiApplication::primaryScreen()->grabWindow(0).save(out, "PNG") ? 0 : 1;
        desktop.loop.quit(rc);
    });
    desktop.loop.exec();
    program.WplForm->afterClose = nullptr;
    return rc;
}
