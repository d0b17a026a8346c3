/*
 * Drives the main editor window: ladedatei lists the chosen file's folder in DateiListBox and
 * loads the file by extension, MP3 through lademp3, WAV through ladewavdatei, MP0 through lademp0
 * and TXT into the text window. Each loader greys the controls with setzemenu(false), resets the
 * mode flags directTagMode and placeholderMode, fills the fields, sets saveAllowed and calls
 * setzemenu(true). That call enables menu items and tool buttons from those flags and from the
 * wave window's waveLoaded. Field edits and check boxes rebuild the output name through
 * setzedateiname; menu handlers reset autoStep to 0, and some then record the step they performed.
 */
#include "tagsmith/tmp3_form.h"

#include <filesystem>

#include "platform/controls/dialogs.h"
#include "platform/core/event_loop.h"
#include "platform/core/regular_file.h"
#include "platform/core/text.h"
#include "platform/media/jpeg_picture.h"
#include "platform/settings/settings_key.h"
#include "platform/system/known_folders.h"
#include "platform/system/processes.h"
#include "tagsmith/genres.h"
#include "tagsmith/help_about.h"
#include "tagsmith/mp3_tags.h"
#include "tagsmith/text_form.h"
#include "tagsmith/tagsmith_settings.h"
#include "tagsmith/title_text.h"
#include "tagsmith/wave_form.h"

namespace fs = std::filesystem;

namespace qb::tagsmith {

namespace {

// Upper-cased so that ".mp3", ".Mp3" and ".MP3" all compare equal to ".MP3".
std::string upperExtension(const std::string& path) { return text::upperLatin(fs::path(path).extension().string()); }

// The folder with a trailing "/"; a path without a folder part gives "/".
std::string folderOf(const std::string& path) {
    std::string f = fs::path(path).parent_path().string();
    if (f.empty() || f.back() != '/') f += '/';
    return f;
}

std::string fileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

}  // namespace

TMp3Form::TMp3Form(Services& services)
    : Form("Mp3Form", "Tagsmith"), AutoTimer(*services.loop, "AutoTimer", 3000, false), services_(services) {
    design();
    AutoTimer.onTimer = [this] { AutoTimerTimer(); };
}

TMp3Form::~TMp3Form() = default;

void TMp3Form::setWindows(TAboutBox* about, THelpForm* help, TTextForm* text, TWaveForm* wave) {
    about_ = about;
    help_ = help;
    text_ = text;
    wave_ = wave;
    // setWindows dereferences about, so it needs a non-null about window; the two labels open
    // their links with xdg-open.
    about_->WwwLabel.onClick = [this] { services_.processes->start("xdg-open", {TAboutBox::kMakerUrl}); };
    about_->LameLabel.onClick = [this] { services_.processes->start("xdg-open", {TAboutBox::kLameUrl}); };
}

void TMp3Form::FormCreate() {
    // Position 10, 10 is applied first and is what readInteger receives for EditTop and EditLeft.
    setBounds(10, 10, width(), height());
    KnownFolders& folders = *services_.folders;
    // Both folders start at the current directory; each is replaced by the platform folder where
    // one is known.
    workFolder = standardFolder = folders.currentDirectory();
    if (auto v = folders.localAppData()) workFolder = *v;
    if (auto v = folders.music()) standardFolder = *v;
    const SettingsKey key(*services_.settings, kSettingsKey);
    int t = top(), l = left();
    key.readInteger("EditTop", t);
    key.readInteger("EditLeft", l);
    setBounds(l, t, width(), height());
    workFolder += "/Quillbrook/Orvelia/";
    standardFolder += "/Neu/";
    // Folder creation reports into ec, which is not read, so a failure does not stop start-up.
    std::error_code ec;
    fs::create_directories(workFolder, ec);
    fs::create_directories(standardFolder, ec);
    sourceFolder = standardFolder;
    OrdnerxLabel.setCaption(standardFolder);
    OrdnerxLabel.setHint(standardFolder);
    std::vector<std::string> names(Genreliste.begin(), Genreliste.end());
    GenreComboBox.items().assign(names);
    GenreComboBox.setItemIndex(0);
}

void TMp3Form::FormClose() {
    SettingsKey key(*services_.settings, kSettingsKey);
    key.setInteger("EditTop", top());
    key.setInteger("EditLeft", left());
    // The child windows store their bounds under the same key before the single write.
    if (text_) text_->storeSettings(key);
    if (wave_) wave_->storeSettings(key);
    key.write();
}

bool TMp3Form::waveLoaded() const { return wave_ && wave_->waveLoaded; }

void TMp3Form::setCaptionFromPath(const std::string& p) {
    setCaption(fileNameOf(p));
    currentFile = p;
}

void TMp3Form::ladedatei(const std::string& dname) {
    sourceFolder = folderOf(dname);
    // The label shows the standard folder when OrdnerCheckBox is checked, otherwise the folder the
    // file came from.
    const std::string& shown = OrdnerCheckBox.checked() ? standardFolder : sourceFolder;
    OrdnerxLabel.setCaption(shown);
    OrdnerxLabel.setHint(shown);
    // The folder list is filled before the file is loaded, since the loaders' setzemenu(true)
    // enables back and forward from its selection.
    ladeordner(dname);
    const std::string ext = upperExtension(dname);
    if (ext == ".MP3") lademp3(dname);
    else if (ext == ".WAV") ladewavdatei(dname);
    else if (ext == ".MP0") lademp0(dname);
    else if (ext == ".TXT" && text_) text_->ladetext(dname);
}

void TMp3Form::ladeordner(const std::string& p) {
    DateiListBox.items().clear();
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(p).parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        if (it->is_directory(e2)) continue;
        const std::string path = it->path().string();
        const std::string ext = upperExtension(path);
        if (ext == ".WAV" || ext == ".MP3" || ext == ".MP0") DateiListBox.items().add(path);
        else if (ext == ".TXT" && text_) text_->ladetext(path);
    }
    // The first entry is selected, then the one equal to p; opening a .TXT file leaves the first
    // entry selected.
    DateiListBox.setItemIndex(0);
    for (int i = 0; i < DateiListBox.count(); ++i)
        if (DateiListBox.items()[i] == p) DateiListBox.setItemIndex(i);
}

