// The sound-card box of the main window: the preview's output device is
// chosen here ("PreviewSD", read by Tonello_Preview at its next start), and
// "Soundk." opens the desktop's sound settings, where the default device on
// which Tonello plays is set.
#include <string>

#include "platform/audio/audio_engine.h"
#include "platform/controls/dialogs.h"
#include "platform/core/text.h"
#include "platform/settings/settings_key.h"
#include "platform/system/processes.h"
#include "shared/protocol/program_start.h"
#include "tonello/player/tmplay_form.h"

namespace qb::tonello {

namespace {

// The desktop's sound settings on their output page, the first one found.
const protocol::CommandLine kSoundSettings[] = {
    {"pavucontrol", {"--tab=3"}},
    {"gnome-control-center", {"sound"}},
};

}  // namespace

void TMPlayForm::connectSoundBox() {
    SoundkarteItem.onClick = [this] { SoundkarteItemClick(); };
    SoundButton.onClick = [this] { SoundButtonClick(); };
    SoundOKButton.onClick = [this] { SoundOKButtonClick(); };
}

void TMPlayForm::SoundkarteItemClick() {
    SKListBox.items().clear();
    SKListBox.setItemIndex(-1);
    const int count = svc_.audio->outputDeviceCount();
    for (int device = 1; device <= count; ++device) {
        DeviceInfo info;
        if (!svc_.audio->deviceInfo(device, info)) continue;
        SKListBox.items().add(std::string(text::leftChars(info.name, 31)));
    }
    SoundGroupBox.show();
}

void TMPlayForm::SoundButtonClick() {
    SKListBox.setItemIndex(-1);
    for (const protocol::CommandLine& settings : kSoundSettings) {
        if (!svc_.processes->canStart(settings.program)) continue;
        StartProgram(settings);
        return;
    }
    svc_.dialogs->messageBox(
        "Keine Soundeinstellungen gefunden.\n"
        "Bitte das Paket \u201Epavucontrol\u201C installieren (sudo apt-get install pavucontrol); "
        "dort wird unter \u201EAusgabeger\u00E4te\u201C das Standardger\u00E4t gew\u00E4hlt, auf dem Tonello spielt.",
        caption(), MsgButtons::Ok, MsgIcon::Information);
}

void TMPlayForm::storePreviewSoundCard() {
    const int i = SKListBox.itemIndex();
    if (i < 0 || i >= SKListBox.count()) return;
    SettingsKey key(*svc_.settings, kSettingsKey);
    key.setString("PreviewSD", std::string(text::leftChars(SKListBox.items()[i], 31)));
    if (!key.write()) svc_.dialogs->messageBox("Fehler beim Speichern", caption(), MsgButtons::Ok, MsgIcon::Error);
}

void TMPlayForm::SoundOKButtonClick() {
    storePreviewSoundCard();
    SoundGroupBox.hide();
}

}  // namespace qb::tonello
