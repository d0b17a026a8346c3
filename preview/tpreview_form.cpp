// The preview window: start-up with the choice of the output, the titles,
// the buttons, the messages from Tonello and the close question.
#include "preview/tpreview_form.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/controls/dialogs.h"
#include "platform/core/event_loop.h"
#include "platform/core/regular_file.h"
#include "platform/core/text.h"
#include "platform/settings/settings_key.h"
#include "platform/system/known_folders.h"
#include "shared/forms/help_form.h"
#include "shared/forms/jn_form.h"
#include "shared/id3/id3_reader.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/commands.h"
#include "shared/protocol/midi.h"
#include "shared/protocol/senders.h"
#include "shared/protocol/title_address.h"
#include "tonello/library/library_folders.h"
#include "tonello/library/list_file_names.h"
#include "tonello/library/title_paths.h"

namespace qb::preview {

namespace fs = std::filesystem;

namespace {
// Messages for the mark and play paths: kListChanged when the record at that place now names a
// different file, kNoRecord when the record index lies past the end of the list, kWriteFailed when
// the list file cannot be opened or the write fails.
constexpr const char* kListChanged = "Die Titelliste wurde geändert. Die Marke wurde nicht gespeichert.";
constexpr const char* kNoRecord = "Ein-/Ausgabefehler: Der Titel steht nicht mehr in der Liste.";
constexpr const char* kWriteFailed = "Ein-/Ausgabefehler: Die Marke konnte nicht gespeichert werden.";
}  // namespace

// Formats milliseconds as minutes:seconds.tenths, cutting off rather than rounding; for example
// 125,678 ms gives 1256 tenths, so 2 minutes and 56 tenths left, printed as " 2:05.6". A negative
// value prints as " 0:00.0".
std::string previewTimeText(std::int64_t ms) {
    if (ms < 0) ms = 0;
    const std::int64_t tenths = ms / 100;
    const std::int64_t minutes = tenths / 600;
    const std::int64_t rest = tenths % 600;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%2lld:%02lld.%lld", static_cast<long long>(minutes),
                  static_cast<long long>(rest / 10), static_cast<long long>(rest % 10));
    return buf;
}

// Maps the volume slider linearly to a gain, with higher positions quieter: 0 gives 1.0, 64 gives
// 32256/65024 ≈ 0.496, and 127 gives 0 because 512 × 127 = 65024. Out-of-range positions are
// clamped first.
float previewGain(int position) {
    position = std::clamp(position, 0, 127);
    return static_cast<float>(65024 - 512 * position) / 65024.0f;
}

// PlayTimer ticks every 200 ms to update the countdown. HideTimer, switched on in FormCreate,
// minimises the window once after 3000 ms.
TPreviewForm::TPreviewForm(Services& services)
    : Form("PreviewForm", protocol::caption::Preview),
      PlayTimer(*services.loop, "PlayTimer", 200, false),
      HideTimer(*services.loop, "HideTimer", 3000, false),
      svc_(services) {
    // The controls are laid out and the form hidden before any handler is attached.
    design();
    setVisible(false);

    PlayBitBtn.onClick = [this] { PlayBitBtnClick(); };
    VorBitBtn.onClick = [this] { VorBitBtnClick(); };
    ZurueckBitBtn.onClick = [this] { ZurueckBitBtnClick(); };
    StopBitBtn.onClick = [this] { StopBitBtnClick(); };
    IntroBitBtn.onClick = [this] { IntroBitBtnClick(); };
    EndeBitBtn.onClick = [this] { EndeBitBtnClick(); };
    OuttroBitBtn.onClick = [this] { OuttroBitBtnClick(); };
    ResetBitBtn.onClick = [this] { ResetBitBtnClick(); };
    StopItem.onClick = [this] { StopBitBtnClick(); };
    HelpItem.onClick = [this] { HelpItemClick(); };
    CloseItem.onClick = [this] { CloseItemClick(); };
    LsTrackBar.onChange = [this] { LsTrackBarChange(); };
    PlayTimer.onTimer = [this] { PlayTimerTimer(); };
    HideTimer.onTimer = [this] { HideTimerTimer(); };
    onCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
    // F1 reaches the form before the focused control because design sets keyPreview. Setting key
    // to 0 keeps the control from also handling it.
    onKeyDown = [this](int& key, ShiftState) {
        if (key == key::F1) {
            key = 0;
            HelpItemClick();
        }
    };
}

