#pragma once
// The main window of Tonello, caption "Orvelia": the title selection on the
// left (AuswahlGroupBox), the player on the right (PlayerGroupBox), a column
// of speed buttons between them, the tool bar, the status bar, the main menu
// and the boxes that stay hidden until asked for.
//
// This file holds the window's controls and its life cycle: creation with its
// settings, the companions' start, the close question and the layout on
// resize. The decks, the playlist, the scan, the search and the equalizer add
// their handlers to the same controls.

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/audio/audio_engine.h"
#include "platform/controls/controls.h"
#include "platform/services.h"
#include "platform/messages/message_bus.h"
#include "shared/protocol/command_lines.h"
#include "tonello/analysis/analysis_store.h"
#include "tonello/player/decks.h"
#include "tonello/player/player_settings.h"

namespace qb {
class TJNForm;
class THelpForm;
class DemoOffer;
}  // namespace qb

namespace qb::analysis {
class BackgroundAnalyser;
}  // namespace qb::analysis

namespace qb::tonello {

class TEqForm;
class TCopyForm;
class TAboutBox;

class TMPlayForm : public Form {
public:
    explicit TMPlayForm(Services& services);
    ~TMPlayForm() override;

    // The windows made after this one, which the close question and the
    // settings need. Set by the program before it runs.
    void setCompanions(TJNForm* jnForm, TEqForm* eqForm) {
        jnForm_ = jnForm;
        eqForm_ = eqForm;
    }

    // --- life cycle ---
    // False when another Tonello runs: it has been brought to the front and
    // this program ends with exit code 0 before any window shows.
    bool FormCreate();
    void FormActivate();
    void FormCloseQuery(bool& canClose);
    void FormResize();
    void FormDestroy() {}
    void StartTimerTimer();
    void StartpreviewItemClick();
    void StartMidiItemClick();
    void FileExitItemClick();
    // The desktop session ends (SIGTERM, SIGINT): close as after "Ja",
    // without asking, once the settings are written.
    void sessionEnd();
    // Start a program by name and wait 250 ms; the result is not checked.
    void StartProgram(const protocol::CommandLine& commandLine);

    // --- handlers the life cycle calls ---
    void LsTrackBarChange();
    void UeberblendScrollBarChange();
    void LoadPageList();

    // --- title selection (tmplay_selection.cpp, tmplay_copy.cpp) ---
    // Pages 0..LastPage are the genre pages, then "Download", "Titelliste"
    // and "Interpretenliste". GenreListBox entry k is page k.
    void setCopyForm(TCopyForm* copyForm) { CopyForm = copyForm; }
    void ShowPage();
    void ScanDownloadFolder(const std::string& folder);
    std::string PlayedTimeText(double played) const;
    void SendToPreview(const std::string& item);
    // Copies beside the target and renames it into place when whole; the
    // window stays responsive and shows the progress. False on failure (said
    // in a message box; no partial target is left).
    bool CopyWithProgress(const std::string& source, const std::string& target);
    void VorSeiteItemClick();
    void NachSeiteItemClick();
    void GenreButtonClick();
    void GenreListBoxDblClick();
    void ChartsCheckBoxClick();
    void TitIntCheckBoxClick();
    void Button0Click(char letter);  // ' ' for "&0", 'A'..'Z'
    void SuchButtonClick();
    void SuchEditKeyPress(char32_t& key);
    void DateiListBoxClick();
    void DateiListBoxMouseDown(MouseButton button, ShiftState shift, int x, int y);
    void VorhoerItemClick();
    void VorhoerwItemClick();
    void VorhoerPlayPuItemClick();
    void FileSaveAsItemClick();
    bool SwapNames = false;  // TitIntCheckBox: title before artist
    int DlStart = 0;         // start point of a title passed by path
    TCopyForm* CopyForm = nullptr;
    bool Copying = false;  // a copy runs (its window lets messages through)
    void wireSelection();

