// Screenshots of Tagsmith: makes a tagged MP3 (lame-encoded tone, an ID3v2.3
// tag with a JPEG cover, written byte for byte) in the current home, starts
// the program with it and saves the main window, the help window and the info
// window as PNG files <prefix>-main.png, <prefix>-help.png, <prefix>-info.png;
// then loads a generated WAV title (a little tune, quiet, with silence at
// both ends) and saves the wave window before and after "Norm":
// <prefix>-wave.png and <prefix>-wave-norm.png; then loads a track list into
// the "Text" window (<prefix>-text.png) and saves the normalised title, taking
// the main window while lame encodes it (<prefix>-encoding.png).
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/audio/testing/lame.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/media/testing/jpeg_writer.h"
#include "platform/qt/form_view.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_view.h"
#include "platform/settings/reg_file_store.h"
#include "platform/system/system_processes.h"
#include "platform/system/xdg_known_folders.h"
#include "tagsmith/tagsmith_program.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes coverJpeg(int w, int h) {
    return qb::mediatest::encodeJpeg(
        w, h,
        [&](int x, int y) {
            const double d = std::hypot(x - w / 2.0, y - h / 2.0);
            const bool ring = static_cast<int>(d) % 24 < 12;
            return std::array<unsigned char, 3>{static_cast<unsigned char>(ring ? 230 : 30),
                                                static_cast<unsigned char>(ring ? 120 : 40 + y / 2),
                                                static_cast<unsigned char>(ring ? 20 : 120)};
        },
        75);
}

void put32(Bytes& b, std::size_t n) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(n >> s));
}

void frame(Bytes& tag, const char* id, const Bytes& content) {
    tag.insert(tag.end(), id, id + 4);
    put32(tag, content.size());
    tag.insert(tag.end(), {0, 0});
    tag.insert(tag.end(), content.begin(), content.end());
}

Bytes text(const std::string& s) {
    Bytes b{3};  // UTF-8
    b.insert(b.end(), s.begin(), s.end());
    return b;
}

std::string makeDemoFile(const std::string& dir) {
    if (std::error_code ec; !std::filesystem::create_directories(dir, ec) && ec) return {};
    const std::string wav = dir + "/ton.wav", raw = dir + "/ton.mp3";
    qb::audiotest::writeWav(wav, qb::audiotest::sine(440, 0.3, 2.0));
    if (!qb::audiotest::runLame({"--cbr", "-b", "128"}, wav, raw)) return {};
    const auto sound = qb::audiotest::readBytes(raw);
    Bytes frames;
    frame(frames, "TPE1", text("Die Bände"));
    frame(frames, "TIT2", text("Schöne Grüße"));
    frame(frames, "TALB", text("Sommerfest"));
    frame(frames, "TYER", text("2021"));
    frame(frames, "TRCK", text("7/12"));
    frame(frames, "TCON", text("Schlager"));
    Bytes pic{0};
    const std::string mime = "image/jpeg";
    pic.insert(pic.end(), mime.begin(), mime.end());
    pic.insert(pic.end(), {0, 3, 0});
    const Bytes jpeg = coverJpeg(200, 200);
    pic.insert(pic.end(), jpeg.begin(), jpeg.end());
    frame(frames, "APIC", pic);
    const std::size_t n = frames.size() + 64;
    Bytes file{'I',
               'D',
               '3',
               3,
               0,
               0,
               static_cast<unsigned char>((n >> 21) & 0x7F),
               static_cast<unsigned char>((n >> 14) & 0x7F),
               static_cast<unsigned char>((n >> 7) & 0x7F),
               static_cast<unsigned char>(n & 0x7F)};
    file.insert(file.end(), frames.begin(), frames.end());
    file.resize(file.size() + 64, 0);
    file.insert(file.end(), sound.begin(), sound.end());
    const std::string path = dir + "/07 Die Baende - Schoene Gruesse.mp3";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return path;
}

