/*
 * Builds a preview program on test services inside a temporary home. Virtual audio with two cards,
 * settings, messages, dialogs and folders all point at members of the rig, and messages for the
 * caption::Orvelia window are recorded in toTonello. Tests store settings and make titles and
 * lists first, then call start(). They drive the program with post and copyData, then read back
 * dialogs, settings and toTonello.
 */
#include "preview/tests/preview_harness.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/audio/testing/wav_writer.h"
#include "platform/settings/settings_key.h"
#include "platform/testing/temp_home.h"
#include "shared/protocol/captions.h"
#include "tonello/library/list_file.h"

namespace qb::preview::testing {

namespace fs = std::filesystem;

PreviewRig::PreviewRig(bool refuseAll)
    : home(qb::testing::makeTempDir("home")),
      dataFolder(home + "/.local/share/Quillbrook/Orvelia"),
      settings(home + "/.config/Quillbrook") {
    // The music folder is made so that it exists and counts as present.
    fs::create_directories(dataFolder);
    fs::create_directories(home + "/Music");
    folders.setLocalAppData(home + "/.local/share");
    folders.setDocuments(home + "/Documents");
    folders.setMusic(home + "/Music");
    folders.setCurrentDirectory(home);
    auto out = std::make_unique<VirtualOutput>(loop, std::vector<std::string>{kMainCard, kSecondCard}, 1);
    output = out.get();
    if (refuseAll) {
        // With refuseAll the output refuses each of -1, 1 and 2.
        output->refuse(-1);
        output->refuse(1);
        output->refuse(2);
    }
    audio = std::make_unique<AudioEngine>(std::move(out));
    services.loop = &loop;
    services.settings = &settings;
    services.messages = &messages;
    services.dialogs = &dialogs;
    services.folders = &folders;
    services.audio = audio.get();
    messages.registerWindow(protocol::caption::Orvelia, [this](const WindowMessage& m) {
        // Each message is kept in arrival order as a wParam/lParam pair; the handler always
        // answers 0.
        toTonello.emplace_back(m.wParam, m.lParam);
        return 0;
    });
}

PreviewRig::~PreviewRig() {
    // The program goes before the home folder and before the services it holds references to.
    program.reset();
    std::error_code ec;
    fs::remove_all(home, ec);
}

void PreviewRig::storeString(const std::string& name, const std::string& value) {
    SettingsKey key(settings, kSettingsKey);
    key.setString(name, value);
    // Written at once, so a program started afterwards reads the value.
    key.write();
}

void PreviewRig::storeInteger(const std::string& name, int value) {
    SettingsKey key(settings, kSettingsKey);
    key.setInteger(name, value);
    key.write();
}

void PreviewRig::start() {
    program = std::make_unique<PreviewProgram>(services);
    program->start();
}

std::string PreviewRig::makeTitle(const std::string& name, double seconds) {
    const std::string path = home + "/Music/" + name;
    // The title goes into the home's Music folder, the folder set as music above.
    audiotest::writeWav(path, audiotest::sine(440.0, 0.25, seconds, 44100, 1));
    return path;
}

std::string PreviewRig::makeList(const std::string& name, const std::vector<TitleRecord>& records) {
    const std::string path = dataFolder + "/Dateiliste" + name + ".dat";
    // The list file is first created empty, then the records are appended in the given order.
    createEmptyListFile(path);
    for (const TitleRecord& r : records) appendTitleRecord(path, r);
    return path;
}

void PreviewRig::post(std::uint32_t wParam, std::int32_t lParam) {
    messages.postMessage(messages.findWindow(protocol::caption::Preview), wParam, lParam);
    // Running the loop until idle lets the preview handle the message before post returns.
    loop.runUntilIdle();
}

void PreviewRig::copyData(const std::string& text) {
    messages.sendCopyData(messages.findWindow(protocol::caption::Preview), 1, text);
}

std::vector<std::string> PreviewRig::messagesShown() const {
    std::vector<std::string> out;
    for (const DialogCall& c : dialogs.calls())
        if (c.kind == DialogKind::Message) out.push_back(c.text);
    return out;
}

std::string PreviewRig::settingsText() const {
    // An absent file gives an empty string.
    std::ifstream in(home + "/.config/Quillbrook/Orvelia.reg");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TitleRecord recordFor(const std::string& path, std::int32_t intro, std::int32_t outro) {
    TitleRecord r;
    // The artist is the file name without folder and extension, so "/h/Music/a.wav" gives "a".
    r.Interpret = fs::path(path).stem().string();
    r.Titel = "Titel";
    r.Intro = intro;
    r.Outro = outro;
    r.Pfad = path;
    return r;
}

}  // namespace qb::preview::testing