    // --- playlist (tmplay_playlist.cpp) ---
    // Every change of the playlist ends with ColourPlaylist and PrepareNext,
    // so that its first line is always the prepared title.
    void AddItemClick();
    void DelItemClick();
    void MoveTopItemClick();
    void MoveUpItemClick();
    void MoveDownItemClick();
    void PlayListBoxDblClick();
    // The selected line moves n places (the jog wheel of the remote control).
    void MovePlaylistItem(int n);
    void PlayListBoxMouseDown(MouseButton button, ShiftState shift, int x, int y);
    void PlayListBoxMouseUp(MouseButton button, ShiftState shift, int x, int y);
    void PlayListBoxStartDrag();
    void PlayListBoxDragOver(Control* source, int x, int y, bool& accept);
    void PlayListBoxDragDrop(Control* source, int x, int y);
    void PlayListBoxEndDrag(Control* target, int x, int y);
    void FileNewItemClick();
    void FileOpenItemClick();
    void FileSaveItemClick();
    // "Zufall": a random title of the page on show for an empty playlist.
    void AddRandomTitle();
    void ZufallCheckBoxClick() { AddRandomTitle(); }
    int DragSource = -1;  // the line a drag inside the playlist started from

    // --- play log and start times (tmplay_playlog.cpp) ---
    // PostTimer, 10 s after a title started (or at once on Stop and close):
    // Gespielt of its record and a line in the play log.
    void LogStartedTitle();
    void ResetItemClick();
    void UndoresetItemClick();
    // Refills the title list after start times changed, keeping its scroll
    // position and selection (the page's order does not depend on them).
    void refillTitleList();
    bool RewritingTimes = false;  // reset or restore runs (events run inside)

    // --- equalizer (tmplay_eq.cpp) ---
    // Lays the equalizer's bands on a title as it starts; the bars then act
    // on the title that started last.
    void seteq(StreamHandle stream);
    void EqualizerItemClick();

    // --- sound cards (tmplay_sound.cpp) ---
    void SoundkarteItemClick();
    void SoundButtonClick();
    void SoundOKButtonClick();
    // Stores the entry selected in SKListBox (its first 31 characters) as the
    // preview's sound card "PreviewSD"; nothing when none is selected.
    void storePreviewSoundCard();

    // --- display options (tmplay_options.cpp) ---
    void SchriftgroesserItemClick();
    void SchriftkleinerItemClick();
    void FarbehellItemClick();
    void FarbedunkelItemClick();
    void Schrift1ItemClick();
    void Schrift2ItemClick();
    void Farbe1ItemClick();
    void Farbe2ItemClick();
    // The playlist's colours by its number of lines: red when empty, yellow
    // with one, lime with two or three, else those of the title list.
    void ColourPlaylist();
    ::qb::FontDialog FontDialog;
    ::qb::ColorDialog ColorDialog;

    // --- help and info windows (tmplay_help.cpp) ---
    void setInfoWindows(THelpForm* helpForm, TAboutBox* aboutBox) {
        helpForm_ = helpForm;
        aboutBox_ = aboutBox;
    }
    // Shows the help window on the page of a help context.
    void showHelp(int context);
    void HelpInhaltItemClick() { showHelp(1); }
    void HelpPuItemClick() { showHelp(11000); }
    void HelpPlayPuItemClick() { showHelp(12000); }
    // F1: the help of the focused control, or the first page without focus.
    void FormHelp(Control* focused);
    void HelpAboutItemClick();

