// Singalo's main window: creation with its settings, activation, the close
// question, the layout on resize, the option boxes and the fonts.
#include "singalo/twpl_form.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/controls/dialogs.h"
#include "platform/core/event_loop.h"
#include "shared/forms/jn_form.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/commands.h"
#include "shared/protocol/program_start.h"
#include "shared/protocol/senders.h"
#include "singalo/about_box.h"
#include "singalo/second_screen_forms.h"
#include "singalo/tbild_form.h"
#include "singalo/tedit_form.h"
#include "singalo/ttext_form.h"
#include "singalo/tkamera_form.h"
#include "singalo/twellen_form.h"

namespace qb::singalo {

namespace fs = std::filesystem;
namespace padlink = protocol::padlink_cmd;

const std::array<BeamerChoice, 9> kBeamerChoices = {{{"4:3 800x600", 800, 600},
                                                     {"4:3 1024x768", 1024, 768},
                                                     {"16:9 1024x576", 1024, 576},
                                                     {"16:9 1280x720", 1280, 720},
                                                     {"16:9 1280x768", 1280, 768},
                                                     {"16:9 1280x800", 1280, 800},
                                                     // The entry reads 1366; the width set is 1368.
                                                     {"16:9 1366x768", 1368, 768},
                                                     {"16:9 1440x900", 1440, 900},
                                                     {"16:9 1920x1080", 1920, 1080}}};

// Picks the "Beamer" entry whose size is closest to the stored one: first by height band, and for
// heights 760..799 also by width. For example, 1280x720 falls in the 720..759 band and gives 3
// (16:9 1280x720); 1280x768 gives 4; 1024x768 gives 1; 1368x768 gives 6. A width of 1100..1199 at
// those heights, a width above 9999, or a height above 9999 gives -1, so the box keeps its
// previous choice.
int beamerPreselection(int w, int h) {
    if (h < 600) return 2;
    if (h < 720) return 0;
    if (h < 760) return 3;
    if (h < 800) {
        if (w < 1100) return 1;
        if (w >= 1200 && w < 1300) return 4;
        if (w >= 1300 && w <= 9999) return 6;
        return -1;
    }
    if (h < 900) return 5;
    if (h < 1000) return 7;
    if (h <= 9999) return 8;
    return -1;
}

// The volume is clamped to 0..127 before the integer multiply, so 200 counts as 127. For example,
// 127 gives 65024/65535 ≈ 0.992 and 64 gives 32768/65535 ≈ 0.5.
double volumeGain(int v) { return std::clamp(v, 0, 127) * 512 / 65535.0; }

// Only builds the window: the controls are designed before wire() attaches handlers to them, and
// the window stays hidden. Settings, the message registration and the folder lists come later, in
// FormCreate.
TWplForm::TWplForm(Services& services, MediaPlayer& player, ScreenSource screenSource)
    : Form("WplForm", protocol::caption::Singalo),
      CheckTimer(*services.loop, "CheckTimer", 50, false),
      BilderTimer(*services.loop, "BilderTimer", 5000, false),
      svc_(services),
      player_(player),
      screens_(std::move(screenSource)),
      udp_(*services.loop),
      folderCall_(*services.loop),
      kinolux_(*services.processes, *services.messages, *services.loop),
      demoOffer_(services, kSettingsKey, protocol::caption::Singalo) {
    setVisible(false);
    designControls();
    designBilderBox();
    designMenus();
    wire();
}

// Handle is nonzero only while registered; an agreed close unregisters it and sets it to 0, so the
// window is not unregistered twice.
TWplForm::~TWplForm() {
    if (Handle) svc_.messages->unregisterWindow(Handle);
}

// Start, stop, resume and anything else that may open a box goes through vorgang, so a click that
// arrives while a box is open waits until the running action ends instead of running inside it.
void TWplForm::wire() {
    FileOpenItem.onClick = [this] { FileOpenItemClick(); };
    FileDelItem.onClick = [this] { FileDelItemClick(); };
    FileExitItem.onClick = [this] { FileExitItemClick(); };
    OrdnerZurueckItem.onClick = [this] { OrdnerZurueckItemClick(); };
    OrdnerVorItem.onClick = [this] { OrdnerVorItemClick(); };
    OrdnerAuswahlItem.onClick = [this] { OrdnerAuswahlItemClick(); };
    PlayItem.onClick = [this] { vorgang([this] { PlayItemClick(); }); };
    PauseItem.onClick = [this] { vorgang([this] { PauseItemClick(); }); };
    StopItem.onClick = [this] { vorgang([this] { StopItemClick(); }); };
    NextItem.onClick = [this] { NextItemClick(); };
    FontplusItem.onClick = [this] { FontplusItemClick(); };
    MausfestItem.onClick = [this] { MausfestItemClick(); };
    TextItem.onClick = [this] { TextItemClick(); };
    UDPItem.onClick = [this] { UDPItemClick(); };
    KaufenItem.onClick = [this] { KaufenItemClick(); };
    FontItem.onClick = [this] { FontItemClick(); };
    KaraokeschriftItem.onClick = [this] { KaraokeschriftItemClick(); };
    LsItem.onClick = [this] { LsItemClick(); };
    BeamerItem.onClick = [this] { BeamerItemClick(); };
    ToneinItem.onClick = [this] { ToneinItemClick(); };
    TonausItem.onClick = [this] { TonausItemClick(); };
    HelpAboutItem.onClick = [this] { HelpAboutItemClick(); };
    FileWerbungItem.onClick = [this] { FileWerbungItemClick(); };
    PegelItem.onClick = [this] { PegelItemClick(); };
    TestbildItem.onClick = [this] { vorgang([this] { TestbildItemClick(); }); };
    KameraItem.onClick = [this] { vorgang([this] { kamerastart(); }); };
    KameraToolButton.onClick = [this] { vorgang([this] { kamerastart(); }); };
    {
        // The array order gives the mode numbers: Fallen 1 is mode 1 and Wolke 2 is mode 10. Each
        // lambda captures mode by value, so every item keeps its own number.
        MenuItem* items[] = {&Fallen1Item, &Fallen2Item, &Wellen1Item, &Oszi1Item, &Oszi2Item,
                             &Oszi3Item,   &Oszi4Item,   &Oszi5Item,   &Wolke1Item, &Wolke2Item};
        for (int mode = 1; mode <= 10; ++mode)
            items[mode - 1]->onClick = [this, mode] { vorgang([this, mode] { wellestart(mode); }); };
    }

    PlayBitBtn.onClick = [this] { vorgang([this] { PlayItemClick(); }); };
    PauseBitBtn.onClick = [this] { vorgang([this] { PauseItemClick(); }); };
    StopBitBtn.onClick = [this] { vorgang([this] { StopItemClick(); }); };
    NextBitBtn.onClick = [this] { NextItemClick(); };
    // Only the left button presses and releases "Next/Vol", which lowers the volume while held and
    // gives it back on release.
    NextBitBtn.onMouseDown = [this](MouseButton b, ShiftState, int, int) {
        if (b == MouseButton::Left) NextBitBtnMouseDown();
    };
    NextBitBtn.onMouseUp = [this](MouseButton b, ShiftState, int, int) {
        if (b == MouseButton::Left) NextBitBtnMouseUp();
    };
    // Press and release of any mouse button mark the start and end of dragging the position bar.
    PlayTrackBar.onMouseDown = [this](MouseButton, ShiftState, int, int) { PlayTrackBarMouseDown(); };
    PlayTrackBar.onMouseUp = [this](MouseButton, ShiftState, int, int) { PlayTrackBarMouseUp(); };
    LsTrackBar.onChange = [this] { LsTrackBarChange(); };
    LsCheckBox.onClick = [this] { LsCheckBoxClick(); };
    PauseComboBox.onChange = [this] { PauseComboBoxChange(); };

    TitelListBox.onClick = [this] { TitelListBoxClick(); };
    TitelListBox.onDblClick = [this] { vorgang([this] { TitelListBoxDblClick(); }); };
    TitelListBox.onKeyDown = [this](int& key, ShiftState shift) { TitelListBoxKeyDown(key, shift); };
    TitelListBox.onExit = [this] { TitelListBoxExit(); };
    OrdnerListBox.onDblClick = [this] { OrdnerListBoxDblClick(); };

    EntfOKButton.onClick = [this] { EntfOKButtonClick(); };
    EntfAbbrButton.onClick = [this] { EntfAbbrButtonClick(); };
    LsOKButton.onClick = [this] { LsOKButtonClick(); };
    VerzoegerungItem.onClick = [this] { VerzoegerungItemClick(); };
    // The label shows the delay with a sign: 120 gives "+120 ms", -80 gives "-80 ms", and 0 gives
    // "0 ms" with no plus.
    VerzTrackBar.onChange = [this] {
        const int v = VerzTrackBar.position();
        std::string t = v > 0 ? "+" : "";
        t.append(std::to_string(v)).append(" ms");
        VerzxLabel.setCaption(t);
    };
    VerzOKButton.onClick = [this] { VerzOKButtonClick(); };
    VerzAbbrButton.onClick = [this] { VerzAbbrButtonClick(); };
    LsAbbrButton.onClick = [this] { LsAbbrButtonClick(); };
    BeamerOKButton.onClick = [this] { BeamerOKButtonClick(); };
    BeamerAbbrButton.onClick = [this] { BeamerAbbrButtonClick(); };

    // A tick that falls into an action (while a box of it is open) is left out.
    CheckTimer.onTimer = [this] {
        if (!InVorgang) CheckTimerTimer();
    };
    onActivate = [this] { FormActivate(); };
    onShow = [this] { TitelListBox.setFocus(); };  // keys go to the titles first
    onCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
    onResize = [this] { FormResize(); };
}

// ----------------------------------------------------------------- start

void TWplForm::FormCreate() {
    setLeft(10);
    setTop(10);
    readSettings();
    // readSettings runs first because the root folders, the pause text and the volume used below
    // come from it. The registration routes messages for the caption "Singalo" to windowMessage,
    // and the handle it returns is what the destructor and the close give back.
    Handle = svc_.messages->registerWindow(protocol::caption::Singalo,
                                           [this](const WindowMessage& m) { return windowMessage(m); });
    offerDemoLibrary();
    ordnerliste();
    // filterIndex counts these five filters from 1. FileOpenItemClick stores a folder chosen under
    // "Ordner 2".."Ordner 4" in that root slot, and one chosen under any other filter in slot 1.
    OpenDialog.filter =
        "Musik und Video-Dateien(*.wav;*.mp*)|*.wav;*.mp*|Ordner 2(*.wav;*.mp*)|*.wav;*.mp*|"
        "Ordner 3(*.wav;*.mp*)|*.wav;*.mp*|Ordner 4(*.wav;*.mp*)|*.wav;*.mp*|Alle Dateien(*.*)|*.*";
    if (!Ordner[0].empty()) OpenDialog.initialDir = Ordner[0];
    if (TitelListBox.count() > 0) TitelListBox.setItemIndex(0);
    // Applies the pause read from the settings to PicturePause and BilderTimer's interval.
    PauseComboBoxChange();
    // The own volume of the last run (absent: loudest).
    LsTrackBar.setPosition(127 - Settings.lautstaerke);
    // The volume bar is upside down: position 0 is the loudest (127). A stored volume of 100 gives
    // position 27, and the own output is then set back to 100.
    setWaveVolume(127 - LsTrackBar.position());
    MausfestItem.setEnabled(monitorCount() > 1);
    // One layout pass fits the labels to the width read from the settings. Created is set last, so
    // it reports a start only once the lists, the volume and the layout are in place.
    FormResize();
    Created = true;
}

void TWplForm::readSettings() {
    // A width or height of 0 or less keeps the designed size.
    const SettingsKey key(*svc_.settings, kSettingsKey);
    readSingaloSettings(key, Settings, projectorLimit(screens()));
    UdpZiel = parseUdpTarget(readUdpTarget(key));
    const SingaloSettings& s = Settings;
    setLeft(s.left);
    setTop(s.top);
    if (s.width > 0) setWidth(s.width);
    if (s.height > 0) setHeight(s.height);
    Ordner = {s.ordner1, s.ordner2, s.ordner3, s.ordner4};
    // A pause text that is not among the combo's items keeps the designed selection.
    const int pauseIndex = PauseComboBox.items().indexOf(s.pause);
    if (pauseIndex >= 0) PauseComboBox.setItemIndex(pauseIndex);
    Bildbreite = s.bildbreite;
    Bildhoehe = s.bildhoehe;
    Schriftgr = s.schriftgr;
    Textverzoegerung = s.textverzoegerung;
}

// Copies the window's current state into Settings and writes it. Values of a companion window that
// does not exist keep what was read at start. The volume is stored as 127 minus the bar position,
// the inverse of FormCreate.
void TWplForm::writeSettings() {
    SingaloSettings& s = Settings;
    s.left = left();
    s.top = top();
    s.width = width();
    s.height = height();
    s.ordner1 = Ordner[0];
    s.ordner2 = Ordner[1];
    s.ordner3 = Ordner[2];
    s.ordner4 = Ordner[3];
    s.pause = PauseComboBox.text();
    s.bildbreite = Bildbreite;
    s.bildhoehe = Bildhoehe;
    s.schriftgr = Schriftgr;
    s.textverzoegerung = Textverzoegerung;
    if (companions_.bild) {
        s.blendmodus = companions_.bild->Blendmodus;
        s.blendpause = companions_.bild->Blendpause;
        s.schrittweite = companions_.bild->Schrittweite;
    }
    if (companions_.edit) {
        const Form& f = *companions_.edit;
        s.editTop = f.top(), s.editLeft = f.left(), s.editHeight = f.height(), s.editWidth = f.width();
    }
    if (companions_.vz) {
        const Form& f = *companions_.vz;
        s.vzTop = f.top(), s.vzLeft = f.left(), s.vzHeight = f.height(), s.vzWidth = f.width();
    }
    s.lautstaerke = 127 - LsTrackBar.position();
    SettingsKey key(*svc_.settings, kSettingsKey);
    // Settings are stamped with the event loop's current time; nothing is stored until
    // key.write().
    setSingaloSettings(key, s, svc_.loop->now());
    key.write();
}

// Each activation tells Padlink that Singalo is the active program.
void TWplForm::FormActivate() {
    protocol::postToInRange(*svc_.messages, protocol::caption::Padlink, padlink::Active, padlink::ActiveSingalo);
}

// sessionEnd's QuietClose counts as "Ja" without asking. Without a question form (jn) the answer
// is mrNo, so the window cannot be closed interactively. Closing is set before the stop, so
// actions still waiting are dropped. The output volume is set back to the bar's value, and Padlink
// is told that Singalo ends.
void TWplForm::FormCloseQuery(bool& canClose) {
    int answer = mrYes;
    if (!QuietClose) answer = companions_.jn ? svc_.dialogs->showModal(*companions_.jn) : mrNo;
    canClose = answer == mrYes;
    if (canClose) {
        Closing = true;
        vorgangsschritt([this] {
            musikstop();
            if (companions_.vz) companions_.vz->hide();  // changed marks are written
        });
        setWaveVolume(127 - LsTrackBar.position());
        protocol::postToInRange(*svc_.messages, protocol::caption::Padlink, padlink::End, padlink::EndSingalo);
    }
    // Written whatever the answer.
    writeSettings();
    // Unregistered only on an agreed close; on a refused close the window keeps receiving
    // messages.
    if (canClose && Handle) {
        svc_.messages->unregisterWindow(Handle);
        Handle = 0;
    }
}

// Makes the next close query agree without showing the question.
void TWplForm::sessionEnd() {
    QuietClose = true;
    close();
}

// The title label keeps 248 pixels and the first status panel 120 pixels of the client width,
// never below 0. For example, a width of 800 gives 552 and 680, while a width of 200 gives 0 for
// the label. The folder list is laid exactly over the title list.
void TWplForm::FormResize() {
    const int w = clientWidth();
    TitelLabel.setWidth(std::max(0, w - 248));
    StatusBar1.setPanelWidth(0, std::max(0, w - 120));
    OrdnerListBox.setBounds(0, TitelListBox.top(), TitelListBox.width(), TitelListBox.height());
}

// When only one monitor is left, fixing the mouse is turned off along with its label. Every
// companion projector window that exists is placed again on the new screen list.
void TWplForm::screensChanged() {
    const bool several = monitorCount() > 1;
    MausfestItem.setEnabled(several);
    if (!several && MouseFixed) {
        MouseFixed = false;
        MausfestLabel.setVisible(false);
    }
    const ScreenList list = screens();
    for (ProjectorForm* f : std::initializer_list<ProjectorForm*>{companions_.bild, companions_.kamera,
                                                                  companions_.wellen, companions_.text})
        if (f) f->place(list);
}

void TWplForm::programmstart(const protocol::CommandLine& commandLine) {
    protocol::startProgram(*svc_.processes, *svc_.loop, commandLine);
}

// ---------------------------------------------------------- root folders

void TWplForm::FileOpenItemClick() {
    // Only the first open needs a start folder: root folder 1, else $HOME with a trailing "/",
    // else "/". After a choice, initialDir stays on the last folder.
    if (OpenDialog.initialDir.empty()) {
        // The home folder stands in for the first drive.
        const char* home = std::getenv("HOME");
        OpenDialog.initialDir = !Ordner[0].empty() ? Ordner[0] : home && *home ? std::string(home) + "/" : "/";
    }
    if (!OpenDialog.execute(*svc_.dialogs)) return;
    // The chosen file's parent folder gets a trailing "/", so every root folder ends in "/".
    const std::string folder = fs::path(OpenDialog.fileName).parent_path().string() + "/";
    OpenDialog.initialDir = folder;
    const int index = OpenDialog.filterIndex;
    // For example, filter 3 ("Ordner 3") gives slot 2 (Ordner[2]), and filter 5 (all files) gives
    // slot 0.
    const int slot = index >= 2 && index <= 4 ? index - 1 : 0;  // filters 1 and 5: Ordner1
    Ordner[static_cast<std::size_t>(slot)] = folder;
    ordnerliste();
}

// Only root folders 2..4 can be removed here; root folder 1 stays. The boxes of empty slots are
// disabled.
void TWplForm::FileDelItemClick() {
    Ordner2CheckBox.setEnabled(!Ordner[1].empty());
    Ordner3CheckBox.setEnabled(!Ordner[2].empty());
    Ordner4CheckBox.setEnabled(!Ordner[3].empty());
    Ordner2CheckBox.setChecked(false);
    Ordner3CheckBox.setChecked(false);
    Ordner4CheckBox.setChecked(false);
    // The highest folder in use is checked.
    if (!Ordner[3].empty()) Ordner4CheckBox.setChecked(true);
    else if (!Ordner[2].empty()) Ordner3CheckBox.setChecked(true);
    else if (!Ordner[1].empty()) Ordner2CheckBox.setChecked(true);
    EntfGroupBox.show();
}

void TWplForm::EntfOKButtonClick() {
    if (Ordner2CheckBox.checked()) Ordner[1].clear();
    if (Ordner3CheckBox.checked()) Ordner[2].clear();
    if (Ordner4CheckBox.checked()) Ordner[3].clear();
    ordnerliste();
    EntfGroupBox.hide();
}

void TWplForm::EntfAbbrButtonClick() { EntfGroupBox.hide(); }

// ------------------------------------------------------------ options

void TWplForm::applyFontSize(int size) {
    Font f = font();
    f.size = size;
    setFont(f);
    if (companions_.edit) {
        Font e = companions_.edit->font();
        e.size = size;
        companions_.edit->setFont(e);
        companions_.edit->setHeight(companions_.edit->height() + 1);
        companions_.edit->setHeight(companions_.edit->height() - 1);
    }
    // A new layout for the new size.
    setHeight(height() + 1);
    setHeight(height() - 1);
}

// Each click adds 2 points; there is no upper limit.
void TWplForm::FontplusItemClick() { applyFontSize(font().size + 2); }

void TWplForm::FontItemClick() {
    FontDialog.font = font();
    const bool ok = FontDialog.execute(*svc_.dialogs);
    // Cancelling reapplies the current size, which still redoes the layout.
    applyFontSize(ok ? FontDialog.font.size : font().size);
}

// Only the font size is taken from the dialog; it opens with the karaoke size, not the window's
// size, and cancelling changes nothing.
void TWplForm::KaraokeschriftItemClick() {
    FontDialog.font = font();
    FontDialog.font.size = Schriftgr;
    if (!FontDialog.execute(*svc_.dialogs)) return;
    Schriftgr = FontDialog.font.size;
    if (companions_.text) companions_.text->setSchriftgr(Schriftgr);  // plain text
    if (companions_.wellen) companions_.wellen->setSchriftgr(Schriftgr);
}

void TWplForm::MausfestItemClick() {
    // Toggles, but with fewer than two monitors it always ends false.
    MouseFixed = !MouseFixed && monitorCount() >= 2;
    MausfestLabel.setVisible(MouseFixed);
}

void TWplForm::KaufenItemClick() {
    KaufenLabel.setVisible(!KaufenLabel.visible());
    // The picture window's label follows the main window's.
    if (companions_.bild) companions_.bild->KaufenLabel.setVisible(KaufenLabel.visible());
}

void TWplForm::TextItemClick() {
    if (companions_.edit) companions_.edit->show();
}

void TWplForm::LsItemClick() { LsGroupBox.show(); }

void TWplForm::LsOKButtonClick() {
    // -6 dB gives 2 and -20 dB gives 8; -12 dB, or no choice, gives 4.
    VolumeDivisor = Ls6RadioButton.checked() ? 2 : Ls20RadioButton.checked() ? 8 : 4;
    LsGroupBox.hide();
}

void TWplForm::LsAbbrButtonClick() { LsGroupBox.hide(); }

void TWplForm::VerzoegerungItemClick() {
    // onChange is called directly so the label shows the stored delay even if setPosition does not
    // raise the event. Cancelling leaves Textverzoegerung as it was.
    VerzTrackBar.setPosition(Textverzoegerung);
    VerzTrackBar.onChange();
    VerzGroupBox.show();
}

void TWplForm::VerzOKButtonClick() {
    Textverzoegerung = VerzTrackBar.position();
    VerzGroupBox.hide();
}

void TWplForm::VerzAbbrButtonClick() { VerzGroupBox.hide(); }

void TWplForm::BeamerItemClick() {
    const int choice = beamerPreselection(Bildbreite, Bildhoehe);
    // A -1 keeps whatever choice the box showed last.
    if (choice >= 0) AufloesungRadioGroup.setItemIndex(choice);
    BeamerGroupBox.show();
}

void TWplForm::BeamerOKButtonClick() {
    const int i = AufloesungRadioGroup.itemIndex();
    // With no choice (-1), nothing changes. Otherwise the size goes to every companion projector
    // window that exists.
    if (i >= 0 && i < static_cast<int>(kBeamerChoices.size())) {
        Bildbreite = kBeamerChoices[static_cast<std::size_t>(i)].width;
        Bildhoehe = kBeamerChoices[static_cast<std::size_t>(i)].height;
        for (ProjectorForm* f : std::initializer_list<ProjectorForm*>{companions_.bild, companions_.text,
                                                                      companions_.kamera, companions_.wellen})
            if (f) f->setgroesse(Bildbreite, Bildhoehe);
    }
    BeamerGroupBox.hide();
}

void TWplForm::BeamerAbbrButtonClick() { BeamerGroupBox.hide(); }

void TWplForm::HelpAboutItemClick() {
    if (companions_.about) svc_.dialogs->showModal(*companions_.about);
}

// A pause that gives 0 seconds or less keeps the previous interval; otherwise, for example, 8
// seconds gives 8000 ms per picture.
void TWplForm::PauseComboBoxChange() {
    const int seconds = pauseSeconds(PauseComboBox.text());
    if (seconds <= 0) return;
    PicturePause = seconds * 1000;
    BilderTimer.setInterval(PicturePause);
}

}  // namespace qb::singalo
