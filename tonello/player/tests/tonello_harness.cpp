/*
 * Sets up a headless Tonello for tests. A Machine is a fresh temporary home holding the settings
 * store and the known folders, and several programs may share one. A Tonello points the Services
 * of its program at that machine and at its own fakes: scripted dialogs, recorded processes, fixed
 * devices, and an audio engine on a virtual output. Tests then call program.start() themselves.
 * closeAnswering, pageOf and appendToPlaylist each drive one form-level step that tests repeat.
 */
#include "tonello/player/tests/tonello_harness.h"

#include <filesystem>

#include "platform/testing/temp_home.h"
#include "tonello/library/list_file.h"
#include "tonello/library/title_item.h"

namespace qb::tonello::testing {

namespace fs = std::filesystem;

// Every known folder and the current directory are placed inside the temporary home, so the
// program's folders, settings and logs stay out of the real user's directories.
Machine::Machine() : home(qb::testing::makeTempDir("home")), settings(home + "/.config/Quillbrook") {
    folders.setLocalAppData(home + "/.local/share");
    folders.setDocuments(home + "/Documents");
    folders.setMusic(home + "/Music");
    folders.setDownloads(home + "/Downloads");
    folders.setCurrentDirectory(home);
}

std::string Machine::settingsFile() const { return home + "/.config/Quillbrook/Orvelia.reg"; }

// Members are built in header order: outputView keeps a raw pointer to the virtual output before
// that output is moved into the AudioEngine. The program is built with services by reference, and
// those fields are filled only in the body below.
Tonello::Tonello(Machine& m, int waveOutputs, int midiInputs, std::unique_ptr<Processes> processes,
                 std::vector<std::string> deviceNames)
    : machine(m),
      ownProcesses(std::move(processes)),
      devices(midiInputs, waveOutputs),
      output(std::make_unique<VirtualOutput>(m.loop, std::move(deviceNames))),
      outputView(output.get()),
      audio(std::make_unique<AudioEngine>(std::move(output))),
      program(services) {
    services.loop = &m.loop;
    services.settings = &m.settings;
    services.messages = &m.messages;
    services.dialogs = &dialogs;
    // A Processes passed in takes precedence; otherwise starts are recorded, which is what the
    // sound-card test inspects via recorded.starts.
    services.processes = ownProcesses ? ownProcesses.get() : &recorded;
    services.folders = &m.folders;
    services.drives = &m.drives;
    services.devices = &devices;
    services.audio = audio.get();
    services.clipboard = &m.clipboard;
}

Tonello::~Tonello() = default;

// The answer is registered before close(), so the modal close question is already scripted when it
// appears. It is treated as the yes/no form: mrYes clicks Ja, and any other value clicks Nein.
bool Tonello::closeAnswering(int answer) {
    dialogs.answerModal([answer](Form& f) {
        auto& jn = static_cast<TJNForm&>(f);
        (answer == mrYes ? jn.JaBitBtn : jn.NeinBitBtn).click();
    });
    return form().close();
}

// The index in PageTable is the page number, matched against the list file's name by exact string;
// with no match the result is -1.
int pageOf(const TMPlayForm& form, const std::string& listFile) {
    for (std::size_t i = 0; i < form.PageTable.size(); ++i)
        if (form.PageTable[i] == listFile) return static_cast<int>(i);
    return -1;
}

bool appendToPlaylist(TMPlayForm& form, const std::string& list, int page, const std::string& path,
                      const std::string& name, int intro, int outro) {
    TitleRecord r;
    r.Interpret = "Band";
    r.Titel = name;
    r.Intro = intro;
    r.Outro = outro;
    r.Pfad = path;
    // The record count is read before appending, so it is the new record's index (2 existing
    // records → index 2). An unreadable count or a failed append returns false before the playlist
    // is touched.
    const auto k = listFileRecordCount(list);
    if (!k || !appendTitleRecord(list, r)) return false;
    const std::string item =
        buildTitleItem("", titleDisplayText("Band", name, "Pop"), static_cast<std::uint32_t>(*k), page, "");
    form.PlayListBox.items().add(std::string(titleItemWithoutPath(item)));
    form.PrepareNext();
    return true;
}

}  // namespace qb::tonello::testing