    // --- library scan (tmplay_scan.cpp) ---
    void FileSearchItemClick();
    void SuchItemClick();
    void SuchmethodeAbbrButtonClick();
    void SuchmethodeOKButtonClick();
    bool Scanning = false;        // a scan runs (events run inside it)
    bool ScanWalking = false;     // the scan walks the folders (not in one of its dialogs)
    bool StopScan = false;        // the walk ends at its next file, changing nothing
    bool CloseAfterScan = false;  // a close came during the walk: it follows the scan
    // Milliseconds of a monotonic clock: the scan lets events through when
    // 40 ms of it have passed since they last ran. The steady clock; a test
    // may count in its own steps.
    std::function<std::int64_t()> ScanClock;
    // The playlist lines and the title playing with the paths their records
    // hold in the lists of PageTable (read right before a scan's swap).
    struct QueuedPaths {
        std::vector<std::pair<std::string, std::string>> lines;  // line, path
        std::string current;                                     // CurrentItem's path
    };
    QueuedPaths queuedPaths() const;
    // After the lists were replaced: every line is given the address of its
    // path in the new lists, or leaves the playlist when the path is in none.
    void findQueuedTitlesAgain(const QueuedPaths& queued);
    // --- decks and cross-fade (tmplay_decks.cpp, tmplay_takeover.cpp) ---
    bool LoadDeck(const std::string& path);
    void PrepareNext();
    void StartNext();
    void StopAll();
    void ReleaseOtherDecks();
    void TogglePause();
    static std::string FormatMs(std::int32_t ms) { return formatMs(ms); }
    void DrawCrossCurve(double b);
    void PlayItemClick();
    void StopItemClick() { StopAll(); }
    void PauseItemClick() { TogglePause(); }
    void Stop2ItemClick() { ReleaseOtherDecks(); }
    void CheckTimerTimer();
    void UBcTimerTimer();
    void UBlTimerTimer();
    void CrossTrackBarChange();
    void EinzelnCheckBoxClick();
    void LauterItemClick();
    void LeiserItemClick();
    void NextSpeedButtonMouseDown();
    void NextSpeedButtonMouseUp();
    void TakeoverItemClick();
    void TOLSTrackBarChange();
    void TOOKButtonClick();
    std::array<Deck, kDeckCount> Decks;  // Decks[0] is deck 1
    int CurrentDeck = 0;                 // 0: nothing started since the last stop
    PreparedTitle Prepared;
    std::string CurrentItem;  // the playlist line now playing
    std::string CurrentPfad;  // the file loaded for it (its record's Pfad then)
    // AdvancePending: the title now playing may not start the next one at its
    // fade point (it started within the cross-fade time of its end); it is
    // followed at its end, after the log step, or once its fade point lies
    // ahead again (a shorter cross-fade time).
    bool AdvancePending = false, CrossCoupled = false, CrossTopArmed = false, CrossBottomArmed = false;
    bool Paused = false;
    // Set while the mouse is down on the playlist or a line is dragged, and
    // while reset or restore rewrite the list files: the monitor then waits.
    bool ListBusy = false;
    int BlinkCount = 0;
    bool FadeOutForPlay = false;  // Play during playback: fading out
    int PlayVolumeMemo = 64;      // the volume position before that fade
    int TakeoverVolumeMemo = 64, TakeoverCrossMemo = 10;

    // --- state kept for the run ---
    std::string DataFolder;
    std::string PlaylistFolder;
    std::string MusicFolder;
    std::string DownloadFolder1;
    std::string DownloadFolder2;
    std::array<std::string, 4> DeckFiles;
    bool FirstRun = false;
    // At the first activation of a run whose library is empty: the demo
    // library offered (shared/first_start); the first run's scan follows it
    // (tmplay_scan.cpp).
    void offerDemoLibrary();
    bool DemoOfferBegun = false;
    std::unique_ptr<DemoOffer> DemoLibraryOffer;
    double LogDate = 0;
    std::string PlayLogFile;
    int CurrentPage = 1;
    int PageFills = 0;                   // ShowPage calls begun; a fill that sees a newer one stops
    std::vector<std::string> PageTable;  // list-file names, page order
    int LastPage = -1;
    double StartTime = 0;  // start of the title started last
    std::string Lied;
    int Anzahl = 0;
    bool Suchmethode = false;
    bool PreviewActive = false;
    bool Closing = false;     // the close was confirmed
    WindowHandle Handle = 0;  // this window's message handle
    std::mt19937 Random;      // seeded anew at every start (seededRandom)

    // --- dialogs ---
    OpenDialog PlaylistOpenDialog;  // its file name is the "Playlist" setting
    SaveDialog PlayListSaveDialog;
    SaveDialog MusikSaveDialog;

    // --- menu ---
    MainMenu MainMenu1{this, "MainMenu1"};
    MenuItem DateiItem{&MainMenu1, "DateiItem", "&Datei"};
    MenuItem FileNewItem{&DateiItem, "FileNewItem", "&Neu", "Ctrl+N"};
    MenuItem FileOpenItem{&DateiItem, "FileOpenItem", "Ö&ffnen", "Ctrl+O"};
    MenuItem FileSaveItem{&DateiItem, "FileSaveItem", "&Speichern", "Ctrl+S"};
    MenuItem FileSep1{&DateiItem, "FileSep1", "-"};
    MenuItem FileSearchItem{&DateiItem, "FileSearchItem", "D&urchsuchen"};
    MenuItem SuchItem{&DateiItem, "SuchItem", "Suchmethode"};
    MenuItem FileSaveAsItem{&DateiItem, "FileSaveAsItem", "Speichern &unter"};
    MenuItem FileSep2{&DateiItem, "FileSep2", "-"};
    MenuItem FileExitItem{&DateiItem, "FileExitItem", "&Beenden", "Alt+X"};

