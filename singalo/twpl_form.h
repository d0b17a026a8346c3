#pragma once
// The main window of Singalo, caption "Singalo": the title list of the chosen
// media folder (with the folder list laid over it on demand), the player on
// the right (position bar, times, volume bar), the tool bar with the current
// folder or title, the status bar, the main menu and the boxes that stay
// hidden until asked for ("Entfernen", "Lautstärke", "Beamer").
//
// Audio titles play through the media player inside Singalo; videos are
// handed to Kinolux, which is steered by messages; the time code goes out by
// UDP. Everything runs on the user-interface thread: menu, button and list
// handlers, CheckTimer (50 ms), BilderTimer and the message handler. The
// media player decodes and plays on its own threads; this window only calls
// it.
//
// twpl_form_design.cpp holds the designed controls and the menu table;
// twpl_form.cpp the life cycle and the option boxes; twpl_folders.cpp the
// folders and the title list; twpl_play.cpp start, stop, position and
// volume; twpl_udp.cpp the time code.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/core/background_call.h"
#include "platform/media/media_player.h"
#include "platform/messages/message_bus.h"
#include "platform/services.h"
#include "shared/protocol/midi.h"
#include "platform/system/screens.h"
#include "shared/first_start/demo_offer.h"
#include "shared/protocol/command_lines.h"
#include "singalo/core/kinolux_owner.h"
#include "singalo/core/media_folders.h"
#include "singalo/core/singalo_settings.h"
#include "singalo/core/udp_client.h"

namespace qb {
class TJNForm;
}

namespace qb::singalo {

class TBildForm;
class TEditForm;
class TAboutBox;
class TKameraForm;
class TWellenForm;
class TTextForm;
class TVZForm;

// The windows made after the main window (set by the program).
struct Companions {
    TBildForm* bild = nullptr;
    TEditForm* edit = nullptr;
    TJNForm* jn = nullptr;
    TAboutBox* about = nullptr;
    TKameraForm* kamera = nullptr;
    TWellenForm* wellen = nullptr;
    TTextForm* text = nullptr;
    TVZForm* vz = nullptr;
};

// The output gain of a volume v (0..127): v × 512 of 65535.
double volumeGain(int v);

// The projector choices of "Beamer", in the box's order, and the choice the
// box opens with for a stored size (-1: leave the previous choice).
struct BeamerChoice {
    const char* caption;
    int width, height;
};
extern const std::array<BeamerChoice, 9> kBeamerChoices;
int beamerPreselection(int width, int height);

class TWplForm : public Form {
public:
    using ScreenSource = std::function<ScreenList()>;
    TWplForm(Services& services, MediaPlayer& player, ScreenSource screens);
    ~TWplForm() override;

    void setCompanions(const Companions& c) { companions_ = c; }

    // --- life cycle (twpl_form.cpp) ---
    void FormCreate();
    void FormActivate();
    void FormCloseQuery(bool& canClose);
    void FormResize();
    // SIGTERM, SIGINT: close as after "Ja", without asking.
    void sessionEnd();
    // A monitor was plugged in or out.
    void screensChanged();
    void programmstart(const protocol::CommandLine& commandLine);
    std::int32_t windowMessage(const WindowMessage& m);
    // One message carried out (twpl_messages.cpp).
    void nachricht(const WindowMessage& m);

    // --- menus and boxes (twpl_form.cpp) ---
    void FileOpenItemClick();
    void FileDelItemClick();
    void EntfOKButtonClick();
    void EntfAbbrButtonClick();
    void FileExitItemClick() { close(); }
    void FontplusItemClick();
    void FontItemClick();
    void KaraokeschriftItemClick();
    void MausfestItemClick();
    void KaufenItemClick();
    void LsItemClick();
    void VerzoegerungItemClick();
    void VerzOKButtonClick();
    void VerzAbbrButtonClick();
    void LsOKButtonClick();
    void LsAbbrButtonClick();
    void BeamerItemClick();
    void BeamerOKButtonClick();
    void BeamerAbbrButtonClick();
    void TextItemClick();
    void HelpAboutItemClick();
    void PauseComboBoxChange();