// Handle is zeroed by FormCloseQuery after it unregisters, so a closed form is not unregistered
// twice here.
TPreviewForm::~TPreviewForm() {
    if (Handle) svc_.messages->unregisterWindow(Handle);
    if (PreviewStream) svc_.audio->freeStream(PreviewStream);
}

void TPreviewForm::design() {
    setBorderStyle(BorderStyle::Dialog);
    setBorderIcons(BorderIcons{false, false, false});
    setFormStyle(FormStyle::StayOnTop);
    setClientSize(392, 150);
    setFont(Font{"Arial", 10, true});
    setShowHint(true);
    setHelpContext(kHelpContext);
    keyPreview = true;

    auto hint = [](Control& c, const char* h) {
        c.setHint(h);
        c.setShowHint(true);
    };
    InterpretLabel.setBounds(8, 8, 321, 17);
    hint(InterpretLabel, "Interpret und Titel");
    AlbumLabel.setBounds(8, 28, 250, 17);
    hint(AlbumLabel, "Album");
    JahrLabel.setBounds(270, 28, 60, 17);
    hint(JahrLabel, "Jahr");
    DauerLabel.setBounds(8, 48, 80, 17);
    hint(DauerLabel, "Dauer");
    CountdownLabel.setBounds(250, 48, 80, 17);
    hint(CountdownLabel, "Countdown");
    CountdownLabel.setAlignment(Alignment::Right);

    PlayTrackBar.setBounds(4, 66, 330, 30);
    // Track-bar units are 100 ms steps. PlayTitle sets the real maximum, and StopTitle restores
    // 2000. The bar stays disabled because it only shows progress and marks.
    PlayTrackBar.setRange(0, 2000);
    PlayTrackBar.frequency = 100;
    PlayTrackBar.setEnabled(false);
    hint(PlayTrackBar, "Zeitleiste");

    LsTrackBar.setOrientation(Orientation::Vertical);
    LsTrackBar.setBounds(344, 4, 40, 142);
    LsTrackBar.setRange(0, 127);
    LsTrackBar.frequency = 20;
    LsTrackBar.tickMarks = TickMarks::Both;
    // Position 64 is the volume used when no stored value is read (gain ≈ 0.496).
    LsTrackBar.setPosition(64);
    hint(LsTrackBar, "Lautstärke");

    struct Btn {
        Button* b;
        const char* hint;
    };
    const Btn row1[] = {{&PlayBitBtn, "Play"},
                        {&VorBitBtn, "Vorspulen"},
                        {&ZurueckBitBtn, "Zurückspulen"},
                        {&StopBitBtn, "Stop und verkleinern"}};
    const Btn row2[] = {{&IntroBitBtn, "Intro setzen"},
                        {&EndeBitBtn, "Zum Ende vorspulen"},
                        {&OuttroBitBtn, "Outtro setzen"},
                        {&ResetBitBtn, "Intro und Outtro zurücksetzen"}};
    // The two rows put four 78-pixel buttons at x = 8, 90, 172 and 254, with one row at y 98 and
    // the other at y 124.
    for (int i = 0; i < 4; ++i) {
        row1[i].b->setBounds(8 + i * 82, 98, 78, 22);
        hint(*row1[i].b, row1[i].hint);
        row2[i].b->setBounds(8 + i * 82, 124, 78, 22);
        hint(*row2[i].b, row2[i].hint);
    }
    // The hidden, sorted list box only holds the list-file names. PageNames keeps the enumeration
    // order, and that order is what page numbers index.
    GenreListBox.setVisible(false);
    GenreListBox.setSorted(true);

    // Every control opens the same context menu.
    setPopupMenu(&PopupMenu1);
    for (Control* c : allControls()) c->setPopupMenu(&PopupMenu1);
}

// ---------------------------------------------------------------- start-up