// Three minutes of a little tune at 44,100 Hz: four seconds of hiss, then
// quarter notes over a bass line that swell and fade in phrases, then six
// seconds of hiss. The left channel peaks near 40 %, the right one near 25 %.
std::string makeDemoWav(const std::string& dir) {
    constexpr int rate = 44100;
    const std::int64_t lead = 4 * rate, body = 170LL * rate, tail = 6 * rate;
    qb::audiotest::Signal sig;
    sig.rate = rate;
    sig.channels = 2;
    sig.samples.resize(static_cast<std::size_t>((lead + body + tail) * 2));
    const double melody[] = {440.0, 523.25, 659.25, 587.33, 523.25, 493.88, 440.0, 392.0};
    const double bass[] = {110.0, 87.31, 130.81, 98.0};
    for (std::int64_t i = 0; i < lead + body + tail; ++i) {
        float l, r;
        if (i < lead || i >= lead + body) {
            l = r = static_cast<float>((i % 5) - 2) / 32768.0f;
        } else {
            const double t = static_cast<double>(i - lead) / rate;
            const int note = static_cast<int>(t * 4);
            const double inNote = t * 4 - note;
            const double env = std::exp(-3.0 * inNote);
            const double phrase = 0.55 + 0.45 * std::sin(2 * M_PI * t / 24.0 - M_PI / 2);  // swelling every 24 s
            const double fade = std::min({1.0, t / 3.0, (170.0 - t) / 8.0});
            const double m = std::sin(2 * M_PI * melody[note % 8] * t) * env;
            const double b = std::sin(2 * M_PI * bass[(note / 8) % 4] * t);
            const double mix = (0.6 * m + 0.4 * b) * phrase * fade;
            l = static_cast<float>(0.40 * mix);
            r = static_cast<float>(0.25 * (0.3 * m + 0.7 * b) * phrase * fade);
        }
        sig.samples[static_cast<std::size_t>(2 * i)] = l;
        sig.samples[static_cast<std::size_t>(2 * i + 1)] = r;
    }
    const std::string path = dir + "/08 Die Baende - Leise Weise.wav";
    return qb::audiotest::writeWav(path, sig) ? path : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::string prefix = argc > 1 ? argv[1] : "tagsmith";
    const std::string file = makeDemoFile(std::string(getenv("HOME")) + "/Musik-Demo");
    if (file.empty()) {
        std::fprintf(stderr, "lame is missing\n");
        return 1;
    }
    const std::string wav = makeDemoWav(std::string(getenv("HOME")) + "/Musik-Demo");

    qb::QtEventLoop loop;
    qb::RegFileStore settings;
    qb::QtView view;
    qb::QtDialogs dialogs(view);
    qb::SystemProcesses processes;
    qb::XdgKnownFolders folders;
    qb::Services services;
    services.loop = &loop;
    services.settings = &settings;
    services.dialogs = &dialogs;
    services.processes = &processes;
    services.folders = &folders;
    qb::tagsmith::TagsmithProgram program(services);
    program.start({file});
    program.Mp3Form->TitelnrUCheckBox.click();
    view.viewOf(*program.HelpForm);
    view.viewOf(*program.AboutBox);
    view.viewOf(*program.WaveForm);
    view.viewOf(*program.TextForm);
    view.show(*program.Mp3Form);
    int failures = wav.empty() ? 1 : 0;

    auto grab = [&](qb::Form& f, const std::string& name) {
        view.sync();
        if (!view.viewOf(f).window()->grab().save(QString::fromStdString(prefix + "-" + name + ".png"), "PNG"))
            ++failures;
    };
    QTimer::singleShot(1200, [&] {
        grab(*program.Mp3Form, "main");
        program.Mp3Form->HelpItemClick();
        program.HelpForm->WeiterBitBtnClick();
    });
    QTimer::singleShot(2000, [&] {
        grab(*program.HelpForm, "help");
        program.HelpForm->hide();
        program.AboutBox->show();
    });
    // Each state gets a second before its picture is taken, so that the view
    // has caught up with it.
    QTimer::singleShot(2800, [&] {
        grab(*program.AboutBox, "info");
        program.AboutBox->hide();
        if (!wav.empty()) program.Mp3Form->ladedatei(wav);
    });
    QTimer::singleShot(4500, [&] { grab(*program.WaveForm, "wave"); });
    QTimer::singleShot(5000, [&] { program.WaveForm->NormalBitBtn.click(); });
    QTimer::singleShot(6500, [&] {
        grab(*program.WaveForm, "wave-norm");
        const std::string list = std::string(getenv("HOME")) + "/Musik-Demo/Sommerfest.txt";
        std::ofstream(list, std::ios::binary) << "<Sommerfest>\r\n\r\n07 Die Bände - Schöne Grüße\r\n"
                                                 "08 Die Bände - Leise Weise\r\n09 Chor am See - Abendlied\r\n"
                                                 "10 Chor am See - Gute Nacht\r\n";
        program.TextForm->ladetext(list);
        program.TextForm->AutoCheckBox.setChecked(true);
        program.TextForm->AutoCheckBox.setChecked(false);
    });
    QTimer::singleShot(7500, [&] { grab(*program.TextForm, "text"); });
    QTimer::singleShot(8000, [&] {
        program.TextForm->hide();
        program.WaveForm->hide();
        // The window works while lame runs: this picture is taken during the save.
        QTimer::singleShot(1500, [&] { grab(*program.Mp3Form, "encoding"); });
        program.Mp3Form->FileSaveItemClick();
        if (program.Mp3Form->lameOutput.empty()) ++failures;
        loop.quit(failures);
    });
    const int rc = loop.exec();
    for (qb::Form* f : program.allForms()) view.release(*f);
    return rc;
}