    // --- folders and titles (twpl_folders.cpp) ---
    // The walk and every folder read run on a thread of their own (a share
    // may be slow or hang); a handler waits at most ListingWaitMs (20 ms) for them,
    // and what arrives later is shown when it arrives. A newer read
    // replaces one still running. The lists are cleared at once and filled
    // when the listing is there; a re-read (message 60) keeps them until
    // then.
    void ordnerliste();
    // A folder walk or read is still running.
    bool foldersPending() const { return folderCall_.running(); }
    // Waits up to ms for a running walk or read; true when none runs now.
    bool waitForFolders(int ms);
    // First start without any root folder: when the music folder holds no
    // music, the demo library is offered (shared/first_start); then, or at
    // once, the karaoke folder of the demo library when there is one. An
    // offer that ends after the start lists the folder it gave.
    void offerDemoLibrary();
    // True when the karaoke folder became the first root folder.
    bool offerDemoFolder();
    bool Created = false;  // FormCreate has run
    void ordnerlesen(const std::string& folder);
    // Shows a folder's content in the title and picture lists.
    void zeigeOrdner(FolderContent content);
    void OrdnerZurueckItemClick();
    void OrdnerVorItemClick();
    void OrdnerAuswahlItemClick();
    void OrdnerListBoxDblClick();
    void TitelListBoxClick();
    void TitelListBoxKeyDown(int& key, ShiftState shift);
    void TitelListBoxDblClick();
    void TitelListBoxExit();
    // The entry of the title list at index i (nullptr when there is none).
    const TitleEntry* titleEntry(int i) const;
    // The title the time code names as the next one after the selection:
    // the entry after it, or the one after that when its title contains
    // "NTC"; empty at the end.
    std::string nextTitle() const;

    // --- playback (twpl_play.cpp) ---
    void musikstart();
    void musikstop();
    void PlayItemClick() { musikstart(); }
    void StopItemClick();
    void PauseItemClick();
    void NextItemClick();
    void NextBitBtnMouseDown();
    void NextBitBtnMouseUp();
    void CheckTimerTimer();
    void PlayTrackBarMouseDown();
    void PlayTrackBarMouseUp();
    void LsTrackBarChange();
    void LsCheckBoxClick();
    // Singalo's own output volume (the media player's gain).
    void setWaveVolume(int v);
    // The operator's volume v (0..127): (127 − LsTrackBar position) × SoundOn.
    int bedienlautstaerke() const;
    // The display step of a position p (ms) with `remaining` ms to the end,
    // shared by audio (CheckTimerTimer) and video (videoposition): four
    // times a second the bar, the position and "T="; every time the
    // countdown and the advance of the selection 5 s before the end.
    void anzeigeschritt(std::int64_t p, std::int64_t remaining);
    // Whether the window of Singalo's current Kinolux exists.
    bool kinoluxRuns();
    // To that window, when it exists.
    void postKinolux(std::uint32_t code, std::int32_t lParam);
    // The Kinolux processes Singalo started.
    KinoluxOwner& kinolux() { return kinolux_; }

    // --- one start, stop or resume at a time (twpl_play.cpp) ---
    // Runs fn as one action: a start, stop or resume, or anything that may
    // show a box on the way. A box's own event loop lets messages, timers and
    // clicks through while it is open; what the event loop hands over meanwhile
    // (through vorgang) waits and runs after the running action, in arrival
    // order, never inside it. Once the close is agreed to, what waits is
    // dropped, as the closed window would no longer be found.
    void vorgang(std::function<void()> fn);
    // A step that may show a box, called either from inside an action (it
    // runs at once, as part of it) or on its own (it is an action then).
    void vorgangsschritt(const std::function<void()>& fn);
    // Whether an action runs (so a timer's tick is left out).
    bool imVorgang() const { return InVorgang; }