void TPreviewForm::FormCreate() {
    // 1. Defaults.
    setBounds(100, 100, width(), height());
    // "XXX" stays the device name unless the settings give "PreviewSD". If no output matches,
    // chooseDevice falls back to output -1.
    DeviceName = "XXX";
    PreviewWaveDevice = 0;
    // 2./3. Data folder, stored values, no copy of an earlier run.
    DataFolder = dataFolderPath(svc_.folders->localAppData(), svc_.folders->currentDirectory());
    // Missing settings leave the current position and the default volume in place.
    readSettings();
    // A copy left from an earlier run is removed so it can never play in place of a title.
    CopyPath = DataFolder + "/Preview.mp3";
    std::error_code ec;
    fs::remove(CopyPath, ec);
    // 4. The pages.
    LoadPageList();
    // 5. Nothing shown.
    InterpretLabel.setCaption("");
    AlbumLabel.setCaption("");
    JahrLabel.setCaption("");
    // PreviewPage 100 lies past the 0–99 range that PlayTitle clamps list pages to.
    PreviewRecord = 0;
    PreviewPage = 100;
    // 6.-8. The output.
    chooseDevice();
    // 9.
    EnableButtons(false);
    HideTimer.setEnabled(true);
    // Applies the slider's volume, which may have come from the settings, to the output gain after
    // the output is chosen.
    LsTrackBarChange();

    // Registration comes last, so messages only arrive once the page list, audio and controls are
    // set up. The window is registered under its caption.
    Handle = svc_.messages->registerWindow(caption(), [this](const WindowMessage& m) { return windowMessage(m); });
}

// Each read leaves its variable untouched when the value is missing. The volume is applied only
// when it was actually read. "PreviewSD" is read here, but writeSettings never writes it.
void TPreviewForm::readSettings() {
    const SettingsKey key(*svc_.settings, kSettingsKey);
    int top = this->top(), left = this->left(), volume = LsTrackBar.position();
    key.readInteger("PreviewTop", top);
    key.readInteger("PreviewLeft", left);
    key.readString("PreviewSD", DeviceName);
    if (key.readInteger("PreviewLautstaerke", volume)) LsTrackBar.setPosition(volume);
    setBounds(left, top, width(), height());
}

// Called on every close query, even when the close is then refused, so position and volume are
// saved either way.
void TPreviewForm::writeSettings() {
    SettingsKey key(*svc_.settings, kSettingsKey);
    key.setInteger("PreviewTop", top());
    key.setInteger("PreviewLeft", left());
    key.setInteger("PreviewLautstaerke", LsTrackBar.position());
    key.write();
}

// Outputs are numbered from 1, and the scan stops at the first one whose info cannot be read.
// Names are compared on their first 31 characters only. With the default "XXX" nothing matches,
// chosen stays 0, and output -1 is used. PreviewWaveDevice then keeps 0.
void TPreviewForm::chooseDevice() {
    // The output named by "PreviewSD": an enabled one that is not the
    // system's default (the default is the main player's). Only the chosen
    // output is opened; of several with that name the last one counts.
    const std::string wanted(text::leftChars(DeviceName, 31));
    int chosen = 0;
    for (int n = 1; n <= svc_.audio->outputDeviceCount(); ++n) {
        DeviceInfo info;
        if (!svc_.audio->deviceInfo(n, info)) break;
        const bool usable = (info.flags & kDeviceEnabled) && !(info.flags & kDeviceDefault);
        if (usable && text::leftChars(info.name, 31) == wanted) chosen = n;
    }
    AudioReady = false;
    if (chosen && svc_.audio->init(chosen)) {
        AudioReady = true;
        PreviewDevice = chosen;
        PreviewWaveDevice = chosen;
    } else if (svc_.audio->init(-1)) {
        AudioReady = true;
        PreviewDevice = -1;
    } else {
        showError("Error initializing audio!");
    }
}

// A one-shot timer: it turns itself off before minimising.
void TPreviewForm::HideTimerTimer() {
    HideTimer.setEnabled(false);
    setMinimized(true);
}

// PageNames has a fixed number of slots. The first names fill them in enumeration order, and the
// remaining slots are cleared. An empty slot marks the end of the list for findTitleAgain, and
// PlayTitle plays nothing from it.
void TPreviewForm::LoadPageList() {
    GenreListBox.items().clear();
    const std::vector<std::string> names = enumerateDatFiles(DataFolder);
    for (const std::string& n : names) GenreListBox.items().add(n);
    for (std::size_t i = 0; i < PageNames.size(); ++i) PageNames[i] = i < names.size() ? names[i] : std::string();
}

