// Singalo shown in one state and grabbed into a PNG, for screenshots:
//   qb_singalo_shots main|beamer|karaoke|blend out.png
// It runs the real program (real windows, settings in the caller's home)
// over a folder "Karaoke" of the caller's home with a few titles (empty
// files: nothing is played), a sub-folder and a picture folder, then grabs
// the screen. "main": the title list with a title selected; "beamer": the
// "Beamer" box opened from the menu; "karaoke": the lyrics display with
// its current line and a line too long for the screen's width at the
// karaoke size; "blend": the picture window half-way through a blend, with
// the sale notice.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/event_loop.h"
#include "platform/desktop/desktop_services.h"
#include "platform/media/mpv_player.h"
#include "platform/qt/qt_convert.h"
#include "platform/qt/qt_screens.h"
#include "platform/settings/settings_key.h"
#include "singalo/singalo_program.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qb_singalo_shots main|beamer|karaoke|blend out.png\n");
        return 2;
    }
    const std::string state = argv[1];
    const QString out = argv[2];
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/tmp";
    const std::string media = home + "/Karaoke/";
    namespace fs = std::filesystem;
    fs::create_directories(media + "Party Bilder 00");
    fs::create_directories(media + "Schlager");
    for (const char* name :
         {"Anna_Berg_-_Sommerwind.mp3", "Die_Band_-_Tanz_&_Liebe.mp3", "Nachtfahrt_(Karaoke).mp4", "Kaffeehaus.txt",
          "Zum_Schluss_-_Gute_Nacht.wav", "Party Bilder 00/Bild1.jpg", "Schlager/Hit.mp3"})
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
    program.textWidth = [](const qb::Font& font, const std::string& t) { return qb::textWidth(font, t); };
    program.start();
    desktop.view.show(*program.WplForm);
    desktop.view.viewOf(*program.TextForm);
    desktop.view.viewOf(*program.BildForm);
    desktop.view.viewOf(*program.EditForm);
    qb::singalo::TWplForm& f = *program.WplForm;
    f.TitelListBox.selectItem(2);
    if (state == "beamer") f.BeamerItem.click();
    if (state == "karaoke") {
        const std::string lrc = home + "/Karaoke/Sommerwind.lrc";
        std::ofstream(lrc) << "[ti: Sommerwind]\r\n[00:00.00]\r\n[00:05.00]Der Wind weht warm\r\n"
                              "[00:09.00]\xC3\xBC"
                              "ber Felder und Meer\r\n"
                              "[00:13.00]Und wir singen zusammen bis der Morgen kommt und weiter\r\n"
                              "[00:18.00]Sommerwind\r\n[00:22.00]\r\n";
        program.EditForm->zeichnetext(lrc);
        program.TextForm->setauswahl(2);
    }
    if (state == "blend") {
        // Two pictures: a sunset of warm stripes and a blue one with a circle.
        const auto picture = [&](const std::string& path, QColor a, QColor b, int w, int h) {
            QImage image(w, h, QImage::Format_RGB32);
            QPainter p(&image);
            for (int y = 0; y < h; y += 40)
                p.fillRect(0, y, w, 20, y / 40 % 2 ? a : b), p.fillRect(0, y + 20, w, 20, a);
            p.setBrush(Qt::white);
            p.drawEllipse(w / 2 - h / 6, h / 3, h / 3, h / 3);
            p.end();
            image.save(QString::fromStdString(path), "JPEG", 90);
            return path;
        };
        qb::singalo::TBildForm& b = *program.BildForm;
        b.Blendmodus = 0;
        b.zeichnebild(picture(home + "/Karaoke/a.jpg", QColor(240, 120, 30), QColor(200, 40, 60), 1024, 768), false);
        qb::singleShot(desktop.loop, 100, [&, picture] {
            b.Blendmodus = 1;
            b.Schrittweite = 50;
            b.Blendpause = 60000;  // stays half-way
            b.zeichnebild(picture(home + "/Karaoke/b.jpg", QColor(20, 60, 200), QColor(20, 160, 200), 800, 600), true);
        });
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