    // --- messages of Kinolux, Tonello, Padlink and companions (twpl_messages.cpp) ---
    // What a video's end brings back: the show, camera, visualisation or
    // own video interrupted by an announced video. The operator's Stop and
    // an own video's end forget it.
    void videoende();
    void videoposition(int p);
    void videolaenge(int length);
    void vorschaustart();
    void videoreplay();
    void vorschauansage(const std::string& path);  // copy data from Tonello
    void ordnerneulesen();
    void fernbedienung(const protocol::MidiMessage& m);
    void nachvorne();
    void vergessen();
    // The background picture of announced videos ("Hintergrund.jpg", or
    // "Hintergrund_hd.jpg" for projectors wider than 1500): in the current
    // directory, else in the program's data folder; empty when none.
    std::string hintergrundbild() const;
    // A Kinolux for a video of Singalo's own (a mark, a replay, an
    // announced video), in place of the one before: its reports count from
    // its length report on, and only its own (by its process).
    void kinoluxstart(const protocol::KinoluxStart& start);
    // The still picture behind an announced video (twpl_resume_targets.cpp);
    // the camera and visualisation it may start again are in twpl_wave.cpp.
    void standbildzeigen(const std::string& path);

    // --- picture show (twpl_pictures.cpp) ---
    void BilderTimerTimer();
    void BilderItemClick();
    void BilderOKButtonClick();
    void BilderAbbrButtonClick();
    // The interval a picture of that file name stays: "ZX" and a digit d
    // gives d × PicturePause, "ZX" and anything else keeps current, no
    // "ZX" gives PicturePause.
    int pictureInterval(const std::string& path, int current) const;

    // --- time code (twpl_udp.cpp) ---
    void UDPItemClick();
    void ToneinItemClick();
    void TonausItemClick();
    void udpsenden(const std::string& text);
    UdpClient& udpClient() { return udp_; }

    // --- visualisation, adverts, test picture, camera (twpl_wave.cpp) ---
    void wellestart(int mode);
    void kamerastart();
    void TestbildItemClick();
    void PegelItemClick();
    void FileWerbungItemClick();
    ::qb::OpenDialog WerbungOpenDialog;

    // --- state (all on the user-interface thread) ---
    std::array<std::string, 4> Ordner;  // root folders, ending in "/"; empty: not in use
    int Bildbreite = 1024, Bildhoehe = 768;
    int Schriftgr = 40;
    int PicturePause = 5000;
    int VolumeDivisor = 4;
    int SoundOn = 1;
    // The text delay in ms: the lyrics, their word wipe and the LED display's
    // numbers come this much after the sound (negative: before it), so that
    // a projector's late picture can be evened out. -500..500.
    int Textverzoegerung = 0;
    bool NextIsVolume = false;
    bool AutoAdvance = false;
    bool DisplayLatch = false;
    bool DoubleClickArmed = true;
    bool SeekDragging = false;
    bool MouseFixed = false;
    bool UdpActive = false;
    bool AdvertActive = false;
    int PictureList = 0;
    int VisualMode = 0;
    int CameraActive = 0;
    std::string CurrentVideo;
    int OwnVideoPosition = 0;
    int VideoLength = 0;
    std::string AnnouncedVideo;
    int AnnouncedIntro = 0;
    bool AnnouncedVideoRunning = false;
    // A Kinolux of Singalo's runs (started, not yet stopped), and it has
    // reported its length: only then do its 43 and 44 count, so that the
    // late reports of a Kinolux that was replaced change nothing.
    bool VideoPlaying = false;
    bool VideoReportsOpen = false;
    // The lyrics or marks file found beside the title started last, and its
    // still picture (empty when none): what the display windows show.
    std::string LyricsFile, StillPicture, VideoMarksFile;
    // The title list's entries, in its order (full paths kept here).
    std::vector<TitleEntry> Titles;
    SingaloSettings Settings;  // as read at start; written back at close
    UdpTarget UdpZiel;
    int HeldVolume = 0;  // the volume "Next/Vol" gives back on release
    bool HoldingVolume = false;
    // The close is agreed to: actions that wait are dropped.
    bool Closing = false;
    bool QuietClose = false;
    // An action runs (vorgang); what the event loop handed over meanwhile.
    bool InVorgang = false;
    std::vector<std::function<void()>> Wartend;
    WindowHandle Handle = 0;
    // How long a handler waits for a folder listing before it returns and
    // lets the listing arrive later (a local folder is there by then).
    int ListingWaitMs = 20;
    // Reads the folders (the file system; a bench puts a slow share here).
    ListFolder listFolder_ = listFolder;

    ::qb::OpenDialog OpenDialog;
    ::qb::FontDialog FontDialog;