// After the lists are reloaded, the played title may sit at another page or record. Searching by
// its path moves PreviewPage, PreviewRecord and ListPath, so later marks go to the new place. This
// applies only to titles played from a list.
void TPreviewForm::findTitleAgain() {
    if (PreviewPage >= protocol::kPageByPath || PlayedFile.empty()) return;
    // Pages are collected up to the first empty name, so an index into pages equals the same index
    // into PageNames.
    std::vector<std::string> pages;
    for (const std::string& name : PageNames) {
        if (name.empty()) break;
        pages.push_back(name);
    }
    const auto found = findTitlesByPath(DataFolder, pages, {PlayedFile});
    if (found.empty()) return;  // gone: a mark then says the list changed
    // When the path appears more than once, the first entry of the result is used.
    const TitleAddress at = found.begin()->second;
    PreviewPage = at.page;
    PreviewRecord = static_cast<int>(at.record);
    ListPath = DataFolder + "/" + pages[static_cast<std::size_t>(at.page)];
}

// ------------------------------------------------------------------ titles

void TPreviewForm::PlayTitle() {
    // Clears the previous title, stream and labels first, so every early return below leaves an
    // empty window.
    StopTitle();
    std::int32_t intro = 0, outro = 0;
    std::string file;
    PlayedFile.clear();
    // A title by path comes from the CopyData message and carries no intro or outro. PlayedFile
    // stays empty for it.
    if (PreviewPage >= protocol::kPageByPath) {
        file = PreviewPath;
        TitleLoaded = isRegularFile(file);
    } else {
        TitleLoaded = false;
        // The page is clamped to 0–99. An empty name, or a list whose record count cannot be read,
        // leaves TitleLoaded false and returns with no message.
        const std::string& name = PageNames[static_cast<std::size_t>(std::clamp(PreviewPage, 0, 99))];
        ListPath = DataFolder + "/" + name;
        const auto count = name.empty() ? std::nullopt : listFileRecordCount(ListPath);
        if (count) {
            // A record index at or past the count means the list shrank since the title was
            // addressed.
            if (static_cast<std::uint64_t>(PreviewRecord) >= *count) {
                showError(kNoRecord);
                return;
            }
            if (const auto record = readTitleRecord(ListPath, static_cast<std::uint64_t>(PreviewRecord))) {
                intro = record->Intro;
                outro = record->Outro;
                file = record->Pfad;
                // PlayedFile is the path the record named when it was read. writeMark and
                // findTitleAgain use it to check that the record still names this title.
                PlayedFile = file;
                TitleLoaded = isRegularFile(file);
            }
        }
    }
    if (!TitleLoaded) return;

    // Tags are read from the original file, before it is copied.
    const TitleInfo info = ReadId3(file);
    copytoprev(file);
    if (!PreviewStream) return;
    if (!svc_.audio->play(PreviewStream)) {
        showError("Error playing stream!");
        return;
    }
    InterpretLabel.setCaption(info.Interpret + " - " + info.Titel);
    AlbumLabel.setCaption(info.Album);
    JahrLabel.setCaption(info.Jahr);
    DauerLabel.setCaption(previewTimeText(PreviewLength));
    CountdownLabel.setCaption(previewTimeText(PreviewLength));
    EnableButtons(true);
    setMinimized(false);
    // The maximum is set in 100 ms steps, for example 185,000 ms → 1850. It is set before
    // showMarks, which may use it as the end of the selection.
    PlayTrackBar.setMax(static_cast<int>(PreviewLength / 100));
    MarkIntro = intro;
    MarkOutro = outro;
    showMarks();
    PlayTimer.setEnabled(true);
}

// Any earlier stream is freed first, so a failed copy or open leaves no stream and PlayTitle
// stops.
void TPreviewForm::copytoprev(const std::string& file) {
    if (PreviewStream) {
        svc_.audio->freeStream(PreviewStream);
        PreviewStream = 0;
    }
    std::string open = file;
    std::string ext = fs::path(file).extension().string();
    // The extension is compared in upper case, so ".mp3" and ".Mp3" also take the copy path. Other
    // files are opened in place.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (ext == ".MP3") {
        // Without a whole copy of this title nothing plays: the copy of the
        // title before must never play (and take marks) in its place.
        if (!copyTitle(file)) return;
        open = CopyPath;
    }
    // Without an initialised output no stream is created, and the same error is shown.
    PreviewStream = AudioReady ? svc_.audio->createStream(open) : 0;
    if (PreviewStream) {
        const double seconds = svc_.audio->bytesToSeconds(PreviewStream, svc_.audio->lengthBytes(PreviewStream));
        // The length is stored in milliseconds, converted from the stream's byte length.
        PreviewLength = std::llround(seconds * 1000.0);
    } else {
        showError("Error creating stream!");
    }
}

