#pragma once
// The window "Preview" of Tonello_Preview: a title handed over by Tonello
// (by page and record of a list file, or by its path) plays on the second
// sound card; the operator winds through it and marks where its intro ends
// (Intro) and its outro begins (Outro), written into the title's record.
//
// Everything runs on the user-interface thread: the message handler, the
// timers and the button handlers. The audio engine mixes on its own thread
// from buffers made here.

#include <array>
#include <cstdint>
#include <string>

#include "platform/audio/audio_engine.h"
#include "platform/controls/controls.h"
#include "platform/messages/message_bus.h"
#include "platform/services.h"
#include "tonello/library/list_file.h"

namespace qb {
class TJNForm;
class THelpForm;
}  // namespace qb

namespace qb::preview {

inline constexpr const char* kSettingsKey = "Software\\Quillbrook\\Orvelia";
inline constexpr int kHelpContext = 20000;

// Milliseconds as the preview shows them: minutes right-aligned in two
// characters, ":", seconds with one decimal and a leading zero (" 3:05.3").
std::string previewTimeText(std::int64_t ms);

// The output gain of a volume bar position (0 loud .. 127 silent): the
// channel volume 65024 − 512 × position, relative to that of position 0.
float previewGain(int position);

class TPreviewForm : public Form {
public:
    explicit TPreviewForm(Services& services);
    ~TPreviewForm() override;

    // The windows made after this one. Set by the program before it runs.
    void setCompanions(TJNForm* jnForm, THelpForm* helpForm) {
        jnForm_ = jnForm;
        helpForm_ = helpForm;
    }

    // --- life cycle ---
    void FormCreate();
    void FormCloseQuery(bool& canClose);
    void HideTimerTimer();
    void PlayTimerTimer();
    // The desktop session ends (SIGTERM, SIGINT): close without asking.
    void sessionEnd();

    // --- titles ---
    void LoadPageList();
    // After a rescan (command 9) the title playing from a list may stand at
    // another page and record: its marks follow its file there.
    void findTitleAgain();
    void PlayTitle();
    void StopTitle();
    // Opens the title for playing (an MP3 through its copy at CopyPath).
    void copytoprev(const std::string& file);
    void EnableButtons(bool enabled);

    // --- handlers ---
    void PlayBitBtnClick();
    void VorBitBtnClick();
    void ZurueckBitBtnClick();
    void StopBitBtnClick();
    void IntroBitBtnClick();
    void EndeBitBtnClick();
    void OuttroBitBtnClick();
    void ResetBitBtnClick();
    void CloseItemClick();
    void HelpItemClick();
    void LsTrackBarChange();
    std::int32_t windowMessage(const WindowMessage& m);

    // --- state ---
    int PreviewPage = 100;
    int PreviewRecord = 0;
    std::string PreviewPath;
    bool TitleLoaded = false;
    bool QuietClose = false;
    StreamHandle PreviewStream = 0;
    std::int64_t PreviewLength = 0;    // ms
    std::int64_t PreviewPosition = 0;  // ms
    // The marks of the title playing as they are stored (ms; 0 none); the
    // time bar's selection shows them.
    std::int32_t MarkIntro = 0;
    std::int32_t MarkOutro = 0;
    int PreviewWaveDevice = 0;
    int PreviewDevice = -1;   // the output the audio plays on (-1 default)
    bool AudioReady = false;  // an output could be opened
    std::array<std::string, 100> PageNames;
    std::string DataFolder;
    std::string ListPath;
    std::string CopyPath;
    std::string DeviceName = "XXX";
    std::string PlayedFile;  // Pfad of the title playing from a list file
    WindowHandle Handle = 0;

    // --- controls ---
    Label InterpretLabel{this, "InterpretLabel"};
    Label DauerLabel{this, "DauerLabel", "00:00.0"};
    Label CountdownLabel{this, "CountdownLabel", "00:00.0"};
    Label JahrLabel{this, "JahrLabel", "2000"};
    Label AlbumLabel{this, "AlbumLabel", "Album"};
    TrackBar PlayTrackBar{this, "PlayTrackBar"};
    TrackBar LsTrackBar{this, "LsTrackBar"};
    Button PlayBitBtn{this, "PlayBitBtn", "&Play"};
    Button VorBitBtn{this, "VorBitBtn", "&Vor"};
    Button ZurueckBitBtn{this, "ZurueckBitBtn", "&Zur"};
    Button StopBitBtn{this, "StopBitBtn", "&Stop"};
    Button IntroBitBtn{this, "IntroBitBtn", "&In"};
    Button EndeBitBtn{this, "EndeBitBtn", "&Ende"};
    Button OuttroBitBtn{this, "OuttroBitBtn", "&Out"};
    Button ResetBitBtn{this, "ResetBitBtn", "&Res"};
    ListBox GenreListBox{this, "GenreListBox"};
    Timer PlayTimer;
    Timer HideTimer;
    PopupMenu PopupMenu1{this, "PopupMenu"};
    MenuItem StopItem{&PopupMenu1, "StopItem", "Stop/verkleinern"};
    MenuItem HelpItem{&PopupMenu1, "HelpItem", "Hilfe"};
    MenuItem Sep1{&PopupMenu1, "N1", "-"};
    MenuItem CloseItem{&PopupMenu1, "CloseItem", "Beenden", "Alt+X"};

private:
    void design();
    void readSettings();
    void writeSettings();
    void chooseDevice();
    // The current position in ms, rounded, not below 0.
    std::int64_t positionMs() const;
    void seekMs(std::int64_t ms);
    // Writes a mark of the title playing from a list file; tells the user
    // when the list changed under it, the record is gone or the write failed.
    // True when the mark is stored.
    bool writeMark(RecordField field, std::int32_t ms);
    // The intro of a title by path goes to Tonello, which keeps it.
    bool sendIntroToTonello(std::int32_t ms);
    void showMarks();
    // Copies an MP3 title to CopyPath; false (and said why) when no whole
    // copy could be made, and then no copy is left.
    bool copyTitle(const std::string& file);
    void showError(const std::string& text);

    Services& svc_;
    TJNForm* jnForm_ = nullptr;
    THelpForm* helpForm_ = nullptr;
};

}  // namespace qb::preview
