// Decoding and saving of the main window: lame runs as a child process that
// the window watches every 250 ms; a re-encoded title is written to a
// temporary file beside the target and renamed over it only when lame
// succeeded, so that the user's file is either the old one or the whole new one.

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>

#include "platform/controls/busy_cursor.h"
#include "platform/core/event_loop.h"
#include "platform/core/text.h"
#include "platform/system/processes.h"
#include "tagsmith/genres.h"
#include "tagsmith/id3v1_record.h"
#include "tagsmith/mp3_tags.h"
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
    std::uint8_t head[2] = {};
    if (!in.read(reinterpret_cast<char*>(head), 2)) return false;
    return startsWithFrame(head, 2);
}

// Renames from to to unless to exists (checked and renamed in one step);
// across file systems a copy that refuses an existing target, then the
// source is removed.
bool renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EXDEV) return false;
    std::error_code ec;
    if (!fs::copy_file(from, to, fs::copy_options::none, ec)) return false;
    fs::remove(from, ec);
    return true;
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
    {
        std::ofstream out(tempMp3, std::ios::binary | std::ios::trunc);
        if (!out) {
            WaitLabel.setCaption("?");
            return;
        }
        out.write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::streamsize>(mp3.length()));
    }
    // An older "Temp.wav" must never stand for this title when lame fails.
    std::error_code ec;
    fs::remove(tempWav, ec);
    const bool ok = starteLame({"--decode", tempMp3, tempWav}) && fs::exists(tempWav, ec);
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

bool TMp3Form::wavezump3() {
    const std::string out = outputPath();
    const std::string part = folderOfPath(out) + "." + fs::path(out).filename().string() + ".part";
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
    if (ok) {
        fs::rename(part, out, ec);
        ok = !ec;
    }
    if (!ok) fs::remove(part, ec);
    WaitLabel.setCaption(".");
    return ok;
}

bool TMp3Form::moveToOutput(const std::string& out) {
    if (out == currentFile) return true;
    if (!renameNoReplace(currentFile, out)) return false;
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
        // Only the sound of this title is encoded under its name.
        wave_->savewave(workFolder + "Temp.wav");
        ok = wavezump3();
        if (ok && CoverImage.visible()) {
            std::error_code ec;
            fs::copy_file(workFolder + "Temp.jpg", withExtension(outputPath(), ".jpg"),
                          fs::copy_options::overwrite_existing, ec);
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
            speichern();
            break;
        }
        case 2:
            if (!waveLoaded()) mp3zuwave();
            if (wave_) wave_->savewave(withExtension(chosen, ".wav"));
            break;
        case 3:
            if (text_) text_->speichertext(chosen);
            break;
        default: break;
    }
}

}  // namespace qb::tagsmith
