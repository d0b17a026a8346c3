/*
 * Owns the editor's five windows and builds them at start in a fixed order. The main window comes
 * first, then the info and help windows, then the track list and wave windows, which are placed
 * from the shared settings key. Once all five exist they are linked to each other. Closing the
 * main window quits the event loop.
 */
#include "tagsmith/tagsmith_program.h"

#include <filesystem>

#include "platform/core/event_loop.h"
#include "platform/settings/settings_key.h"
#include "tagsmith/tagsmith_settings.h"

namespace qb::tagsmith {

TagsmithProgram::TagsmithProgram(Services& s) : services(s) {}

TagsmithProgram::~TagsmithProgram() {
    // Windows are destroyed in reverse order of creation, with the main window last.
    WaveForm.reset();
    TextForm.reset();
    HelpForm.reset();
    AboutBox.reset();
    Mp3Form.reset();
}

std::vector<Form*> TagsmithProgram::allForms() const {
    std::vector<Form*> forms;
    for (Form* f :
         std::initializer_list<Form*>{WaveForm.get(), TextForm.get(), HelpForm.get(), AboutBox.get(), Mp3Form.get()})
        if (f) forms.push_back(f);
    return forms;
}

void TagsmithProgram::start(const std::vector<std::string>& args) {
    Mp3Form = std::make_unique<TMp3Form>(services);
    Mp3Form->FormCreate();
    AboutBox = std::make_unique<TAboutBox>();
    HelpForm = std::make_unique<THelpForm>();
    const SettingsKey key(*services.settings, kSettingsKey);
    TextForm = std::make_unique<TTextForm>(services);
    TextForm->FormCreate(key);
    WaveForm = std::make_unique<TWaveForm>(services);
    WaveForm->FormCreate(key);
    // The links are made only after all five windows exist.
    Mp3Form->setWindows(AboutBox.get(), HelpForm.get(), TextForm.get(), WaveForm.get());
    WaveForm->setWindows(Mp3Form.get(), TextForm.get());
    TextForm->setWindows(Mp3Form.get());
    Mp3Form->afterClose = [this](Form&) { services.loop->quit(0); };
    Mp3Form->show();
    std::error_code ec;
    // Passing an error_code keeps is_regular_file from throwing; a missing path loads nothing.
    if (args.size() == 1 && std::filesystem::is_regular_file(args[0], ec)) Mp3Form->ladedatei(args[0]);
    Mp3Form->setzemenu(true);
}

}  // namespace qb::tagsmith