// Copies the title to CopyPath in 64 KiB blocks. The old copy is removed first, so a failed open
// never leaves the previous title's copy behind.
bool TPreviewForm::copyTitle(const std::string& file) {
    std::error_code ec;
    fs::remove(CopyPath, ec);
    std::FILE* in = openRegularFileStream(file);
    if (!in) {
        showError("Error copytoprev open");
        return false;
    }
    std::ofstream out(CopyPath, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fclose(in);
        showError("Error copytoprev save");
        return false;
    }
    std::vector<char> block(65536);
    std::size_t n = 0;
    while ((n = std::fread(block.data(), 1, block.size(), in)) > 0) out.write(block.data(), static_cast<std::streamsize>(n));
    const bool readFailed = std::ferror(in) != 0;
    std::fclose(in);
    out.close();
    if (readFailed || !out) {
        // A short copy would play as a cut title: say so and play none.
        fs::remove(CopyPath, ec);
        showError(readFailed ? "Error copytoprev open" : "Error copytoprev save");
        return false;
    }
    return true;
}

// Resets the stream, times, labels, track bar and marks, but not TitleLoaded. After a Stop
// command, MIDI notes can therefore still restart the title.
void TPreviewForm::StopTitle() {
    PlayTimer.setEnabled(false);
    if (PreviewStream) {
        svc_.audio->stop(PreviewStream);
        svc_.audio->freeStream(PreviewStream);
        PreviewStream = 0;
    }
    PreviewPosition = 0;
    PreviewLength = 0;
    InterpretLabel.setCaption("");
    AlbumLabel.setCaption("");
    JahrLabel.setCaption("");
    DauerLabel.setCaption("00:00.0");
    CountdownLabel.setCaption("00:00.0");
    PlayTrackBar.setEnabled(false);
    PlayTrackBar.setMax(2000);
    PlayTrackBar.setPosition(0);
    MarkIntro = MarkOutro = 0;
    PlayTrackBar.setSelection(0, 0);
    EnableButtons(false);
}

void TPreviewForm::EnableButtons(bool enabled) {
    for (Button* b : {&PlayBitBtn, &VorBitBtn, &ZurueckBitBtn, &IntroBitBtn, &EndeBitBtn, &OuttroBitBtn, &ResetBitBtn})
        b->setEnabled(enabled);
}

// The title is stopped once the position passes one second before its end. For example, a 185,000
// ms title stops when the position exceeds 184,000. A title shorter than one second stops on the
// first tick.
void TPreviewForm::PlayTimerTimer() {
    if (!PreviewStream) {
        PlayTimer.setEnabled(false);
        return;
    }
    PreviewPosition = positionMs();
    if (PreviewPosition > PreviewLength - 1000) {
        StopTitle();  // one second before the end; Tonello is not told
        return;
    }
    CountdownLabel.setCaption(previewTimeText(PreviewLength - PreviewPosition));
    PlayTrackBar.setPosition(static_cast<int>(PreviewPosition / 100));
}

// Negative positions from the conversion are clamped to 0.
std::int64_t TPreviewForm::positionMs() const {
    const double s = svc_.audio->bytesToSeconds(PreviewStream, svc_.audio->positionBytes(PreviewStream));
    return std::max<std::int64_t>(0, std::llround(s * 1000.0));
}

// The target is clamped to the stream's byte length, so a seek past the end lands at the end, and
// PlayTimerTimer stops the title on its next tick.
void TPreviewForm::seekMs(std::int64_t ms) {
    const std::int64_t bytes = svc_.audio->secondsToBytes(PreviewStream, static_cast<double>(ms) / 1000.0);
    const std::int64_t length = svc_.audio->lengthBytes(PreviewStream);
    svc_.audio->setPositionBytes(PreviewStream, std::clamp<std::int64_t>(bytes, 0, length));
}

// ----------------------------------------------------------------- buttons

void TPreviewForm::PlayBitBtnClick() { PlayTitle(); }

