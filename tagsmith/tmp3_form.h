#pragma once
// The main window "Tagsmith" of the tag editor: the tag fields of the group
// "Id3-Tag", the output settings of the group "Speichern", the menus and tool
// bar, the loaders of MP3, WAV, placeholder and folder, the building of the
// output file name and the menu state.
//
// Everything runs on the user-interface thread; the form owns the program's
// state (folders, the loaded file, the MP3 buffer and the save mode).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/timer.h"
#include "platform/services.h"
#include "tagsmith/mp3_buffer.h"

namespace qb::tagsmith {

class TAboutBox;
class THelpForm;
class TTextForm;
class TWaveForm;

class TMp3Form : public Form {
public:
    explicit TMp3Form(Services& services);
    ~TMp3Form() override;

    // Start: place the window, find the folders, read the window's settings,
    // fill the genre list.
    void FormCreate();
    // The other windows, made after the main window.
    void setWindows(TAboutBox* about, THelpForm* help, TTextForm* text, TWaveForm* wave);
    // Closing writes the eight window settings.
    void FormClose();

    // Loading.
    void ladedatei(const std::string& dname);
    void ladeordner(const std::string& p);
    void lademp3(const std::string& p);
    void ladewavdatei(const std::string& p);
    void lademp0(const std::string& p);
    void setzedateiname();
    void setzemenu(bool ein);
    // Apply one track list line: track, artist and title, or the album.
    void setzedaten(const std::string& ze);
    // Decoding and saving through lame.
    // Runs lame with args and waits for it, turning the busy indicator and
    // letting the window work every 250 ms; true when lame ended with exit
    // code 0. Its output is kept in lameOutput.
    bool starteLame(const std::vector<std::string>& args);
    // "Temp.mp3" -> lame --decode -> "Temp.wav" -> the wave window.
    void mp3zuwave();
    // "Temp.wav" -> lame -> the output path, through a temporary file beside
    // it. replace names the existing file (as its folder lists it) that the
    // new one replaces, keeping its permissions; empty: a file that has the
    // output name by then stays, and the save fails.
    bool wavezump3(const std::string& replace = {});
    void speichern();
    bool speichertag();
    bool speichermp0();
    // The output path of a save: the folder shown and the file name field.
    std::string outputPath() const;
    // The batch run: one step of the chain every 3 seconds while "Auto" is on.
    void AutoTimerTimer();

    // Handlers.
    void FileNewItemClick();
    void FileOpenItemClick();
    void FileSaveItemClick();
    void FileSaveAsItemClick();
    void FileExitItemClick();
    void WaveItemClick();
    void ZurueckItemClick();
    void VorItemClick();
    void NormalItemClick();
    void TextItemClick();
    void TauschItemClick();
    void HelpItemClick();
    void HelpAboutItemClick();
    void EditChange();
    void EditExit();
    void TitelnrUCheckBoxClick();
    void TitelnrCheckBoxClick();
    void GenreClick();
    void OrdnerCheckBoxClick();
    // F1 on a control or item, or "Inhalt": the help window with that context.
    void helpRequest(int context);

    // Program-wide state.
    std::string workFolder;
    std::string standardFolder;
    std::string sourceFolder;
    std::string currentFile;
    // The file whose title is loaded (MP3, WAV or placeholder); an MP3 is the
    // only existing file a re-encoding may replace without asking.
    std::string loadedFile;
    Mp3Buffer mp3;        // the loaded MP3 without a leading ID3v2 tag
    bool mp3Cut = false;  // the loaded MP3 was longer than the buffer (cleared by every load)
    // "Temp.wav" holds the whole sound of the loaded title (written by the
    // WAV copy or the decoder); what is encoded when the sound did not fit
    // into the wave buffer.
    bool tempWavWhole = false;
    // The decoder left less sound than its header states (a disk that filled
    // up): the part is shown, never saved (cleared by every load).
    bool soundCut = false;
    int sourceBitrate = 0;
    bool directTagMode = false;
    bool placeholderMode = false;
    bool saveAllowed = false;
    int autoStep = 0;
    std::string lameOutput;  // what the last lame run wrote
    static constexpr const char* kSaveError = "Fehler beim Speichern";
    static constexpr const char* kNoSound = "Dieser Titel hat keinen Klang, der gespeichert werden könnte.";
    static constexpr const char* kLame = "lame";

