// Singalo shown in one state and grabbed into a PNG, for screenshots:
//   qb_singalo_shots main|beamer|marks|announced|oszi4|wolke2|testbild|kamera|karaoke|blend out.png
// It runs the real program (real windows, settings in the caller's home)
// over a folder "Karaoke" of the caller's home with a few titles (empty
// files: nothing is played), a sub-folder and a picture folder, then grabs
// the screen. "main": the title list with a title selected; "beamer": the
// "Beamer" box opened from the menu; "marks": the marks window of a video
// with a mark chosen; "announced": the main window while a video Tonello
// announced plays ("Play: ..."; the file is not there, so Kinolux shows
// nothing); "oszi4" and "wolke2" the visualisation of a generated tone (a
// 441 Hz sine swelling and fading over two seconds, fed in place of the
// sound input), "wolke2" with an advert line; "testbild" the test picture at
// 1280 × 720; "kamera" the camera window on libmpv's test source; "karaoke":
// the lyrics display with its current line half sung word by word (the
// middle of "Felder") and a line too long for the screen's width at the
// karaoke size; "blend": the picture window half-way through a blend, with
// the sale notice; "hochkant": a phone's portrait photo (stored lying on its
// side, Exif orientation 6) shown upright.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <array>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/core/event_loop.h"
#include "platform/desktop/desktop_services.h"
#include "platform/media/mpv_player.h"
#include "platform/qt/qt_convert.h"
#include "platform/qt/qt_screens.h"
#include "platform/settings/settings_key.h"
#include "platform/qt/video_display.h"
#include "platform/media/testing/jpeg_writer.h"
#include "singalo/singalo_program.h"

namespace {

// A tone in place of the sound input: 441 Hz, its level swelling and
// fading every two seconds, as many samples as the time that passed.
struct ToneInput final : qb::singalo::WaveInput {
    bool open() override { return true; }
    bool start() override {
        t0 = std::chrono::steady_clock::now();
        return true;
    }
    int available() override {
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
        return static_cast<int>(us.count() * qb::singalo::kCaptureRate / 1000000 - taken);
    }
    int take(std::int16_t* out, int n) override {
        for (int i = 0; i < n; ++i, ++taken) {
            const double swell = 0.55 + 0.45 * std::sin(2 * M_PI * static_cast<double>(taken) / 44100.0);
            if (out)
                out[i] = static_cast<std::int16_t>(
                    32000.0 * swell * std::sin(2 * M_PI * (static_cast<double>(taken) + 0.5) / 50.0));
        }
        return n;
    }
    void close() override {}
    bool isOpen() const override { return true; }
    std::chrono::steady_clock::time_point t0;
    long taken = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qb_singalo_shots main|beamer|marks|announced|oszi4|wolke2|testbild|kamera|karaoke|blend|hochkant out.png\n");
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
         {"Anna_Berg_-_Sommerwind.mp3", "Die_Band_-_Tanz_&_Liebe.mp3", "Nachtfahrt_(Karaoke).mp4", "Kaffeehaus.txt",
          "Zum_Schluss_-_Gute_Nacht.wav", "Party Bilder 00/Bild1.jpg", "Schlager/Hit.mp3"})
        std::ofstream(media + name) << "x";
    std::ofstream(media + "Nachtfahrt_(Karaoke).txt", std::ios::binary)
        << "00:12.0 Intro\r\n01:23.4 Chorus\r\n02:47.0 Solo Gitarre\r\n04:05.5 Zugabe\r\n105:07.5 Ende\r\n";