void TMp3Form::clearForMp3() {
    if (wave_) {
        wave_->hide();
        wave_->waveLoaded = false;
    }
    setzemenu(false);
    directTagMode = placeholderMode = false;
    CoverImage.hide();
    KuenstlerEdit.clear();
    TitelEdit.clear();
    AlbumEdit.clear();
    KommentarEdit.clear();
    JahrMaskEdit.setText("0000");
    TitelnrMaskEdit.setText("01");
    DateinameEdit.setText("*.mp3");
}

void TMp3Form::lademp3(const std::string& p) {
    clearForMp3();
    mp3Cut = false;
    tempWavWhole = soundCut = false;
    loadedFile.clear();
    // loadedFile is set only when the load succeeds; on failure the fields stay cleared and
    // saveAllowed ends false.
    if (mp3.load(p, mp3Cut)) {
        setCaptionFromPath(p);
        loadedFile = p;
        // Tested on the buffer before any ID3v2 tag is dropped from it.
        directTagMode = startsWithFrame(mp3.data(), mp3.length());
        TagFields f;
        TagPicture pic;
        if (hasId3v2(mp3.data(), mp3.length())) {
            const std::size_t end = readId3v2(mp3.data(), mp3.length(), f, pic);
            if (pic.kind != TagPicture::Kind::None) {
                // pic.bytes is given the buffer's data, so the picture is written and decoded
                // before dropFront below changes the buffer.
                const std::uint8_t* bytes = pic.bytes(mp3.data());
                if (pic.kind == TagPicture::Kind::Jpeg) {
                    writeWholeFile(workFolder + "Temp.jpg", bytes, pic.length);
                    // Decoded at most at the size the cover is shown at.
                    Bitmap b = decodeJpeg(bytes, pic.length, CoverImage.width(), CoverImage.height());
                    if (!b.empty()) {
                        CoverImage.setBitmap(std::move(b));
                        CoverImage.show();
                    }
                } else {
                    writeWholeFile(workFolder + "Temp.png", bytes, pic.length);
                }
            }
            mp3.dropFront(end);
        } else if (hasId3v1(mp3.tail(), mp3.tailLength())) {
            // The file's own end: a cut file's buffer ends elsewhere.
            readId3v1(mp3.tail(), f);
        }
        KuenstlerEdit.setText(f.artist);
        TitelEdit.setText(f.title);
        AlbumEdit.setText(f.album);
        KommentarEdit.setText(f.comment);
        JahrMaskEdit.setText(f.year);
        TitelnrMaskEdit.setText(f.track);
        if (f.genreSet) GenreComboBox.setItemIndex(f.genreIndex);

        sourceBitrate = firstFrameBitrate(mp3.data(), mp3.length());
        BitratexLabel.setCaption(std::to_string(sourceBitrate));
        BitrateComboBox.setText("192");
        Font bf = BitrateComboBox.font();
        // A source below 192, such as 128, turns the bitrate box red; above 192, such as 256,
        // direct tag mode is cleared and mp3zuwave runs.
        bf.color = sourceBitrate < 192 ? clRed : clBlack;
        BitrateComboBox.setFont(bf);
        if (sourceBitrate > 192) directTagMode = false;
        setzedateiname();
        if (!directTagMode) mp3zuwave();
    }
    // With direct tag mode off, saving needs the wave that mp3zuwave may have loaded.
    saveAllowed = directTagMode || waveLoaded();
    WaitLabel.setCaption(".");
    setzemenu(true);
}