    MenuItem BearbeitenItem{&MainMenu1, "BearbeitenItem", "&Bearbeiten"};
    MenuItem CutItem{&BearbeitenItem, "CutItem", "&Ausschneiden", "Ctrl+X"};
    MenuItem CopyItem{&BearbeitenItem, "CopyItem", "&Kopieren", "Ctrl+C"};
    MenuItem PasteItem{&BearbeitenItem, "PasteItem", "&Einfügen", "Ctrl+V"};
    MenuItem ResetItem{&BearbeitenItem, "ResetItem", "Zurücksetzen"};
    MenuItem UndoresetItem{&BearbeitenItem, "UndoresetItem", "Wiederherstellen"};
    MenuItem EditSep1{&BearbeitenItem, "EditSep1", "-"};
    MenuItem StartpreviewItem{&BearbeitenItem, "StartpreviewItem", "Start Preview"};
    MenuItem StartMidiItem{&BearbeitenItem, "StartMidiItem", "Start Padlink"};

    MenuItem AuswahlItem{&MainMenu1, "AuswahlItem", "&Auswahl"};
    MenuItem VorSeiteItem{&AuswahlItem, "VorSeiteItem", "Vorherige Seite"};
    MenuItem NachSeiteItem{&AuswahlItem, "NachSeiteItem", "Nächste Seite"};
    MenuItem VorhoerItem{&AuswahlItem, "VorhoerItem", "Vor&hören", "Ctrl+H"};
    MenuItem VorhoerwItem{&AuswahlItem, "VorhoerwItem", "Weiter/Vorh.", "Ctrl+Y"};
    MenuItem AddItem{&AuswahlItem, "AddItem", "&Add", "Ctrl+Ins"};

    MenuItem PlayerItem{&MainMenu1, "PlayerItem", "&Player"};
    MenuItem PlayItem{&PlayerItem, "PlayItem", "&Play", "Ctrl+R"};
    MenuItem StopItem{&PlayerItem, "StopItem", "&Stop", "Ctrl+T"};
    MenuItem PauseItem{&PlayerItem, "PauseItem", "Pause", "Ctrl+F2"};
    MenuItem Stop2Item{&PlayerItem, "Stop2Item", "Stop 2", "Ctrl+B"};
    MenuItem LauterItem{&PlayerItem, "LauterItem", "Lauter", "Ctrl+F4"};
    MenuItem LeiserItem{&PlayerItem, "LeiserItem", "Leiser", "Ctrl+F3"};
    MenuItem PlayerSep1{&PlayerItem, "PlayerSep1", "-"};
    MenuItem MoveTopItem{&PlayerItem, "MoveTopItem", "Move &Top"};
    MenuItem MoveUpItem{&PlayerItem, "MoveUpItem", "Move &Up"};
    MenuItem MoveDownItem{&PlayerItem, "MoveDownItem", "Move &Down"};
    MenuItem DelItem{&PlayerItem, "DelItem", "&Delete", "Ctrl+Del"};

