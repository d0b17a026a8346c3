// Decoding and saving of the main window: lame runs as a child process that
// the window watches every 250 ms; a re-encoded title is written to a
// temporary file beside the target and renamed to it only when lame
// succeeded, so that the user's file is either the old one or the whole new one.
// A save replaces no file but the one it saves: a re-encoding onto the name
// of another existing file asks first, and every write on the way to lame
// ("Temp.mp3", "Temp.wav") is checked, so that lame never encodes old or cut sound.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "platform/controls/busy_cursor.h"
#include "platform/core/event_loop.h"
#include "platform/core/regular_file.h"
#include "platform/core/text.h"
#include "platform/system/processes.h"
#include "tagsmith/genres.h"
#include "tagsmith/id3v1_record.h"
#include "tagsmith/mp3_tags.h"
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

bool startsWithFrameFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::uint8_t head[4] = {};
    if (!in.read(reinterpret_cast<char*>(head), 4)) return false;
    return startsWithFrame(head, 4);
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
    const bool ok = starteLame({"--decode", tempMp3, tempWav}) && fs::exists(tempWav, ec);
    tempWavWhole = ok;
    WaitLabel.setCaption("*");
    WaitLabel.repaint();
    if (wave_) {
        if (ok) wave_->ladewave(tempWav);
        else wave_->waveLoaded = false;
        if (wave_->waveLoaded) wave_->waveanzeige(true);
    }
    WaitLabel.setCaption(ok ? "." : "?");
    setzemenu(true);
}

bool TMp3Form::wavezump3(bool mayReplace) {
    const std::string out = outputPath();
    // A short name of its own beside the target: an output name of up to 255
    // bytes still leaves room for it.
    std::string part = folderOfPath(out) + ".Tagsmith-XXXXXX";
    const int fd = ::mkstemp(part.data());
    if (fd < 0) return false;
    // The saved file gets the permissions of any new file, not the private
    // ones of a temporary file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const bool opened = ::fchmod(fd, 0666 & ~mask) == 0;
    ::close(fd);
    if (!opened) return false;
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
                                           part};
    bool ok = starteLame(args) && startsWithFrameFile(part);
    std::error_code ec;
    if (ok && mayReplace) {
        fs::rename(part, out, ec);
        ok = !ec;
    } else if (ok) {
        ok = renameNoReplace(part, out);  // a file that turned up meanwhile stays
    }
    if (!ok) fs::remove(part, ec);
    WaitLabel.setCaption(".");
    return ok;
}

TMp3Form::Target TMp3Form::saveTarget(const std::string& out) {
    std::error_code ec;
    // A name whose state cannot be read counts as new: the final rename then
    // refuses to replace whatever stands there.
    if (fs::symlink_status(out, ec).type() == fs::file_type::not_found || ec) return Target::NewFile;
    // An MP3 re-encoded under its own name replaces itself; a WAV or
    // placeholder named as the output is another file.
    const bool itself = out == loadedFile && text::upperLatin(fs::path(out).extension().string()) == ".MP3";
    if (itself || out == replaceConfirmed_) return Target::Replace;
    const std::string question =
        "Die Datei \"" + fs::path(out).filename().string() + "\" gibt es schon. Soll sie ersetzt werden?";
    // Return keeps the other file: "Nein" is the default.
    const int answer =
        services_.dialogs->messageBox(question, caption(), MsgButtons::YesNo, MsgIcon::Question, mrNo);
    return answer == mrYes ? Target::Replace : Target::Keep;
}

bool TMp3Form::moveToOutput(const std::string& out) {
    if (out == currentFile) return true;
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
    std::fstream file(out, std::ios::binary | std::ios::in | std::ios::out);
    if (!file) return false;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    bool hasTag = false;
    if (size >= 128) {
        char head[3] = {};
        file.seekg(size - 128);
        hasTag = file.read(head, 3) && head[0] == 'T' && head[1] == 'A' && head[2] == 'G';
    }
    file.clear();
    // A file without a tag gets it appended: its sound stays whole.
    file.seekp(hasTag ? size - 128 : size);
    file.write(reinterpret_cast<const char*>(record.data()), 128);
    file.close();
    return !file.fail();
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
    } else if (waveLoaded()) {
        const Target target = saveTarget(outputPath());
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
        ok = haveTemp && wavezump3(target == Target::Replace);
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