void TPreviewForm::VorBitBtnClick() {
    // Skips ahead 10 s.
    if (PreviewStream) seekMs(positionMs() + 10000);
}

void TPreviewForm::ZurueckBitBtnClick() {
    // Skips back 10 s, but not before the start.
    if (PreviewStream) seekMs(std::max<std::int64_t>(0, positionMs() - 10000));
}

void TPreviewForm::EndeBitBtnClick() {
    // Jumps to 30 s before the end. A title shorter than 30 s restarts from 0.
    if (PreviewStream) seekMs(std::max<std::int64_t>(0, PreviewLength - 30000));
}

// A title by path keeps its intro elsewhere: the value is posted to the window captioned
// protocol::caption::Orvelia as DlStart. Success of the post decides whether the mark is shown.
bool TPreviewForm::sendIntroToTonello(std::int32_t ms) {
    return protocol::postTo(*svc_.messages, protocol::caption::Orvelia, protocol::orvelia_cmd::DlStart, ms);
}

void TPreviewForm::IntroBitBtnClick() {
    if (!PreviewStream) return;
    const auto p = static_cast<std::int32_t>(positionMs());
    // The current position becomes the intro. For a title by path it is sent; for a list title it
    // is written into its record. The mark moves only if the value was stored.
    const bool stored = PreviewPage >= protocol::kPageByPath ? sendIntroToTonello(p) : writeMark(RecordField::Intro, p);
    if (!stored) return;
    MarkIntro = p;
    showMarks();
}

void TPreviewForm::OuttroBitBtnClick() {
    if (!PreviewStream) return;
    const auto p = static_cast<std::int32_t>(positionMs());
    // A title by path keeps no outro: the mark is only shown.
    if (PreviewPage < protocol::kPageByPath && !writeMark(RecordField::Outro, p)) return;
    MarkOutro = p;
    showMarks();
}

void TPreviewForm::ResetBitBtnClick() {
    if (!PreviewStream) return;
    if (PreviewPage >= protocol::kPageByPath) {
        if (sendIntroToTonello(0)) MarkIntro = 0;
        // A title by path keeps no outro, so it is cleared whether or not the intro post succeeds.
        MarkOutro = 0;
    } else if (writeMark(RecordField::Intro, 0)) {
        // A list that fails the first write fails the second alike: one message.
        MarkIntro = 0;
        if (writeMark(RecordField::Outro, 0)) MarkOutro = 0;
    }
    showMarks();
}

void TPreviewForm::showMarks() {
    // No outro (0) after an intro: the title plays from the intro to its end.
    const int start = MarkIntro / 100;
    const int end = MarkOutro > 0 ? MarkOutro / 100 : (MarkIntro > 0 ? PlayTrackBar.max() : 0);
    PlayTrackBar.setSelection(start, end);
}

bool TPreviewForm::writeMark(RecordField field, std::int32_t ms) {
    // Passing PlayedFile lets the write detect that the record now names another file, which comes
    // back as OtherTitle.
    switch (writeTitleRecordField(ListPath, static_cast<std::uint64_t>(PreviewRecord), field, ms, PlayedFile)) {
        case FieldWrite::Written: return true;
        case FieldWrite::NoFile:  // the list file is gone (or cannot be opened)
        case FieldWrite::Failed: showError(kWriteFailed); return false;
        case FieldWrite::OtherTitle: showError(kListChanged); return false;
        case FieldWrite::NoRecord: showError(kNoRecord); return false;
    }
    // Reached only for a result outside the listed cases.
    return false;
}

void TPreviewForm::StopBitBtnClick() {
    StopTitle();
    // Unlike StopTitle, this clears TitleLoaded, so MIDI notes are ignored until a new PlayTitle
    // command arrives.
    TitleLoaded = false;
    protocol::postTo(*svc_.messages, protocol::caption::Orvelia, protocol::orvelia_cmd::PreviewStopped, 0);
    setMinimized(true);
}

void TPreviewForm::CloseItemClick() { close(); }

void TPreviewForm::HelpItemClick() {
    // Nothing happens when no help form is attached.
    if (helpForm_) helpForm_->showContext(kHelpContext);
}

void TPreviewForm::LsTrackBarChange() {
    const float gain = previewGain(LsTrackBar.position());
    // The same gain is set on both channels.
    svc_.audio->setOutputGain(gain, gain);
}

// ---------------------------------------------------------------- messages