    // --- controls (twpl_form_design.cpp) ---
    MainMenu MainMenu1{this, "MainMenu1"};
    MenuItem DateiItem{&MainMenu1, "DateiItem", "&Datei"};
    MenuItem FileOpenItem{&DateiItem, "FileOpenItem", "Öffnen", "Ctrl+O"};
    MenuItem FileDelItem{&DateiItem, "FileDelItem", "Entfernen", "Ctrl+N"};
    MenuItem FileWerbungItem{&DateiItem, "FileWerbungItem", "Werbung", "Ctrl+W"};
    MenuItem N1{&DateiItem, "N1", "-"};
    MenuItem FileExitItem{&DateiItem, "FileExitItem", "Beenden", "Alt+X"};
    MenuItem OrdnerItem{&MainMenu1, "OrdnerItem", "&Ordner"};
    MenuItem OrdnerZurueckItem{&OrdnerItem, "OrdnerZurueckItem", "Zurück"};
    MenuItem OrdnerVorItem{&OrdnerItem, "OrdnerVorItem", "Vor"};
    MenuItem OrdnerAuswahlItem{&OrdnerItem, "OrdnerAuswahlItem", "Auswahl"};
    MenuItem PlayerItem{&MainMenu1, "PlayerItem", "&Player"};
    MenuItem PlayItem{&PlayerItem, "PlayItem", "Play"};
    MenuItem PauseItem{&PlayerItem, "PauseItem", "Pause"};
    MenuItem StopItem{&PlayerItem, "StopItem", "Stop"};
    MenuItem NextItem{&PlayerItem, "NextItem", "Next"};
    MenuItem N2{&PlayerItem, "N2", "-"};
    MenuItem KameraItem{&PlayerItem, "KameraItem", "Kamera ein"};
    MenuItem WaveItem{&MainMenu1, "WaveItem", "&Wave"};
    MenuItem Fallen1Item{&WaveItem, "Fallen1Item", "Fallen 1"};
    MenuItem Fallen2Item{&WaveItem, "Fallen2Item", "Fallen 2"};
    MenuItem Wellen1Item{&WaveItem, "Wellen1Item", "Wellen 1"};
    MenuItem Oszi1Item{&WaveItem, "Oszi1Item", "Oszi 1"};
    MenuItem Oszi2Item{&WaveItem, "Oszi2Item", "Oszi 2"};
    MenuItem Oszi3Item{&WaveItem, "Oszi3Item", "Oszi 3"};
    MenuItem Oszi4Item{&WaveItem, "Oszi4Item", "Oszi 4"};
    MenuItem Oszi5Item{&WaveItem, "Oszi5Item", "Oszi 5"};
    MenuItem Wolke1Item{&WaveItem, "Wolke1Item", "Wolke 1"};
    MenuItem Wolke2Item{&WaveItem, "Wolke2Item", "Wolke 2"};
    MenuItem N3{&WaveItem, "N3", "-"};
    MenuItem PegelItem{&WaveItem, "PegelItem", "Pegel"};
    MenuItem OptionenItem{&MainMenu1, "OptionenItem", "O&ptionen"};
    MenuItem FontplusItem{&OptionenItem, "FontplusItem", "Schrift Vergrössern"};
    MenuItem MausfestItem{&OptionenItem, "MausfestItem", "Mausfestlegen"};
    MenuItem TextItem{&OptionenItem, "TextItem", "Text"};
    MenuItem UDPItem{&OptionenItem, "UDPItem", "UDP"};
    MenuItem KaufenItem{&OptionenItem, "KaufenItem", "Verkaufen anzeigen"};
    MenuItem N4{&OptionenItem, "N4", "-"};
    MenuItem FontItem{&OptionenItem, "FontItem", "Schrift"};
    MenuItem KaraokeschriftItem{&OptionenItem, "KaraokeschriftItem", "Karaoke-Schrift"};
    MenuItem VerzoegerungItem{&OptionenItem, "VerzoegerungItem", "Textverzögerung…"};
    MenuItem LsItem{&OptionenItem, "LsItem", "Lautstärke"};
    MenuItem BeamerItem{&OptionenItem, "BeamerItem", "Beamer"};
    MenuItem BilderItem{&OptionenItem, "BilderItem", "Bilder"};
    MenuItem TestbildItem{&OptionenItem, "TestbildItem", "Testbild"};
    MenuItem N5{&OptionenItem, "N5", "-"};
    MenuItem ToneinItem{&OptionenItem, "ToneinItem", "Alarm ein", "Ctrl+Alt+E"};
    MenuItem TonausItem{&OptionenItem, "TonausItem", "Alarm aus", "Ctrl+Alt+A"};
    MenuItem HilfeItem{&MainMenu1, "HilfeItem", "&Hilfe"};
    MenuItem HelpAboutItem{&HilfeItem, "HelpAboutItem", "Info..."};