void TMp3Form::ladewavdatei(const std::string& p) {
    setzemenu(false);
    directTagMode = placeholderMode = false;
    if (wave_) wave_->waveLoaded = false;
    // Nothing of the file loaded before stands for this one: not its sound
    // in the MP3 buffer, not its size, not its output name.
    mp3.clear();
    mp3Cut = false;
    loadedFile = p;
    DateinameEdit.setText("*.mp3");
    // tempWavWhole holds what copyWholeFile returns for the copy into the work folder.
    tempWavWhole = copyWholeFile(p, workFolder + "Temp.wav");
    soundCut = false;
    CoverImage.hide();
    const WavNameData d = titleFromWavName(p);
    KuenstlerEdit.setText(d.artist);
    TitelEdit.setText(d.title);
    // The track from the name as two characters: 3 gives "03", and a name without digits gives
    // "01".
    TitelnrMaskEdit.setText(zweistellig(d.track));
    const long long frames = wave_ ? wave_->ladewave(p) : 0;
    // Only a wave with frames gets a name and is shown; wave_ is non-null here, since otherwise
    // frames is 0.
    if (frames > 0) {
        setzedateiname();
        wave_->waveanzeige(true);
    }
    WaitLabel.setCaption(".");
    saveAllowed = directTagMode || waveLoaded();
    setzemenu(true);
}

void TMp3Form::lademp0(const std::string& p) {
    setzemenu(false);
    directTagMode = placeholderMode = false;
    if (wave_) wave_->waveLoaded = false;
    mp3.clear();  // a placeholder has no sound
    mp3Cut = tempWavWhole = soundCut = false;
    loadedFile = p;
    CoverImage.hide();
    AlbumEdit.clear();
    KommentarEdit.clear();
    std::string content;
    // An unreadable file leaves the fields as they were, except album and comment, and the menus
    // are enabled again.
    if (!text::readFile(p, content)) {
        setzemenu(true);
        return;
    }
    setCaptionFromPath(p);
    const std::vector<std::string> lines = text::splitLines(content);
    Edit* targets[] = {&TitelnrMaskEdit, &TitelEdit, &KuenstlerEdit, &AlbumEdit};
    // The first four lines fill track, title, artist and album in that order, each cut to 255
    // characters; a shorter file leaves the later fields unchanged.
    for (std::size_t i = 0; i < 4 && i < lines.size(); ++i)
        targets[i]->setText(std::string(text::leftChars(lines[i], 255)));
    // Set before setzedateiname so the built name ends in ".mp0".
    placeholderMode = true;
    setzedateiname();
    WaitLabel.setCaption(".");
    saveAllowed = placeholderMode;
    setzemenu(true);
}

void TMp3Form::setzedateiname() {
    FileNameFields f;
    f.artist = KuenstlerEdit.text();
    f.title = TitelEdit.text();
    f.track = TitelnrMaskEdit.text();
    f.withTrack = TitelnrUCheckBox.checked();
    f.backwards = TitelnrRCheckBox.checked();
    f.oneChar = Titelnr1stCheckBox.checked();
    if (GenreCheckBox.checked()) f.genreLetter = genreLetter(GenreComboBox.itemIndex());
    f.placeholder = placeholderMode;
    // With artist or title empty, the previous name stays in the field.
    if (const auto name = buildFileName(f)) DateinameEdit.setText(*name);
}

void TMp3Form::setzemenu(bool ein) {
    // The focus passes through the fields below; that is no edit of them.
    const bool nested = settingMenus_;
    settingMenus_ = true;
    setzemenuFields(ein);
    settingMenus_ = nested;
}