    MenuItem OptionenItem{&MainMenu1, "OptionenItem", "&Optionen"};
    MenuItem SchriftgroesserItem{&OptionenItem, "SchriftgroesserItem", "Schrift ver&größern", "Ctrl+F10"};
    MenuItem SchriftkleinerItem{&OptionenItem, "SchriftkleinerItem", "Schrift ver&kleinern", "Ctrl+F9"};
    MenuItem FarbehellItem{&OptionenItem, "FarbehellItem", "&Hell", "Ctrl+F6"};
    MenuItem FarbedunkelItem{&OptionenItem, "FarbedunkelItem", "&Dunkel", "Ctrl+F5"};
    MenuItem Schrift1Item{&OptionenItem, "Schrift1Item", "Schrift Allgemein"};
    MenuItem Schrift2Item{&OptionenItem, "Schrift2Item", "Schrift TextBoxen"};
    MenuItem Farbe1Item{&OptionenItem, "Farbe1Item", "Farbe Hintergrund"};
    MenuItem Farbe2Item{&OptionenItem, "Farbe2Item", "Farbe Textboxen"};
    MenuItem OptSep1{&OptionenItem, "OptSep1", "-"};
    MenuItem TakeoverItem{&OptionenItem, "TakeoverItem", "&Takeover"};
    MenuItem SoundkarteItem{&OptionenItem, "SoundkarteItem", "&Soundkarte"};
    MenuItem EqualizerItem{&OptionenItem, "EqualizerItem", "Equalizer", "Ctrl+E"};
    MenuItem OptSep2{&OptionenItem, "OptSep2", "-"};
    MenuItem LautheitItem{&OptionenItem, "LautheitItem", "Lautheit angleichen"};
    MenuItem ZiellautheitItem{&OptionenItem, "ZiellautheitItem", "Ziellautheit"};
    std::vector<std::unique_ptr<MenuItem>> ZielItems;  // -23 .. -8 LUFS, radio items

    MenuItem HilfeItem{&MainMenu1, "HilfeItem", "&Hilfe"};
    MenuItem HelpInhaltItem{&HilfeItem, "HelpInhaltItem", "&Inhalt"};
    MenuItem HelpAboutItem{&HilfeItem, "HelpAboutItem", "Inf&o..."};

    // --- popup menus ---
    PopupMenu DateiPopupMenu{this, "DateiPopupMenu"};
    MenuItem VorhoerPuItem{&DateiPopupMenu, "VorhoerPuItem", "Vorhören"};
    MenuItem AddPuItem{&DateiPopupMenu, "AddPuItem", "Hinzufügen"};
    MenuItem SaveAsPuItem{&DateiPopupMenu, "SaveAsPuItem", "Speicherm"};
    MenuItem HelpPuItem{&DateiPopupMenu, "HelpPuItem", "Hilfe"};
    PopupMenu PlayPopupMenu{this, "PlayPopupMenu"};
    MenuItem PlayPuItem{&PlayPopupMenu, "PlayPuItem", "Play"};
    MenuItem VorhoerPlayPuItem{&PlayPopupMenu, "VorhoerPlayPuItem", "Vorhören"};
    MenuItem DelPuItem{&PlayPopupMenu, "DelPuItem", "&Entfernen"};
    MenuItem HelpPlayPuItem{&PlayPopupMenu, "HelpPlayPuItem", "Hilfe"};

    // --- tool bar ---
    ToolBar ToolBar1{this, "ToolBar1"};
    ToolButton NeuToolButton{&ToolBar1, "NeuToolButton", "&Neu"};
    ToolButton OeffnenToolButton{&ToolBar1, "OeffnenToolButton", "Ö&ffnen"};
    ToolButton SpeichernToolButton{&ToolBar1, "SpeichernToolButton", "&Speichern"};
    ToolButton VorToolButton{&ToolBar1, "VorToolButton", "Vorherige Seite"};
    ToolButton NachToolButton{&ToolBar1, "NachToolButton", "Nächste Seite"};
    ToolButton GroesserToolButton{&ToolBar1, "GroesserToolButton", "Schrift ver&größern"};
    ToolButton InhaltToolButton{&ToolBar1, "InhaltToolButton", "&Inhalt"};

    // --- status bar ---
    StatusBar StatusBar1{this, "StatusBar1"};

    // --- title selection ---
    GroupBox AuswahlGroupBox{this, "AuswahlGroupBox", "Auswahl"};
    Edit SuchEdit{&AuswahlGroupBox, "SuchEdit"};
    Button SuchButton{&AuswahlGroupBox, "SuchButton", "Suchen"};
    Label NichtgefundenLabel{&AuswahlGroupBox, "NichtgefundenLabel", "Nichts gefunden"};
    Button GenreButton{&AuswahlGroupBox, "GenreButton", "Genre"};
    CheckBox ChartsCheckBox{&AuswahlGroupBox, "ChartsCheckBox", "Charts"};
    CheckBox TitIntCheckBox{&AuswahlGroupBox, "TitIntCheckBox", "<->"};
    std::vector<std::unique_ptr<Button>> LetterButtons;  // Button0, AButton .. ZButton
    ListBox DateiListBox{&AuswahlGroupBox, "DateiListBox"};
    ListBox GenreListBox{&AuswahlGroupBox, "GenreListBox"};