    ToolBar ToolBar1{this, "ToolBar1"};
    ToolButton OpenToolButton{&ToolBar1, "OpenToolButton", "Öffnen"};
    ToolButton OrdnerZurueckToolButton{&ToolBar1, "OrdnerZurueckToolButton", "Zurück"};
    ToolButton OrdnerVorToolButton{&ToolBar1, "OrdnerVorToolButton", "Vor"};
    ToolButton OrdnerToolButton{&ToolBar1, "OrdnerToolButton", "Auswahl"};
    ToolButton PlayToolButton{&ToolBar1, "PlayToolButton", "Play"};
    ToolButton PauseToolButton{&ToolBar1, "PauseToolButton", "Pause"};
    ToolButton StopToolButton{&ToolBar1, "StopToolButton", "Stop"};
    ToolButton KameraToolButton{&ToolBar1, "KameraToolButton", "Kamera ein"};
    ToolButton FontToolButton{&ToolBar1, "FontToolButton", "Schrift Vergrössern"};
    Label TitelLabel{&ToolBar1, "TitelLabel"};

    StatusBar StatusBar1{this, "StatusBar1"};

    // The right panel: player.
    Panel RechtsPanel{this, "RechtsPanel"};
    TrackBar PlayTrackBar{&RechtsPanel, "PlayTrackBar"};
    Label DauerLabel{&RechtsPanel, "DauerLabel", "Dauer"};
    Label DauerxLabel{&RechtsPanel, "DauerxLabel", "00:00.0"};
    Label PositionLabel{&RechtsPanel, "PositionLabel", "Position"};
    Label PositionxLabel{&RechtsPanel, "PositionxLabel", "00:00.0"};
    Label CountdownLabel{&RechtsPanel, "CountdownLabel", "Rest"};
    Label CountdownxLabel{&RechtsPanel, "CountdownxLabel", "00:00.0"};
    TrackBar LsTrackBar{&RechtsPanel, "LsTrackBar"};
    CheckBox LsCheckBox{&RechtsPanel, "LsCheckBox", "Ein"};
    ComboBox PauseComboBox{&RechtsPanel, "PauseComboBox"};
    Label MausfestLabel{&RechtsPanel, "MausfestLabel", "Mausfest"};
    Label KaufenLabel{&RechtsPanel, "KaufenLabel", "Verkaufen"};
    Label UDPLabel{&RechtsPanel, "UDPLabel", "UDP"};
    Button PlayBitBtn{&RechtsPanel, "PlayBitBtn", "&Play"};
    Button PauseBitBtn{&RechtsPanel, "PauseBitBtn", "P&ause"};
    Button StopBitBtn{&RechtsPanel, "StopBitBtn", "&Stop"};
    Button NextBitBtn{&RechtsPanel, "NextBitBtn", "&Next/Vol"};

    // The lists.
    ListBox TitelListBox{this, "TitelListBox"};
    ListBox OrdnerListBox{this, "OrdnerListBox"};
    ListBox Bilder1ListBox{this, "Bilder1ListBox"};
    ListBox Bilder2ListBox{this, "Bilder2ListBox"};
    ListBox Bilder3ListBox{this, "Bilder3ListBox"};

