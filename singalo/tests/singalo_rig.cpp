/*
 * Builds the headless Singalo rig. The constructor wires the virtual loop, the local bus, the
 * settings store, the scripted dialogs and the recording starter into `services`, and points the
 * time code at the rig's own UDP receiver. Tests store settings and make media files first, then
 * call start(), which builds the SingaloProgram; form() is valid only after that. KinoluxStarter
 * records every start, and for "Kinolux" it creates a Listener window on the bus that acts as the
 * running program. report() and start() drain the loop before they return, so a test sees the
 * effects at once.
 */
#include "singalo/tests/singalo_rig.h"

#include <QHostAddress>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/core/text.h"
#include "platform/testing/temp_home.h"
#include "shared/protocol/captions.h"

namespace qb::singalo::testing {

namespace fs = std::filesystem;

// The true flag marks the only screen as the primary.
ScreenList oneScreen() { return {ScreenInfo{Rect{0, 0, 1920, 1080}, true}}; }

ScreenList twoScreens() {
    // The second rectangle runs from x 1920 to 2944, so it is 1024 wide and begins where the
    // primary ends.
    return {ScreenInfo{Rect{0, 0, 1920, 1080}, true}, ScreenInfo{Rect{1920, 0, 2944, 768}, false}};
}

void KinoluxStarter::start(const std::string& program, const std::vector<std::string>& args) {
    recording.start(program, args);
    // Each Kinolux start replaces the previous Listener, so a StandInProcess from an earlier start
    // stops counting as running.
    if (program == "Kinolux") kinolux = std::make_unique<Listener>(bus, protocol::caption::Kinolux);
}

namespace {
class StandInProcess final : public OwnedProcess {
public:
    StandInProcess(KinoluxStarter& starter, const Listener* window) : starter_(starter), window_(window) {}
    // No real child exists, so the test's own pid is reported.
    long pid() const override { return static_cast<long>(::getpid()); }
    // True only while the starter still holds this exact Listener. A later start or kinoluxEnds()
    // makes it false, and a non-Kinolux process (null window) is never running.
    bool running() override { return window_ && starter_.kinolux.get() == window_; }
    void kill() override {
        if (running()) starter_.kinolux.reset();
    }

private:
    KinoluxStarter& starter_;
    const Listener* window_;
};
}  // namespace

std::unique_ptr<OwnedProcess> KinoluxStarter::startOwned(const std::string& program,
                                                         const std::vector<std::string>& args) {
    start(program, args);
    // The pointer is taken right after start(), which binds the process to the Listener of this
    // particular start.
    return std::make_unique<StandInProcess>(*this, program == "Kinolux" ? kinolux.get() : nullptr);
}

// Port 0 lets the system choose a free port, which port() reads back for the UDPZiel setting.
UdpReceiver::UdpReceiver() { socket.bind(QHostAddress::LocalHost, 0); }

std::vector<std::string> UdpReceiver::take() {
    while (socket.hasPendingDatagrams()) {
        // The buffer is sized to the next datagram, so each datagram is read whole and kept as its
        // own string.
        QByteArray data(static_cast<qsizetype>(socket.pendingDatagramSize()), '\0');
        socket.readDatagram(data.data(), data.size());
        got.emplace_back(data.constData(), static_cast<std::size_t>(data.size()));
    }
    // `got` is never cleared, so each call returns everything received since construction.
    return got;
}

SingaloRig::SingaloRig(ScreenList s) : media(qb::testing::makeTempDir("media")), screens(std::move(s)) {
    services.loop = &loop;
    services.messages = &bus;
    services.settings = &settings;
    services.dialogs = &dialogs;
    services.processes = &starter;
    // The time code goes to the rig's receiver only.
    storeString("UDPZiel", "127.0.0.1:" + std::to_string(udp.port()));
}

// The program goes before its settings file is removed, and the error_code form keeps a missing
// file from throwing.
SingaloRig::~SingaloRig() {
    program.reset();
    std::error_code ec;
    fs::remove(settings.folder() + "/Singalo.reg", ec);
}

void SingaloRig::storeString(const std::string& name, const std::string& value) {
    // Each call writes the file at once, so the value is on disk before start() builds the
    // program.
    SettingsKey key(settings, kSettingsKey);
    key.setString(name, value);
    key.write();
}

void SingaloRig::storeInteger(const std::string& name, int value) {
    SettingsKey key(settings, kSettingsKey);
    key.setInteger(name, value);
    key.write();
}

std::string SingaloRig::settingsText() const {
    std::string t;
    text::readFile(settings.folder() + "/Singalo.reg", t);
    return t;
}

std::string SingaloRig::file(const std::string& relative, std::int64_t lengthMs) {
    const fs::path p = fs::path(media) / relative;
    fs::create_directories(p.parent_path());
    // The file content is irrelevant to the player; for audio and video the length comes from
    // addFile below.
    std::ofstream(p) << "media";
    const MediaClass c = mediaClassOf(p.filename().string());
    if (c == MediaClass::Audio || c == MediaClass::Video) player.addFile(p.string(), lengthMs, c == MediaClass::Video);
    return p.string();
}

void SingaloRig::useFolder(int slot, const std::string& relative) {
    // With media "/tmp/m", useFolder(1, "A") stores "/tmp/m/A/" under "Ordner1", and an empty
    // relative stores "/tmp/m/".
    std::string folder = relative.empty() ? media : media + "/" + relative;
    if (folder.back() != '/') folder += '/';
    storeString("Ordner" + std::to_string(slot), folder);
}

void SingaloRig::start() {
    // The lambda reads `screens` at each call, so a test can change the desktop after start.
    program = std::make_unique<SingaloProgram>(services, player, [this] { return screens; });
    // The folders are read on their own thread: a test waits until a local
    // folder is read, however busy the machine is.
    program->listingWaitMs = listingWaitMs;
    program->listFolder = listFolder;
    program->start();
    // Startup messages and timers run before start() returns.
    loop.runUntilIdle();
}

bool SingaloRig::select(const std::string& title) {
    // The first title that matches is selected by its index in Titles.
    for (int i = 0; i < static_cast<int>(form().Titles.size()); ++i)
        if (form().Titles[static_cast<std::size_t>(i)].title == title) {
            form().TitelListBox.selectItem(i);
            return true;
        }
    return false;
}

std::vector<std::string> SingaloRig::titles() {
    std::vector<std::string> t;
    for (const TitleEntry& e : form().Titles) t.push_back(e.title);
    return t;
}

void SingaloRig::report(std::uint32_t code, std::int32_t lParam) {
    // The message goes to the form's own handle, and the loop is drained so the handler has run by
    // return.
    bus.postMessage(form().Handle, code, lParam);
    loop.runUntilIdle();
}

std::vector<std::string> SingaloRig::kinoluxArgs() const {
    // Searching from the newest start backwards gives the most recent Kinolux arguments.
    for (auto it = starter.recording.starts.rbegin(); it != starter.recording.starts.rend(); ++it)
        if (it->program == "Kinolux") return it->args;
    return {};
}

}  // namespace qb::singalo::testing