    // --- player ---
    GroupBox PlayerGroupBox{this, "PlayerGroupBox", "Player"};
    Label MpmLabel{&PlayerGroupBox, "MpmLabel", "Stop"};
    Label DauerLabel{&PlayerGroupBox, "DauerLabel", "00:00.0"};
    Label Countdown1Label{&PlayerGroupBox, "Countdown1Label", "00:00.0"};
    Label Countdown2Label{&PlayerGroupBox, "Countdown2Label", "00:00.0"};
    Label Titel1Label{&PlayerGroupBox, "Titel1Label"};
    Label Titel2Label{&PlayerGroupBox, "Titel2Label"};
    Label InterpretLabel{&PlayerGroupBox, "InterpretLabel"};
    Label AlbumLabel{&PlayerGroupBox, "AlbumLabel"};
    Label JahrLabel{&PlayerGroupBox, "JahrLabel"};
    // Tempo and loudness of the titles on the decks (tmplay_analysis.cpp).
    Label DeckAnalyseLabel{&PlayerGroupBox, "DeckAnalyseLabel"};
    ScrollBar UeberblendScrollBar{&PlayerGroupBox, "UeberblendScrollBar"};
    Label UeberblendLabel{&PlayerGroupBox, "UeberblendLabel", " 5.0 Sek"};
    TrackBar LsTrackBar{&PlayerGroupBox, "LsTrackBar"};
    TrackBar CrossTrackBar{&PlayerGroupBox, "CrossTrackBar"};
    SpeedButton NextSpeedButton{&PlayerGroupBox, "NextSpeedButton", "Next"};
    SpeedButton PlaySpeedButton{&PlayerGroupBox, "PlaySpeedButton", "Play"};
    SpeedButton Stop2SpeedButton{&PlayerGroupBox, "Stop2SpeedButton", "Stop2"};
    CheckBox EinzelnCheckBox{&PlayerGroupBox, "EinzelnCheckBox", "Einzelne"};
    CheckBox ZufallCheckBox{&PlayerGroupBox, "ZufallCheckBox", "Zufall"};
    ListBox PlayListBox{&PlayerGroupBox, "PlayListBox"};

    // --- the column between the boxes ---
    SpeedButton Play1SpeedButton{this, "Play1SpeedButton", ">"};
    SpeedButton StopSpeedButton{this, "StopSpeedButton", "[]"};
    SpeedButton PauseSpeedButton{this, "PauseSpeedButton", "||"};
    SpeedButton AddSpeedButton{this, "AddSpeedButton", "+"};
    SpeedButton TopSpeedButton{this, "TopSpeedButton", "T"};
    SpeedButton UpSpeedButton{this, "UpSpeedButton", "^"};
    SpeedButton DownSpeedButton{this, "DownSpeedButton", "v"};
    SpeedButton DelSpeedButton{this, "DelSpeedButton", "x"};
    SpeedButton VorhoerSpeedButton{this, "VorhoerSpeedButton", "V"};
    SpeedButton VorhoerwSpeedButton{this, "VorhoerwSpeedButton", "W"};

    // --- hidden boxes ---
    GroupBox SuchmethodeGroupBox{this, "SuchmethodeGroupBox", "Suchmethode"};
    RadioButton DateinamenRadioButton{&SuchmethodeGroupBox, "DateinamenRadioButton", "Dateinamen"};
    RadioButton ID3TagRadioButton{&SuchmethodeGroupBox, "ID3TagRadioButton", "ID3-Tag"};
    Button SuchmethodeAbbrButton{&SuchmethodeGroupBox, "SuchmethodeAbbrButton", "&Abbr."};
    Button SuchmethodeOKButton{&SuchmethodeGroupBox, "SuchmethodeOKButton", "&OK"};