    // "Entfernen": root folders 2..4 to clear.
    GroupBox EntfGroupBox{this, "EntfGroupBox", "Ordner entfernen"};
    CheckBox Ordner2CheckBox{&EntfGroupBox, "Ordner2CheckBox", "Ordner 2"};
    CheckBox Ordner3CheckBox{&EntfGroupBox, "Ordner3CheckBox", "Ordner 3"};
    CheckBox Ordner4CheckBox{&EntfGroupBox, "Ordner4CheckBox", "Ordner 4"};
    Button EntfOKButton{&EntfGroupBox, "EntfOKButton", "OK"};
    Button EntfAbbrButton{&EntfGroupBox, "EntfAbbrButton", "&Abbr."};

    // "Lautstärke": how far "Next/Vol" lowers the volume while held.
    GroupBox LsGroupBox{this, "LsGroupBox", "Lautstärkeabsenkung"};
    RadioButton Ls6RadioButton{&LsGroupBox, "Ls6RadioButton", "- 6 dB"};
    RadioButton Ls12RadioButton{&LsGroupBox, "Ls12RadioButton", "-12 dB"};
    RadioButton Ls20RadioButton{&LsGroupBox, "Ls20RadioButton", "-20 dB"};
    Button LsOKButton{&LsGroupBox, "LsOKButton", "OK"};
    Button LsAbbrButton{&LsGroupBox, "LsAbbrButton", "&Abbr."};

    // "Textverzögerung…": how much later than the sound the lyrics come.
    GroupBox VerzGroupBox{this, "VerzGroupBox", "Textverzögerung"};
    TrackBar VerzTrackBar{&VerzGroupBox, "VerzTrackBar"};
    Label VerzxLabel{&VerzGroupBox, "VerzxLabel", "0 ms"};
    Label VerzHinweisLabel{&VerzGroupBox, "VerzHinweisLabel", "+ später, - früher als der Ton"};
    Button VerzOKButton{&VerzGroupBox, "VerzOKButton", "OK"};
    Button VerzAbbrButton{&VerzGroupBox, "VerzAbbrButton", "&Abbr."};

    // "Beamer": the projector's resolution.
    GroupBox BeamerGroupBox{this, "BeamerGroupBox", "Beamer"};
    RadioGroup AufloesungRadioGroup{&BeamerGroupBox, "AufloesungRadioGroup", "Auflösung"};
    Button BeamerOKButton{&BeamerGroupBox, "BeamerOKButton", "OK"};
    Button BeamerAbbrButton{&BeamerGroupBox, "BeamerAbbrButton", "&Abbr."};

    // "Bilder": the transition between pictures.
    GroupBox BilderGroupBox{this, "BilderGroupBox", "Bilder"};
    RadioGroup ModusRadioGroup{&BilderGroupBox, "ModusRadioGroup", "Übergang"};
    Label SchritteLabel{&BilderGroupBox, "SchritteLabel", "Schritte"};
    ComboBox SchritteComboBox{&BilderGroupBox, "SchritteComboBox"};
    Label ZeitLabel{&BilderGroupBox, "ZeitLabel", "Zeit"};
    ComboBox ZeitComboBox{&BilderGroupBox, "ZeitComboBox"};
    Button BilderOKButton{&BilderGroupBox, "BilderOKButton", "&OK"};
    Button BilderAbbrButton{&BilderGroupBox, "BilderAbbrButton", "&Abbr."};

    qb::Timer CheckTimer;
    qb::Timer BilderTimer;

private:
    void designControls();
    void designBilderBox();  // twpl_pictures.cpp
    void designMenus();
    void wire();
    void readSettings();
    void writeSettings();
    void applyFontSize(int size);
    ScreenList screens() const { return screens_ ? screens_() : ScreenList{}; }
    int monitorCount() const { return static_cast<int>(screens().size()); }
    // The status text of a refused title; the title stops.
    void refused(const std::string& path);
    bool startAudio(const TitleEntry& entry);  // false: refused, stopped
    void announceTitle(const TitleEntry& entry);  // "R=" / "O="
    void startVideo(const TitleEntry& entry);
    void sendVolume(int v);  // to Kinolux when it runs, else the own output

    Services& svc_;
    MediaPlayer& player_;
    ScreenSource screens_;
    Companions companions_;
    UdpClient udp_;
    BackgroundCall<FolderWalk> folderCall_;
    KinoluxOwner kinolux_;
    DemoOffer demoOffer_;
};

}  // namespace qb::singalo
