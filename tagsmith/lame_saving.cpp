// Decoding and saving of the main window: lame runs as a child process that
// the window watches every 250 ms; a re-encoded title is written to a
// temporary file beside the target and renamed to it only when lame
// succeeded and its output is whole, so that the user's file is either the
// old one or the whole new one, and no temporary file stays behind.
// A save replaces no file but the one it saves: a re-encoding onto the name
// of another existing file (also one that differs only in capitals, or the
// loaded title itself when it is read-only) asks first; a replaced file keeps
// its permissions. Every write on the way to lame ("Temp.mp3", "Temp.wav") is
// checked, and a decode that left less sound than its header states is never
// encoded, so that lame never encodes old or cut sound.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>

#include "platform/controls/busy_cursor.h"
#include "platform/core/event_loop.h"
#include "platform/core/regular_file.h"
#include "platform/core/text.h"
#include "platform/system/processes.h"
#include "tagsmith/genres.h"
#include "tagsmith/id3v1_record.h"
#include "tagsmith/lame_output.h"
#include "tagsmith/mp3_tags.h"
#include "tagsmith/name_on_disk.h"
#include "tagsmith/no_replace_rename.h"
#include "tagsmith/text_form.h"
#include "tagsmith/title_text.h"
#include "tagsmith/tmp3_form.h"
#include "tagsmith/wave_form.h"

namespace fs = std::filesystem;