void TMp3Form::setzemenuFields(bool ein) {
    BitrateComboBox.setEnabled(true);
    // Moving the focus through these fields and processing pending events lets their exit events
    // run now, while settingMenus_ is set.
    BitrateComboBox.setFocus();
    repaint();
    KuenstlerEdit.setEnabled(true);
    KuenstlerEdit.setFocus();
    repaint();
    services_.loop->processPending();

    const bool wave = waveLoaded();
    const int sel = DateiListBox.itemIndex();
    FileNewItem.setEnabled(ein);
    FileOpenItem.setEnabled(ein);
    FileSaveItem.setEnabled(ein && saveAllowed);
    FileSaveAsItem.setEnabled(ein && (directTagMode || wave || placeholderMode));
    WaveItem.setEnabled(ein && (directTagMode || wave));
    ZurueckItem.setEnabled(ein && sel > 0);
    // Forward needs a later entry: with 3 entries and entry 2 selected it is off.
    VorItem.setEnabled(ein && DateiListBox.count() >= 2 && sel < DateiListBox.count() - 1);
    NormalItem.setEnabled(ein && wave_ && wave_->visible());
    TextItem.setEnabled(ein && text_ && text_->lineCount() > 1);
    TauschItem.setEnabled(ein && !KuenstlerEdit.text().empty() && !TitelEdit.text().empty());

    NewToolButton.setEnabled(ein);
    OpenToolButton.setEnabled(ein);
    const std::pair<ToolButton*, MenuItem*> follow[] = {
        {&ZurueckToolButton, &ZurueckItem}, {&VorToolButton, &VorItem},       {&NormalToolButton, &NormalItem},
        {&TextToolButton, &TextItem},       {&TauschToolButton, &TauschItem}, {&SaveToolButton, &FileSaveItem}};
    // Each tool button copies its menu item's state, so the items must be set first.
    for (const auto& [button, item] : follow) button->setEnabled(item->enabled());

    Control* fields[] = {&KuenstlerEdit,    &TitelEdit,       &AlbumEdit,     &KommentarEdit,  &GenreComboBox,
                         &JahrMaskEdit,     &TitelnrMaskEdit, &OrdnerxLabel,  &OrdnerCheckBox, &DateinameEdit,
                         &TitelnrUCheckBox, &GenreCheckBox,   &BitratexLabel, &BitrateComboBox};
    for (Control* c : fields) c->setEnabled(ein);
    // Backwards and one-character numbering are usable only while TitelnrUCheckBox is checked.
    TitelnrRCheckBox.setEnabled(ein && TitelnrUCheckBox.checked());
    Titelnr1stCheckBox.setEnabled(ein && TitelnrUCheckBox.checked());
    SaveBitBtn.setEnabled(FileSaveItem.enabled());
    if (ein) KuenstlerEdit.setFocus();
    repaint();
}

// --- Handlers ---------------------------------------------------------------

void TMp3Form::FileNewItemClick() {
    autoStep = 0;
    if (wave_) wave_->hide();
    if (text_) text_->hide();
    KuenstlerEdit.clear();
    TitelEdit.clear();
    AlbumEdit.clear();
    KommentarEdit.clear();
    GenreComboBox.setItemIndex(0);
    JahrMaskEdit.setText("0000");
    TitelnrMaskEdit.setText("01");
    OrdnerxLabel.setCaption(standardFolder);
    OrdnerxLabel.setHint(standardFolder);
    OrdnerCheckBox.setChecked(false);
    DateinameEdit.setText("*.mp3");
    TitelnrUCheckBox.setChecked(false);
    Titelnr1stCheckBox.setChecked(false);
    TitelnrRCheckBox.setChecked(false);
    GenreCheckBox.setChecked(false);
    BitratexLabel.setCaption("---");
    Font bf = BitrateComboBox.font();
    bf.color = clBlack;
    BitrateComboBox.setFont(bf);
    BitrateComboBox.setText("192");
    DateiListBox.items().clear();
    // All mode flags, the buffer and the loaded file are reset, so Save, Save as and Wave end up
    // disabled.
    directTagMode = placeholderMode = saveAllowed = false;
    mp3.clear();
    mp3Cut = tempWavWhole = soundCut = false;
    loadedFile.clear();
    if (wave_) wave_->waveLoaded = false;
    setzemenu(true);
}

