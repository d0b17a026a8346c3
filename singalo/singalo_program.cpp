#include "singalo/singalo_program.h"

#include "platform/core/event_loop.h"

namespace qb::singalo {

SingaloProgram::SingaloProgram(Services& s, MediaPlayer& player, TWplForm::ScreenSource screens)
    : services(s), player_(player), screens_(std::move(screens)) {}

SingaloProgram::~SingaloProgram() {
    instance_.release();
    // The other windows go before the main window that owns them.
    VZForm.reset();
    TextForm.reset();
    WellenForm.reset();
    KameraForm.reset();
    AboutBox.reset();
    JNForm.reset();
    EditForm.reset();
    BildForm.reset();
    WplForm.reset();
}

bool SingaloProgram::start() {
    // One Singalo at a time, as one Tonello: a second one wakes the first
    // and ends before it reads settings, opens sound or asks anything. The
    // mark is held before the first question, so that a Singalo started
    // while it is open ends too.
    if (protocol::wakeFirstInstance(*services.messages, protocol::caption::InfoSingalo)) return false;
    instance_.hold(*services.messages, protocol::caption::InfoSingalo, [this] {
        if (WplForm) WplForm->nachvorne();
    });
    WplForm = std::make_unique<TWplForm>(services, player_, screens_);
    if (listFolder) WplForm->listFolder_ = listFolder;
    if (hostLookup) WplForm->udpClient().setHostLookup(hostLookup);
    if (listingWaitMs >= 0) WplForm->ListingWaitMs = listingWaitMs;
    WplForm->FormCreate();
    // Each later window takes the projector and font size of the settings.
    TWplForm& m = *WplForm;
    BildForm = std::make_unique<TBildForm>(*services.loop, m.Bildbreite, m.Bildhoehe);
    BildForm->Blendmodus = m.Settings.blendmodus;
    BildForm->Blendpause = m.Settings.blendpause;
    BildForm->Schrittweite = m.Settings.schrittweite;
    BildForm->monitorCount = [this] { return static_cast<int>(screens_().size()); };
    BildForm->onStop = [&m] { m.vorgang([&m] { m.StopItemClick(); }); };
    BildForm->mouseFixed = [&m] { return m.MouseFixed; };
    BildForm->mainScreenRight = [this] {
        for (const ScreenInfo& s : screens_())
            if (s.primary) return s.area.right;
        return screens_().empty() ? 0 : screens_().front().area.right;
    };
    BildForm->moveMouse = moveMouse;
    EditForm = std::make_unique<TEditForm>(services, player_);
    JNForm = std::make_unique<TJNForm>();
    AboutBox = std::make_unique<TAboutBox>(services);
    KameraForm = std::make_unique<TKameraForm>(m.Bildbreite, m.Bildhoehe);
    KameraForm->camera = camera;
    // A double click on the camera picture acts as the main window's Stop.
    KameraForm->onDblClick = [&m] { m.vorgang([&m] { m.StopItemClick(); }); };
    KameraForm->KameraPanel.onDblClick = [&m] { m.vorgang([&m] { m.StopItemClick(); }); };
    WellenForm = std::make_unique<TWellenForm>(services, m.Bildbreite, m.Bildhoehe, m.Schriftgr);
    WellenForm->setTextWidth(textWidth);
    TextForm = std::make_unique<TTextForm>(m.Bildbreite, m.Bildhoehe, m.Schriftgr);
    VZForm = std::make_unique<TVZForm>(m, *services.dialogs);
    EditForm->connect(TextForm.get());
    TextForm->connect(
        {EditForm.get(), &player_, services.messages, [&m] { return m.OpenDialog.initialDir; }, textWidth});
    const SingaloSettings& s = m.Settings;
    EditForm->setBounds(s.editLeft, s.editTop, s.editWidth > 0 ? s.editWidth : EditForm->width(),
                        s.editHeight > 0 ? s.editHeight : EditForm->height());
    VZForm->setBounds(s.vzLeft, s.vzTop, s.vzWidth > 0 ? s.vzWidth : VZForm->width(),
                      s.vzHeight > 0 ? s.vzHeight : VZForm->height());
    m.setCompanions({BildForm.get(), EditForm.get(), JNForm.get(), AboutBox.get(), KameraForm.get(), WellenForm.get(),
                     TextForm.get(), VZForm.get()});
    m.screensChanged();  // the projector windows to the second screen
    m.afterClose = [this](Form&) { services.loop->quit(0); };
    m.show();
    return true;
}

}  // namespace qb::singalo
