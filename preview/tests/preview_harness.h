#pragma once
// Tonello_Preview driven headless: virtual time, scripted dialogs, in-process
// messages, a private home with its settings file, an audio engine on a
// virtual output with two devices, and a stand-in "Orvelia" window that
// records what the preview posts to Tonello.

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_engine.h"
#include "platform/audio/virtual_output.h"
#include "platform/controls/scripted_dialogs.h"
#include "platform/core/virtual_loop.h"
#include "platform/messages/local_message_bus.h"
#include "platform/services.h"
#include "platform/settings/reg_file_store.h"
#include "platform/system/fixed_known_folders.h"
#include "preview/preview_program.h"
#include "tonello/library/title_record.h"

namespace qb::preview::testing {

inline constexpr const char* kMainCard = "Hauptausgabe";
inline constexpr const char* kSecondCard = "Zweite Karte";

struct PreviewRig {
    // refuseAll: no output opens.
    explicit PreviewRig(bool refuseAll = false);
    ~PreviewRig();

    std::string home;
    std::string dataFolder;  // home + "/.local/share/Quillbrook/Orvelia"
    VirtualLoop loop;
    LocalMessageBus messages{loop};
    RegFileStore settings;
    FixedKnownFolders folders;
    ScriptedDialogs dialogs;
    VirtualOutput* output = nullptr;  // owned by the engine
    std::unique_ptr<AudioEngine> audio;
    Services services;
    std::unique_ptr<PreviewProgram> program;

    // What "Orvelia" received: (code, lParam).
    std::vector<std::pair<std::uint32_t, std::int32_t>> toTonello;

    // Stores "PreviewSD" (and anything else) before start().
    void storeString(const std::string& name, const std::string& value);
    void storeInteger(const std::string& name, int value);
    void start();
    TPreviewForm& form() { return *program->PreviewForm; }

    // A WAV title of the given length (mono, a quiet sine) in the music folder.
    std::string makeTitle(const std::string& name, double seconds);
    // A list file "Dateiliste<name>.dat" of records in the data folder.
    std::string makeList(const std::string& name, const std::vector<TitleRecord>& records);

    // Messages from Tonello.
    void post(std::uint32_t wParam, std::int32_t lParam = 0);
    void copyData(const std::string& text);
    // Error and information boxes shown so far.
    std::vector<std::string> messagesShown() const;
    std::string settingsText() const;
};

TitleRecord recordFor(const std::string& path, std::int32_t intro = 0, std::int32_t outro = 0);

}  // namespace qb::preview::testing