    // Menus.
    MainMenu MainMenu1{this, "MainMenu1"};
    MenuItem FileMenu{&MainMenu1, "FileMenu", "&Datei"};
    MenuItem FileNewItem{&FileMenu, "FileNewItem", "&Neu", "Ctrl+N"};
    MenuItem FileOpenItem{&FileMenu, "FileOpenItem", "Ö&ffnen", "Ctrl+O"};
    MenuItem FileSaveItem{&FileMenu, "FileSaveItem", "&Speichern", "Ctrl+S"};
    MenuItem FileSaveAsItem{&FileMenu, "FileSaveAsItem", "Speichern &unter..."};
    MenuItem FileSep1{&FileMenu, "FileSep1", "-"};
    MenuItem FileExitItem{&FileMenu, "FileExitItem", "&Beenden", "Alt+X"};
    MenuItem EditMenu{&MainMenu1, "EditMenu", "&Bearbeiten"};
    MenuItem WaveItem{&EditMenu, "WaveItem", "&Wave"};
    MenuItem ZurueckItem{&EditMenu, "ZurueckItem", "&Zurück"};
    MenuItem VorItem{&EditMenu, "VorItem", "&Vor"};
    MenuItem NormalItem{&EditMenu, "NormalItem", "&Normal"};
    MenuItem TextItem{&EditMenu, "TextItem", "Te&xt"};
    MenuItem TauschItem{&EditMenu, "TauschItem", "&Tauschen"};
    MenuItem HelpMenu{&MainMenu1, "HelpMenu", "&Hilfe"};
    MenuItem HelpItem{&HelpMenu, "HelpItem", "&Inhalt"};
    MenuItem HelpAboutItem{&HelpMenu, "HelpAboutItem", "&Info..."};

    // Tool bar.
    ToolBar ToolBar1{this, "ToolBar1"};
    ToolButton NewToolButton{&ToolBar1, "NewToolButton", "Neu"};
    ToolButton OpenToolButton{&ToolBar1, "OpenToolButton", "Öffnen"};
    ToolButton SaveToolButton{&ToolBar1, "SaveToolButton", "Speichern"};
    ToolButton Sep1ToolButton{&ToolBar1, "Sep1ToolButton"};
    ToolButton ZurueckToolButton{&ToolBar1, "ZurueckToolButton", "Zurück"};
    ToolButton VorToolButton{&ToolBar1, "VorToolButton", "Vor"};
    ToolButton NormalToolButton{&ToolBar1, "NormalToolButton", "Normal"};
    ToolButton TextToolButton{&ToolBar1, "TextToolButton", "Text"};
    ToolButton TauschToolButton{&ToolBar1, "TauschToolButton", "Tauschen"};
    Label WaitLabel{&ToolBar1, "WaitLabel", "."};

    // The tag fields.
    GroupBox Id3GroupBox{this, "Id3GroupBox", "Id3-Tag"};
    Label KuenstlerLabel{&Id3GroupBox, "KuenstlerLabel", "&Künstler:"};
    Edit KuenstlerEdit{&Id3GroupBox, "KuenstlerEdit"};
    Label TitelLabel{&Id3GroupBox, "TitelLabel", "&Titel:"};
    Edit TitelEdit{&Id3GroupBox, "TitelEdit"};
    Label AlbumLabel{&Id3GroupBox, "AlbumLabel", "&Album:"};
    Edit AlbumEdit{&Id3GroupBox, "AlbumEdit"};
    Label KommentarLabel{&Id3GroupBox, "KommentarLabel", "K&omment.:"};
    Edit KommentarEdit{&Id3GroupBox, "KommentarEdit"};
    Label JahrLabel{&Id3GroupBox, "JahrLabel", "&Jahr:"};
    MaskEdit JahrMaskEdit{&Id3GroupBox, "JahrMaskEdit"};
    Label TitelnrLabel{&Id3GroupBox, "TitelnrLabel", "Titel&nummer:"};
    MaskEdit TitelnrMaskEdit{&Id3GroupBox, "TitelnrMaskEdit"};
    Label GenreLabel{&Id3GroupBox, "GenreLabel", "&Genre:"};
    ComboBox GenreComboBox{&Id3GroupBox, "GenreComboBox"};
    Image CoverImage{&Id3GroupBox, "CoverImage"};