namespace qb::tagsmith {

namespace {

// lame converts the tag text from the locale's encoding: under a UTF-8 locale
// an umlaut arrives whole, under the C locale the field ends at it.
const Processes::Environment kLameEnvironment = {{"LC_ALL", "C.UTF-8"}};

char nextSpinner(const std::string& c) {
    if (c == "-") return '\\';
    if (c == "\\") return '|';
    if (c == "|") return '/';
    return '-';
}

// The last progress lame printed ("( 42%)"); -1 when none.
int lastPercent(const std::string& out) {
    const std::size_t pct = out.rfind("%)");
    if (pct == std::string::npos) return -1;
    const std::size_t open = out.rfind('(', pct);
    if (open == std::string::npos || pct - open > 5) return -1;
    int n = 0;
    for (std::size_t i = open + 1; i < pct; ++i) {
        const char c = out[i];
        if (c == ' ') continue;
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string folderOfPath(const std::string& path) {
    std::string f = fs::path(path).parent_path().string();
    if (f.empty() || f.back() != '/') f += '/';
    return f;
}

std::string withExtension(const std::string& path, const char* ext) {
    return fs::path(path).replace_extension(ext).string();
}

}  // namespace

std::string TMp3Form::outputPath() const { return OrdnerxLabel.caption() + DateinameEdit.text(); }

void TMp3Form::saveError() { services_.dialogs->messageBox(kSaveError, caption()); }

bool TMp3Form::starteLame(const std::vector<std::string>& args) {
    lameOutput.clear();
    if (lameRunning_) return false;  // a click during a run does not start a second one
    lameRunning_ = true;
    const BusyCursor busy;  // the hourglass while lame runs
    std::unique_ptr<ChildProcess> child = services_.processes->run(kLame, args, kLameEnvironment);
    for (;;) {
        WaitLabel.setCaption(std::string(1, nextSpinner(WaitLabel.caption())));
        WaitLabel.repaint();
        const bool ended = child->waitFinished(250);
        if (const int p = lastPercent(child->output()); p >= 0)
            StatusBar1.setSimpleText("lame: " + std::to_string(p) + " %");
        services_.loop->processPending();
        if (ended) break;
    }
    lameOutput = child->output();
    StatusBar1.setSimpleText("");
    lameRunning_ = false;
    return child->succeeded();
}

void TMp3Form::mp3zuwave() {
    const std::string tempMp3 = workFolder + "Temp.mp3";
    const std::string tempWav = workFolder + "Temp.wav";
    // Nothing to decode (a WAV or placeholder is loaded), or "Temp.mp3" not
    // written whole: lame does not run.
    if (mp3.length() == 0 || !writeWholeFile(tempMp3, mp3.data(), mp3.length())) {
        WaitLabel.setCaption("?");
        return;
    }
    // An older "Temp.wav" must never stand for this title when lame fails.
    std::error_code ec;
    fs::remove(tempWav, ec);
    bool ok = starteLame({"--decode", tempMp3, tempWav}) && fs::exists(tempWav, ec);
    WaitLabel.setCaption("*");
    WaitLabel.repaint();
    if (wave_) {
        if (ok) wave_->ladewave(tempWav);
        else wave_->waveLoaded = false;
        // lame ends without an error when the disk fills: its header then
        // states the whole length over less sound. What is there is shown,
        // but never saved.
        ok = ok && wave_->waveLoaded && wave_->sound.complete();
        soundCut = wave_->waveLoaded && !ok;
        if (wave_->waveLoaded) wave_->waveanzeige(true);
    }
    tempWavWhole = ok;
    WaitLabel.setCaption(ok ? "." : "?");
    setzemenu(true);
}

namespace {

// The temporary file of a re-encoding: removed at the end of its scope
// unless it became the saved file.
class PartFile {
public:
    explicit PartFile(const std::string& folder) : path_(folder + ".Tagsmith-XXXXXX") {
        // A short name of its own beside the target: an output name of up to
        // 255 bytes still leaves room for it.
        const int fd = ::mkstemp(path_.data());
        if (fd < 0) path_.clear();
        else ::close(fd);
    }
    ~PartFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;
    bool made() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    // It has the saved file's name now.
    void saved() { path_.clear(); }

private:
    std::string path_;
};

// A file system that keeps no permissions (FAT: EPERM by its rules, through
// FUSE ENOSYS) gets the file without them; any other failure counts.
bool setMode(int fd, mode_t mode) {
    if (::fchmod(fd, mode) == 0) return true;
    return errno == EPERM || errno == ENOSYS || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EINVAL;
}

// The encoded file on the disk: a write error noticed only now fails the save.
bool flushed(int fd) {
    if (::fsync(fd) == 0) return true;
    return errno == EINVAL || errno == ENOSYS || errno == ENOTSUP || errno == EOPNOTSUPP;
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool TMp3Form::wavezump3(const std::string& replace) {
    const std::string out = outputPath();
    PartFile part(folderOfPath(out));
    if (!part.made()) return false;
    // The saved file gets the permissions of the file it replaces, or those
    // of any new file, not the private ones of a temporary file.
    mode_t mode = newFileMode();
    if (!replace.empty()) {
        struct stat st {};
        if (::stat(replace.c_str(), &st) == 0) mode = st.st_mode & 07777;
    }
    const std::vector<std::string> args = {"-b",
                                           BitrateComboBox.text(),
                                           "-h",
                                           "--id3v1-only",
                                           "--tt",
                                           tagText(TitelEdit.text()),
                                           "--ta",
                                           tagText(KuenstlerEdit.text()),
                                           "--tl",
                                           tagText(AlbumEdit.text()),
                                           "--ty",
                                           tagText(JahrMaskEdit.text()),
                                           "--tc",
                                           tagText(KommentarEdit.text()),
                                           "--tn",
                                           TitelnrMaskEdit.text(),
                                           "--tg",
                                           std::to_string(genreByteOfIndex(GenreComboBox.itemIndex())),
                                           workFolder + "Temp.wav",
                                           part.path()};
    bool ok = starteLame(args);
    WaitLabel.setCaption(".");
    if (!ok) return false;
    {
        // Opened after lame wrote it: a FUSE driver may keep the length an
        // older descriptor saw.
        const UniqueFd written(::open(part.path().c_str(), O_RDONLY | O_CLOEXEC));
        ok = written && wholeEncodedMp3(written.get()) && flushed(written.get()) && setMode(written.get(), mode);
    }
    if (!ok) return false;
    if (replace.empty()) {
        if (!renameNoReplace(part.path(), out)) return false;  // a file that turned up meanwhile stays
        part.saved();
        return true;
    }
    // The file that is replaced, under the name the folder lists; then the
    // chosen name with its capitals.
    if (std::rename(part.path().c_str(), replace.c_str()) != 0) return false;
    part.saved();
    return replace == out || renameNoReplace(replace, out);
}

TMp3Form::Target TMp3Form::saveTarget(const std::string& out, std::string& existing) {
    existing.clear();
    std::error_code ec;
    // A name whose state cannot be read counts as new: the final rename then
    // refuses to replace whatever stands there.
    const fs::file_type type = fs::symlink_status(out, ec).type();
    if (ec && type != fs::file_type::not_found) return Target::NewFile;
    // The file the name reaches, or one beside it that differs only in
    // capitals: a stick cannot hold both.
    existing = existingEntry(out);
    if (existing.empty()) return Target::NewFile;
    // An MP3 re-encoded under its own name (in any capitals) replaces itself
    // unless it is read-only; a WAV or placeholder named as the output is
    // another file.
    struct stat st {};
    const bool readOnly = ::stat(existing.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
    const bool itself = (existing == loadedFile || sameFileOtherCapitals(loadedFile, existing)) &&
                        text::upperLatin(fs::path(out).extension().string()) == ".MP3";
    // The save dialog has asked about a file it found under this name.
    const bool confirmed = out == replaceConfirmed_ && type != fs::file_type::not_found;
    if ((itself && !readOnly) || confirmed) return Target::Replace;
    const std::string question =
        "Die Datei \"" + fs::path(existing).filename().string() + "\" gibt es schon. Soll sie ersetzt werden?";
    // Return keeps the other file: "Nein" is the default.
    const int answer =
        services_.dialogs->messageBox(question, caption(), MsgButtons::YesNo, MsgIcon::Question, mrNo);
    return answer == mrYes ? Target::Replace : Target::Keep;
}

bool TMp3Form::moveToOutput(const std::string& out) {
    if (out == currentFile) return true;
    // Another file whose name differs only in capitals counts as that name.
    const std::string existing = existingEntry(out);
    if (!existing.empty() && existing != currentFile && !sameFileOtherCapitals(currentFile, existing)) return false;
    if (!renameNoReplace(currentFile, out)) return false;
    if (loadedFile == currentFile) loadedFile = out;  // the loaded title now has this name
    currentFile = out;
    return true;
}

bool TMp3Form::speichertag() {
    Id3v1Fields f{TitelEdit.text(),     KuenstlerEdit.text(),   AlbumEdit.text(),         JahrMaskEdit.text(),
                  KommentarEdit.text(), TitelnrMaskEdit.text(), GenreComboBox.itemIndex()};
    const std::array<std::uint8_t, 128> record = buildId3v1Record(f);
    const std::string out = outputPath();
    if (!moveToOutput(out)) return false;
    // Read and written through descriptors of their own: a FUSE driver of
    // FAT sticks (fusefat) writes at a wrong place after a read through the
    // same descriptor.
    off_t size = 0;
    bool hasTag = false;
    {
        const UniqueFd in(openRegularFile(out));
        struct stat st {};
        if (!in || ::fstat(in.get(), &st) != 0) return false;
        size = st.st_size;
        char head[3] = {};
        hasTag = size >= 128 && ::pread(in.get(), head, 3, size - 128) == 3 && head[0] == 'T' && head[1] == 'A' &&
                 head[2] == 'G';
    }
    const int fd = ::open(out.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // A file without a tag gets it appended: its sound stays whole.
    const bool written = ::pwrite(fd, record.data(), record.size(), hasTag ? size - 128 : size) == 128;
    return ::close(fd) == 0 && written;
}

bool TMp3Form::speichermp0() {
    const std::string out = outputPath();
    if (!moveToOutput(out)) return false;
    return text::writeCrLfLines(out,
                                {TitelnrMaskEdit.text(), TitelEdit.text(), KuenstlerEdit.text(), AlbumEdit.text()});
}

void TMp3Form::speichern() {
    // A name the file system or the user's other systems refuse is never
    // written: the file stays as it was.
    if (!saveNameAllowed(DateinameEdit.text())) {
        saveError();
        return;
    }
    // A cut file would be re-encoded short over the user's title.
    if (mp3Cut && !directTagMode && !placeholderMode && !currentFile.empty()) {
        services_.dialogs->messageBox("Die Datei ist zu groß zum Umwandeln.", caption());
        return;
    }
    saveAllowed = false;
    setzemenu(false);
    bool ok = false;
    if (directTagMode) {
        ok = speichertag();
    } else if (placeholderMode) {
        ok = speichermp0();
    } else if (waveLoaded() && !soundCut) {
        std::string existing;
        const Target target = saveTarget(outputPath(), existing);
        if (target == Target::Keep) {
            // The user keeps the other file: nothing saved, nothing to report.
            saveAllowed = true;
            setzemenu(true);
            return;
        }
        // Only the sound of this title is encoded under its name; a
        // "Temp.wav" that was not written whole is never encoded.
        // (A sound too big for the buffer is encoded from the whole "Temp.wav"
        // that the decoder or the WAV copy wrote.)
        const bool haveTemp = wave_->sound.fits() ? wave_->savewave(workFolder + "Temp.wav") : tempWavWhole;
        ok = haveTemp && wavezump3(target == Target::Replace ? existing : std::string());
        if (ok && target == Target::Replace) {
            // The replaced file may have been the loaded title under other capitals.
            if (loadedFile == existing) loadedFile = outputPath();
            if (currentFile == existing) currentFile = outputPath();
        }
        if (ok && CoverImage.visible()) {
            // The cover beside it; a picture of that name is replaced only
            // together with the title it belongs to.
            std::error_code ec;
            fs::copy_file(workFolder + "Temp.jpg", withExtension(outputPath(), ".jpg"),
                          target == Target::Replace ? fs::copy_options::overwrite_existing : fs::copy_options::none,
                          ec);
        }
    }
    setzemenu(true);
    if (!ok) {
        // Nothing was saved: the title may be saved again.
        saveAllowed = true;
        setzemenu(true);
        saveError();
    }
}

void TMp3Form::FileSaveAsItemClick() {
    autoStep = 0;
    SaveDialog1.filter = "Musik-Datei(*.mp3)|*.mp3|Musik-Datei(*.wav)|*.wav|Text-Datei(*.txt)|*.txt";
    SaveDialog1.overwritePrompt = true;
    SaveDialog1.initialDir = OrdnerxLabel.caption();
    SaveDialog1.fileName = DateinameEdit.text();
    if (!SaveDialog1.execute(*services_.dialogs)) return;
    const std::string chosen = SaveDialog1.fileName;
    switch (SaveDialog1.filterIndex) {
        case 1: {
            const std::string folder = folderOfPath(chosen);
            OrdnerxLabel.setCaption(folder);
            OrdnerxLabel.setHint(folder);
            // As if typed: leaving a tag field first rebuilds the name, not after.
            DateinameEdit.setFocus();
            DateinameEdit.setText(fs::path(chosen).filename().string());
            // The dialog has asked before naming an existing file.
            replaceConfirmed_ = chosen;
            speichern();
            replaceConfirmed_.clear();
            break;
        }
        case 2:
            // Only the sound of the loaded title: an MP3 is decoded first; a
            // placeholder, or a WAV that did not load, has none.
            if (!waveLoaded()) mp3zuwave();
            if (!waveLoaded()) {
                services_.dialogs->messageBox(kNoSound, caption());
            } else if (soundCut) {
                saveError();  // the decoder left only part of the sound
            } else if (wave_->sound.fits() && !wave_->savewave(withExtension(chosen, ".wav"))) {
                saveError();
            } else if (!wave_->sound.fits()) {
                wave_->savewave(withExtension(chosen, ".wav"));  // says that it is too big
            }
            break;
        case 3:
            if (text_) text_->speichertext(chosen);
            break;
        default: break;
    }
}

}  // namespace qb::tagsmith
