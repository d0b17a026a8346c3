#pragma once
// Tagsmith driven headless: virtual time, scripted dialogs, the settings file
// of the private home, fixed known folders, and sound files made by the test.

#include <string>
#include <vector>

#include "platform/controls/scripted_dialogs.h"
#include "platform/core/virtual_loop.h"
#include "platform/services.h"
#include "platform/settings/reg_file_store.h"
#include "platform/system/fixed_known_folders.h"
#include "platform/system/recording_processes.h"
#include "platform/system/system_processes.h"
#include "tagsmith/tagsmith_program.h"
#include "tagsmith/tests/tag_bytes.h"

namespace qb::tagsmith::testing {

struct Tagsmith {
    explicit Tagsmith(std::vector<std::string> args = {});
    ~Tagsmith();

    std::string home;
    std::string music;  // the user's music folder
    VirtualLoop loop;
    RegFileStore settings;
    FixedKnownFolders folders;
    ScriptedDialogs dialogs;
    RecordingProcesses processes;
    // Real processes: the program's own folder is bin (empty unless a test
    // puts a stand-in there), then PATH, where the real lame lives.
    std::string bin;
    SystemProcesses system;
    Services services;
    TagsmithProgram program;

    TMp3Form& form() { return *program.Mp3Form; }
    TTextForm& text() { return *program.TextForm; }
    // From now on programs really run (lame for saving and decoding).
    void runPrograms() { services.processes = &system; }
    // A shell script named name in the program's own folder, found before PATH.
    void standIn(const std::string& name, const std::string& script);
};

// The sound of a lame-encoded second of a tone at a constant bitrate (cached).
const Bytes& lameSound(int kbit);
// Writes bytes to a file; the path.
std::string writeFile(const std::string& path, const Bytes& bytes);
// The whole content of a file (empty when it cannot be read).
Bytes fileBytes(const std::string& path);
// The texts of the message boxes shown so far, each ended by a line break.
std::string messages(const Tagsmith& t);
// A WAV title of quiet sine between half-second silences: normalising raises
// and trims it; the path.
std::string quietWav(const std::string& path, double seconds = 2.0, int rate = 44100);
// A small JPEG picture of w x h pixels, one colour.
Bytes jpegPicture(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace qb::tagsmith::testing
