// The help and info windows as the main window calls them: "&Inhalt", the
// "Hilfe" items of the two context menus, F1 with the focused control's help
// context, and "Inf&o..." with the library size and the last title played.
#include <string>

#include "platform/controls/dialogs.h"
#include "platform/core/datetime.h"
#include "shared/forms/help_form.h"
#include "tonello/player/about_box.h"
#include "tonello/player/tmplay_form.h"

namespace qb::tonello {

void TMPlayForm::connectHelp() {
    HelpInhaltItem.onClick = [this] { HelpInhaltItemClick(); };
    HelpPuItem.onClick = [this] { HelpPuItemClick(); };
    HelpPlayPuItem.onClick = [this] { HelpPlayPuItemClick(); };
    HelpAboutItem.onClick = [this] { HelpAboutItemClick(); };
    onHelp = [this](Control* focused) { FormHelp(focused); };
}

void TMPlayForm::showHelp(int context) {
    if (helpForm_) helpForm_->showContext(context);
}

void TMPlayForm::FormHelp(Control* focused) { showHelp(focused ? focused->effectiveHelpContext() : 1); }

void TMPlayForm::HelpAboutItemClick() {
    if (!aboutBox_) return;
    aboutBox_->AnzahlLabel.setCaption("Gesamt " + std::to_string(Anzahl) + " Titel");
    aboutBox_->StartLabel.setCaption(formatDateTime(StartTime));
    aboutBox_->LiedLabel.setCaption(Lied);
    svc_.dialogs->showModal(*aboutBox_);
}

}  // namespace qb::tonello
