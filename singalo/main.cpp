// Singalo: the karaoke and party player for a projector.
#include <QApplication>
#include <QCursor>
#include <QWidget>
#include <QGuiApplication>
#include <QScreen>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/desktop/desktop_services.h"
#include "platform/media/mpv_player.h"
#include "platform/qt/form_view.h"
#include "platform/qt/projector_window.h"
#include "platform/qt/qt_convert.h"
#include "platform/qt/qt_screens.h"
#include "platform/qt/video_display.h"
#include "singalo/singalo_program.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");  // libmpv reads numbers in the C locale

    // The desktop session ends: close as after "Ja", settings written first.
    // Taken from the very start, so that a signal that comes while the
    // windows are being made is not lost to another handler.
    qb::singalo::TWplForm* mainWindow = nullptr;
    bool endRequested = false;
    qb::onSessionEnd([&] {
        if (mainWindow) mainWindow->sessionEnd();
        else endRequested = true;
    });

    qb::DesktopServices desktop;
    // Sound only: pictures of videos are Kinolux's. QB_MPV_AO chooses the
    // sound output for headless runs ("null").
    qb::MpvOptions options;
    options.videoOutput = "null";
    if (const char* ao = std::getenv("QB_MPV_AO"); ao && *ao) options.audioOutput = ao;
    qb::MpvPlayer player(options);

    // The camera picture: a player of its own that draws into the camera
    // window, without sound and without a cache, so that the picture is
    // live. A capture device is asked for 1280 × 720 YUYV.
    qb::MpvOptions cameraOptions;
    cameraOptions.audioOutput = "null";
    cameraOptions.openTimeoutMs = 5000;
    if (const char* vo = std::getenv("QB_MPV_VO"); vo && *vo) cameraOptions.videoOutput = vo;
    cameraOptions.extra = {{"cache", "no"}, {"profile", "low-latency"}};
    const std::string cameraSource = qb::singalo::cameraSource();
    if (cameraSource.rfind("av://v4l2:", 0) == 0)
        cameraOptions.extra.emplace_back("demuxer-lavf-o", "video_size=1280x720,input_format=yuyv422");
    qb::MpvPlayer camera(cameraOptions);

    qb::singalo::SingaloProgram program(desktop.services, player, [] { return qb::qtScreens(); });
    program.camera = &camera;
    program.textWidth = [](const qb::Font& f, const std::string& t) { return qb::textWidth(f, t); };
    // Under X11 the mouse can be put back; a Wayland desktop lets no program
    // move it (and Qt would warn at every try), so there mouse fixing does nothing.
    if (!qb::windowPositionsIgnored()) program.moveMouse = [](int x, int y) { QCursor::setPos(x, y); };
    if (!program.start()) return 0;  // another Singalo runs and came to the front
    mainWindow = program.WplForm.get();
    desktop.view.show(*program.WplForm);
    // The title list took the focus as the window was made, before it had
    // a view: now its widget gets it, so that the keys reach the titles.
    if (qb::ViewListener* v = program.WplForm->viewListener())
        v->request(program.WplForm->TitelListBox, qb::ViewRequest::SetFocus);
    // The windows shown later get their own window, hidden until shown.
    desktop.view.viewOf(*program.EditForm);
    desktop.view.viewOf(*program.VZForm);
    desktop.view.viewOf(*program.KameraForm);
    desktop.view.viewOf(*program.WellenForm);
    if (cameraOptions.videoOutput == "libmpv")
        qb::attachVideoDisplay(desktop.view, program.KameraForm->KameraPanel, camera);
    desktop.view.viewOf(*program.TextForm);
    // Mouse fixing needs the moves over the picture window without a button.
    qb::FormView& bild = desktop.view.viewOf(*program.BildForm);
    for (const qb::Control* c : {static_cast<const qb::Control*>(program.BildForm.get()),
                                 static_cast<const qb::Control*>(&program.BildForm->Image)})
        if (QWidget* w = bild.widgetOf(*c)) w->setMouseTracking(true);

    // A projector plugged in or out while Singalo runs.
    const auto screensChanged = [&] { program.WplForm->screensChanged(); };
    QObject::connect(&app, &QGuiApplication::screenAdded, screensChanged);
    QObject::connect(&app, &QGuiApplication::screenRemoved, screensChanged);
    QObject::connect(&app, &QGuiApplication::primaryScreenChanged, screensChanged);

    if (endRequested) desktop.loop.post([&] { program.WplForm->sessionEnd(); });
    return desktop.loop.exec();
}