    // The output settings.
    GroupBox SpeichernGroupBox{this, "SpeichernGroupBox", "Speichern"};
    Label OrdnerLabel{&SpeichernGroupBox, "OrdnerLabel", "Ordner:"};
    Label OrdnerxLabel{&SpeichernGroupBox, "OrdnerxLabel"};
    CheckBox OrdnerCheckBox{&SpeichernGroupBox, "OrdnerCheckBox", "Standard"};
    Label DateinameLabel{&SpeichernGroupBox, "DateinameLabel", "&Dateiname:"};
    Edit DateinameEdit{&SpeichernGroupBox, "DateinameEdit"};
    CheckBox TitelnrUCheckBox{&SpeichernGroupBox, "TitelnrUCheckBox", "Übern."};
    CheckBox TitelnrRCheckBox{&SpeichernGroupBox, "TitelnrRCheckBox", "Rückw."};
    CheckBox Titelnr1stCheckBox{&SpeichernGroupBox, "Titelnr1stCheckBox", "einstellig"};
    CheckBox GenreCheckBox{&SpeichernGroupBox, "GenreCheckBox", "Genre"};
    Label BitrateLabel{&SpeichernGroupBox, "BitrateLabel", "Bitrate:"};
    Label BitratexLabel{&SpeichernGroupBox, "BitratexLabel", "---"};
    ComboBox BitrateComboBox{&SpeichernGroupBox, "BitrateComboBox"};
    BitBtn SaveBitBtn{&SpeichernGroupBox, "SaveBitBtn", "&Speichern"};

    StatusBar StatusBar1{this, "StatusBar1"};
    // Hidden: the sorted full paths of the audio files of sourceFolder.
    ListBox DateiListBox{this, "DateiListBox"};

    OpenDialog OpenDialog1;
    SaveDialog SaveDialog1;
    Timer AutoTimer;

private:
    void design();
    void setzemenuFields(bool ein);
    void clearForMp3();
    // Load an entry of the file list by its extension.
    void ladeEintrag(const std::string& path);
    bool waveLoaded() const;
    void setCaptionFromPath(const std::string& p);
    // Moves currentFile to the output path unless it is there already; false
    // (nothing moved) when another file has that name or the move fails.
    bool moveToOutput(const std::string& out);
    // Whether a re-encoding may write to out: a new name, the loaded MP3
    // itself (in any capitals, unless read-only) or a name confirmed in
    // "Speichern unter..." go ahead; for any other existing file, also one
    // whose name differs only in capitals, the user is asked (Keep when they
    // say no). existing: the file that would be replaced, as listed.
    enum class Target { NewFile, Replace, Keep };
    Target saveTarget(const std::string& out, std::string& existing);
    void saveError();

    bool lameRunning_ = false;      // starteLame is waiting (it does not nest)
    bool settingMenus_ = false;     // setzemenu moves the focus: leaving a field rebuilds no name
    std::string replaceConfirmed_;  // the path "Speichern unter..." confirmed while it saves

    Services& services_;
    TAboutBox* about_ = nullptr;
    THelpForm* help_ = nullptr;
    TTextForm* text_ = nullptr;
    TWaveForm* wave_ = nullptr;
};

}  // namespace qb::tagsmith