    qb::DesktopServices desktop;
    {
        qb::SettingsKey key(desktop.settings, qb::singalo::kSettingsKey);
        key.setString("Ordner1", media);
        if (state == "testbild") {
            key.setInteger("Bildbreite", 1280);
            key.setInteger("Bildhoehe", 720);
        }
        key.write();
    }
    qb::MpvOptions options;
    options.videoOutput = "null";
    options.audioOutput = "null";
    qb::MpvPlayer player(options);
    qb::MpvOptions cameraOptions;
    cameraOptions.audioOutput = "null";
    qb::MpvPlayer camera(cameraOptions);
    qb::singalo::SingaloProgram program(desktop.services, player, [] { return qb::qtScreens(); });
    program.camera = &camera;
    program.textWidth = [](const qb::Font& font, const std::string& t) { return qb::textWidth(font, t); };
    program.start();
    desktop.view.show(*program.WplForm);
    desktop.view.viewOf(*program.WellenForm);
    desktop.view.viewOf(*program.TextForm);
    desktop.view.viewOf(*program.BildForm);
    desktop.view.viewOf(*program.EditForm);
    desktop.view.viewOf(*program.KameraForm);
    qb::attachVideoDisplay(desktop.view, program.KameraForm->KameraPanel, camera);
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
    program.WellenForm->input = std::make_unique<ToneInput>();
    if (state == "oszi4") f.Oszi4Item.click();
    if (state == "wolke2") {
        program.WellenForm->WerbungListBox.items().assign({"Cocktails & Bier an der Bar"});
        f.AdvertActive = true;
        f.Wolke2Item.click();
    }
    if (state == "testbild") f.TestbildItem.click();
    if (state == "kamera") {
        program.KameraForm->source = "av://lavfi:testsrc2=size=1280x720:rate=25";
        f.KameraItem.click();
    }
    if (state == "karaoke") {
        const std::string lrc = home + "/Karaoke/Sommerwind.lrc";
        std::ofstream(lrc) << "[ti: Sommerwind]\r\n[00:00.00]\r\n[00:05.00]Der Wind weht warm\r\n"
                              "[00:09.00]<00:09.00>\xC3\xBC"
                              "ber <00:09.60>Felder <00:10.40>und <00:10.80>Meer<00:12.00>\r\n"
                              "[00:13.00]Und wir singen zusammen bis der Morgen kommt und weiter\r\n"
                              "[00:18.00]Sommerwind\r\n[00:22.00]\r\n";
        program.EditForm->zeichnetext(lrc);
        program.TextForm->setauswahl(2);
        // Half-way through the time of "Felder".
        const std::string line = program.EditForm->ListBox.items()[2];
        program.TextForm->setWipe(qb::singalo::wipeFront(qb::singalo::shownLine(line), 9000, 13000, 10000));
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

    if (state == "hochkant") {
        // The upright scene: sky, sun, a tree on a meadow, "OBEN" at the top.
        QImage upright(1200, 1600, QImage::Format_RGB32);
        QPainter p(&upright);
        p.fillRect(0, 0, 1200, 1100, QColor(110, 170, 230));
        p.fillRect(0, 1100, 1200, 500, QColor(70, 150, 60));
        p.setBrush(QColor(250, 210, 60));
        p.setPen(Qt::NoPen);
        p.drawEllipse(820, 160, 220, 220);
        p.setBrush(QColor(110, 70, 40));
        p.drawRect(560, 800, 80, 420);
        p.setBrush(QColor(40, 110, 40));
        p.drawEllipse(400, 480, 400, 420);
        p.setPen(Qt::white);
        QFont font("DejaVu Sans", 90, QFont::Bold);
        p.setFont(font);
        p.drawText(QRect(0, 40, 1200, 160), Qt::AlignCenter, "OBEN");
        p.end();
        // Stored as the phone's sensor saw it: turned a quarter counter-clockwise.
        qb::mediatest::JpegOptions phone;
        phone.orientation = 6;
        const auto bytes = qb::mediatest::encodeJpeg(
            1600, 1200,
            [&](int x, int y) {
                const QRgb c = upright.pixel(1199 - y, x);
                return std::array<unsigned char, 3>{static_cast<unsigned char>(qRed(c)),
                                                    static_cast<unsigned char>(qGreen(c)),
                                                    static_cast<unsigned char>(qBlue(c))};
            },
            phone);
        const std::string path = home + "/Karaoke/telefon.jpg";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        program.BildForm->zeichnebild(path);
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