    GroupBox TakeoverGroupBox{this, "TakeoverGroupBox", "Takeover"};
    CheckBox TOCheckBox{&TakeoverGroupBox, "TOCheckBox", "Aktiv"};
    TrackBar TOLSTrackBar{&TakeoverGroupBox, "TOLSTrackBar"};
    Label TOLSLabel{&TakeoverGroupBox, "TOLSLabel", "50 %"};
    Image CrossImage{&TakeoverGroupBox, "CrossImage"};
    TrackBar CrossxTrackBar{&TakeoverGroupBox, "CrossxTrackBar"};
    Button TOOKButton{&TakeoverGroupBox, "TOOKButton", "&OK"};

    GroupBox SoundGroupBox{this, "SoundGroupBox", "Soundkarten"};
    ListBox SKListBox{&SoundGroupBox, "SKListBox"};
    Button SoundButton{&SoundGroupBox, "SoundButton", "Soundk."};
    Button SoundOKButton{&SoundGroupBox, "SoundOKButton", "OK"};

    // --- timers ---
    Timer StartTimer;
    Timer CheckTimer;
    Timer UBcTimer;
    Timer UBlTimer;
    Timer PostTimer;

    // --- remote control (tmplay_remote.cpp) ---
    // The window messages of the controller companion and of the preview: a
    // command code of the orvelia_cmd table, else a packed MIDI message.
    // Everything here runs on the window's thread, like every other handler.
    void RemoteCommand(std::uint32_t w, std::int32_t l);
    void RadTimerTimer();
    void connectRemote();
    // Every 50 ms, while the controller companion runs: unfinished jog turns
    // fade away.
    Timer RadTimer;
    int FileJog = 0;      // jog accumulator of the title list
    int PlaylistJog = 0;  // jog accumulator of the playlist (wheel and move)
    // The remote take-over's own remembered positions (11/12, note 33). The
    // cross-fade one starts as the stored value; the volume is given back only
    // while the remote take-over holds it lowered.
    int RemoteVolumeMemo = 64, RemoteCrossMemo = 10;
    bool RemoteVolumeHeld = false;

    // --- title analysis (tmplay_analysis.cpp) ---
    // Loudness and tempo of every title, measured in the background from
    // the program's start on (TonelloProgram::start calls startAnalysis).
    // Analyser belongs to the window's thread; its worker owns the rest.
    void startAnalysis();
    // After a scan replaced the lists: their titles are the work from now on.
    void analyseAfterScan();
    void AnalyseTimerTimer();
    // Once a second: the progress in the status bar's third panel.
    Timer AnalyseTimer;
    std::unique_ptr<analysis::BackgroundAnalyser> Analyser;
    // Equal loudness ("Lautheit", "Ziellautheit"): each deck's title at the
    // target, on top of volume, cross-fade and equalizer.
    bool Lautheit = false;
    int Ziellautheit = -14;
    void LautheitItemClick();
    void ZielItemClick(int lufs);
    // Called as a deck's stream is made: the title's analysis is looked up
    // (one stat) and its gain set.
    void applyLevelGain(StreamHandle h, const std::string& path);
    void refreshLevelGains();
    // The analysis of each stream's title as it was made (empty: none).
    std::map<StreamHandle, std::optional<analysis::AnalysisRecord>> StreamTitles;
    // "128.0 BPM  -9.2 LUFS" for a record, "(nicht lesbar)" for an undecodable
    // title, "" without a record.
    static std::string analysisText(const std::optional<analysis::AnalysisRecord>& r);
    void connectAnalysis();

    // The ten speed buttons that FormResize moves.
    std::array<SpeedButton*, 10> columnButtons();

private:
    void designControls();
    void wireDecks();
    Deck& deck(int n) { return Decks[static_cast<std::size_t>(n - 1)]; }
    void freeStream(StreamHandle& h);
    void deckError(const char* text);
    void designMenus();
    void connectScan();
    void determineFolders();
    void readSettings();
    void writeSettings();
    void closeDown();
    std::int32_t windowMessage(const WindowMessage& m);

    void connectEqualizer();
    void connectSoundBox();
    void connectOptions();
    void connectHelp();
    void wirePlaylist();

    Services& svc_;
    TJNForm* jnForm_ = nullptr;
    TEqForm* eqForm_ = nullptr;
    THelpForm* helpForm_ = nullptr;
    TAboutBox* aboutBox_ = nullptr;
};

}  // namespace qb::tonello