std::int32_t TPreviewForm::windowMessage(const WindowMessage& m) {
    // CopyData only stores the path and shows the file name. Playing waits for a PlayTitle command
    // whose page is at or above kPageByPath. The message is answered with 1, all others with 0.
    if (m.kind == MessageKind::CopyData) {
        PreviewPath = m.text;
        InterpretLabel.setCaption(fs::path(m.text).filename().string());
        return 1;
    }
    namespace cmd = protocol::preview_cmd;
    namespace note = protocol::preview_midi;
    // wParam carries either a preview command or a packed MIDI message, and p.isCommand says
    // which.
    const protocol::PlayerParam p = protocol::decodeWParam(m.wParam, cmd::kAll);
    if (p.isCommand) {
        switch (p.code) {
            case cmd::PlayTitle: {
                const protocol::TitleAddress a = protocol::decodeTitleAddress(m.lParam);
                PreviewPage = a.page;
                PreviewRecord = a.record;
                PlayTitle();
                break;
            }
            case cmd::Stop: StopTitle(); break;
            case cmd::End:
                // QuietClose lets FormCloseQuery close without asking.
                QuietClose = true;
                close();
                break;
            case cmd::ReloadLists:
                LoadPageList();
                // The names are reloaded first, because findTitleAgain searches the refreshed
                // PageNames.
                findTitleAgain();
                break;
            default: break;
        }
        return 0;
    }
    const protocol::MidiMessage& midi = p.midi;
    // Only note-ons on channel 3 with a non-zero velocity count, since velocity 0 is a note-off in
    // MIDI. They act only while a title is loaded.
    if (midi.status == protocol::midi_status::NoteCh3 && midi.data2 != 0 && TitleLoaded) {
        switch (midi.data1) {
            case note::NoteEnd: EndeBitBtnClick(); break;
            case note::NoteOutro: OuttroBitBtnClick(); break;
            case note::NoteIntro: IntroBitBtnClick(); break;
            case note::NotePlay: PlayBitBtnClick(); break;
            case note::NoteReset:
            case note::NoteResetToo: ResetBitBtnClick(); break;
            case note::NoteStop: StopBitBtnClick(); break;
            default: break;
        }
    } else if (midi.status == protocol::midi_status::ControlCh3) {
        if (midi.data1 == note::CtrlVolume) {
            // The controller is inverted: 127 gives slider position 0, which is full gain, and 0
            // gives silence.
            LsTrackBar.setPosition(127 - static_cast<int>(midi.data2));
        } else if (midi.data1 == note::CtrlSeek && TitleLoaded && PreviewStream) {
            const double s = svc_.audio->bytesToSeconds(PreviewStream, svc_.audio->positionBytes(PreviewStream));
            // Value 64 leaves the position where it is. Each step away from 64 moves by 1/60 s;
            // for example 70 moves +0.1 s, and 0 moves about −1.07 s, floored at the start.
            const double to = std::max(0.0, s + (static_cast<double>(midi.data2) - 64.0) / 60.0);
            seekMs(std::llround(to * 1000.0));
        }
    }
    return 0;
}

// ------------------------------------------------------------------- close

void TPreviewForm::FormCloseQuery(bool& canClose) {
    // A quiet close counts as yes without a dialog. Without a question form the answer is mrNo, so
    // the close is refused.
    int answer = mrYes;
    if (!QuietClose) answer = jnForm_ ? svc_.dialogs->showModal(*jnForm_) : mrNo;
    writeSettings();
    if (answer != mrYes) {
        canClose = false;
        return;
    }
    canClose = true;
    StopTitle();
    // free() is called until it returns false.
    while (svc_.audio->free()) {}
    AudioReady = false;
    std::error_code ec;
    fs::remove(CopyPath, ec);
    // Zeroing Handle keeps the destructor from unregistering again.
    if (Handle) {
        svc_.messages->unregisterWindow(Handle);
        Handle = 0;
    }
}

// Closes without the question, as the End command does.
void TPreviewForm::sessionEnd() {
    QuietClose = true;
    close();
}

// Shows a modal error box with the form's caption as its title.
void TPreviewForm::showError(const std::string& textToShow) {
    svc_.dialogs->messageBox(textToShow, caption(), MsgButtons::Ok, MsgIcon::Error);
}

}  // namespace qb::preview