void TMp3Form::FileOpenItemClick() {
    autoStep = 0;
    OpenDialog1.initialDir = sourceFolder;
    if (OpenDialog1.execute(*services_.dialogs)) ladedatei(OpenDialog1.fileName);
}

void TMp3Form::FileSaveItemClick() {
    autoStep = 0;
    // Saved once, a title is saved again only after a new load or normalising.
    if (saveAllowed) speichern();
    // Step 1 is recorded even when nothing was saved.
    autoStep = 1;
}

void TMp3Form::FileExitItemClick() {
    autoStep = 0;
    close();
}

void TMp3Form::WaveItemClick() {
    autoStep = 0;
    // An already loaded wave is only shown; otherwise mp3zuwave is called.
    if (waveLoaded()) wave_->waveanzeige(true);
    else mp3zuwave();
}

void TMp3Form::ladeEintrag(const std::string& path) {
    const std::string ext = upperExtension(path);
    if (ext == ".MP3") lademp3(path);
    else if (ext == ".WAV") ladewavdatei(path);
    else if (ext == ".MP0") lademp0(path);
}

void TMp3Form::ZurueckItemClick() {
    autoStep = 0;
    const int i = DateiListBox.itemIndex();
    // Nothing happens on the first entry or with no selection.
    if (i <= 0) return;
    DateiListBox.setItemIndex(i - 1);
    ladeEintrag(DateiListBox.items()[i - 1]);
}

void TMp3Form::VorItemClick() {
    autoStep = 0;
    const int i = DateiListBox.itemIndex();
    if (i >= DateiListBox.count() - 1) return;
    DateiListBox.setItemIndex(i + 1);
    ladeEintrag(DateiListBox.items()[i + 1]);
    // Forward also moves the text window to its next title line, which back does not.
    if (text_) text_->nextzeile();
    autoStep = 2;
}

void TMp3Form::NormalItemClick() {
    autoStep = 0;
    // The wave window's OK handler does the work; step 3 is recorded after it returns.
    if (wave_) wave_->OKBitBtnClick();
    autoStep = 3;
}

void TMp3Form::TextItemClick() {
    autoStep = 0;
    // The selected track-list line, or "" when none, goes to setzedaten.
    if (text_) setzedaten(text_->getzeile());
    autoStep = 4;
}

void TMp3Form::TauschItemClick() {
    autoStep = 0;
    const std::string artist = KuenstlerEdit.text();
    KuenstlerEdit.setText(TitelEdit.text());
    TitelEdit.setText(artist);
    // Swapping artist and title changes the name, so it is rebuilt.
    setzedateiname();
}

void TMp3Form::HelpItemClick() {
    autoStep = 0;
    helpRequest(1);
}

void TMp3Form::HelpAboutItemClick() {
    autoStep = 0;
    if (about_) services_.dialogs->showModal(*about_);
}

void TMp3Form::helpRequest(int context) {
    if (help_) help_->showContext(context);
}

void TMp3Form::EditChange() {
    // Changes are ignored while the artist field is disabled; Swap follows whether both artist and
    // title have text.
    if (!KuenstlerEdit.enabled()) return;
    const bool both = !KuenstlerEdit.text().empty() && !TitelEdit.text().empty();
    TauschItem.setEnabled(both);
    TauschToolButton.setEnabled(both);
    setzedateiname();
}

void TMp3Form::EditExit() {
    // Skipped while setzemenu moves the focus, so only a user leaving a field rebuilds the name.
    if (!settingMenus_) setzedateiname();
}

void TMp3Form::TitelnrUCheckBoxClick() {
    const bool on = TitelnrUCheckBox.checked();
    // Turning off TitelnrUCheckBox also unchecks and disables the two numbering options, so
    // neither stays checked while disabled.
    if (!on) {
        Titelnr1stCheckBox.setChecked(false);
        TitelnrRCheckBox.setChecked(false);
    }
    Titelnr1stCheckBox.setEnabled(on);
    TitelnrRCheckBox.setEnabled(on);
    setzedateiname();
}

void TMp3Form::TitelnrCheckBoxClick() { setzedateiname(); }

void TMp3Form::GenreClick() { setzedateiname(); }

void TMp3Form::OrdnerCheckBoxClick() {
    // Only the shown folder changes; sourceFolder and standardFolder stay as they are.
    const std::string& shown = OrdnerCheckBox.checked() ? standardFolder : sourceFolder;
    OrdnerxLabel.setCaption(shown);
    OrdnerxLabel.setHint(shown);
}

}  // namespace qb::tagsmith
