// "Speichern unter": a library title copied to a folder of the user's choice
// with the copy window "Kopiere Datei" showing its progress.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls/busy_cursor.h"
#include "platform/controls/dialogs.h"
#include "platform/core/event_loop.h"
#include "tonello/library/title_item.h"
#include "tonello/player/side_forms.h"
#include "tonello/player/tmplay_form.h"

namespace qb::tonello {

namespace fs = std::filesystem;

namespace {

// The progress bar moves one step for each full block of this size that has been copied.
constexpr std::size_t kCopyBlock = 65536;

// The save name of a title file: a leading track number "01_" (or "_1_")
// goes.
std::string saveName(const std::string& path) {
    // Strips a three-character track prefix of a digit or underscore, a digit, then an underscore:
    // "01_Song.mp3" and "_1_Song.mp3" both become "Song.mp3", while "1_Song.mp3" stays unchanged.
    std::string name = fs::path(path).filename().string();
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (name.size() >= 3 && (digit(name[0]) || name[0] == '_') && digit(name[1]) && name[2] == '_') name.erase(0, 3);
    return name;
}

// Closes the descriptor when it leaves scope, so every early return releases it.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Repeats short writes until all n bytes are out, retries on EINTR, and returns false on any other
// write error.
bool writeAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

void TMPlayForm::FileSaveAsItemClick() {
    const int i = DateiListBox.itemIndex();
    // Copying blocks a second save while processPending in the copy loop hands clicks back to this
    // window.
    if (i < 0 || Copying) return;
    const std::string& item = DateiListBox.items()[i];
    if (isDownloadItem(item)) return;
    const std::string source(titleItemPath(item));
    if (source.empty()) return;
    MusikSaveDialog.fileName = MusikSaveDialog.initialDir + "/" + saveName(source);
    if (!MusikSaveDialog.execute(*svc_.dialogs)) return;
    MusikSaveDialog.initialDir = fs::path(MusikSaveDialog.fileName).parent_path().string();
    CopyWithProgress(source, MusikSaveDialog.fileName);
}

bool TMPlayForm::CopyWithProgress(const std::string& source, const std::string& target) {
    auto fail = [this](const std::string& text) {
        svc_.dialogs->messageBox(text, "Kopiere Datei", MsgButtons::Ok, MsgIcon::Error);
        return false;
    };
    Fd in;
    // O_NONBLOCK keeps the open of a FIFO from hanging, and the S_ISREG test below then rejects
    // anything that is not a regular file.
    in.fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return fail("Die Musikdatei kann nicht gelesen werden:\n" + source);
    Copying = true;
    std::optional<BusyCursor> busy(std::in_place);  // the hourglass while the copy runs
    // Whole blocks only: a 200000-byte file gives 3, and its final partial block never steps the
    // bar.
    const auto blocks = static_cast<int>(static_cast<std::uint64_t>(st.st_size) / kCopyBlock);
    if (CopyForm) {
        CopyForm->OKBitBtn.setEnabled(false);
        CopyForm->DateinameLabel.setCaption(fs::path(source).filename().string());
        CopyForm->ProgressBar1.setRange(0, blocks);
        CopyForm->ProgressBar1.setPosition(0);
        CopyForm->show();
        CopyForm->repaint();
    }
    repaint();

    // Written beside the target under a temporary name and renamed over it
    // when whole, so a failed copy leaves no half-written target behind.
    // (A short fixed name, so that a target name near the length limit
    // still gets one.)
    std::string temp = (fs::path(target).parent_path() / ".tonello-kopie-XXXXXX").string();
    // mkostemp needs a writable, null-terminated buffer so it can replace the XXXXXX in place.
    std::vector<char> tempName(temp.begin(), temp.end());
    tempName.push_back('\0');
    Fd out;
    out.fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    bool ok = out.fd >= 0;
    // temp now holds the name mkostemp actually created, which rename and unlink need.
    temp = tempName.data();
    if (ok) {
        // umask can only be read by setting it, so it is restored at once; the 0600 temp file then
        // gets the usual mode, 0644 under mask 022.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(out.fd, 0666 & ~mask);
        std::vector<char> buf(kCopyBlock);
        for (;;) {
            const ssize_t n = ::read(in.fd, buf.data(), buf.size());
            // EAGAIN can occur because the source was opened with O_NONBLOCK.
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n < 0) ok = false;
            if (n <= 0) break;
            if (!writeAll(out.fd, buf.data(), static_cast<std::size_t>(n))) {
                ok = false;
                break;
            }
            if (CopyForm && static_cast<std::size_t>(n) == kCopyBlock) {
                CopyForm->ProgressBar1.stepBy(1);
                CopyForm->repaint();
            }
            svc_.loop->processPending();  // the window stays responsive
        }
        // The copy keeps the source's access and modification times.
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ok = ok && ::fsync(out.fd) == 0 && ::futimens(out.fd, times) == 0;
        // close runs even after an earlier failure, and a failed close also fails the copy.
        ok = ::close(out.fd) == 0 && ok;
        // Prevents the Fd destructor from closing this descriptor a second time.
        out.fd = -1;
        ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
        // On any failure, the temporary file is removed and the existing target is left untouched.
        if (!ok) ::unlink(temp.c_str());
    }
    Copying = false;
    // The busy cursor is cleared before any message box appears.
    busy.reset();
    if (!ok) {
        if (CopyForm) {
            CopyForm->DateinameLabel.setCaption("Fehler beim Kopieren");
            CopyForm->OKBitBtn.setEnabled(true);
        }
        return fail("Die Datei konnte nicht gespeichert werden:\n" + target);
    }
    if (CopyForm) {
        // Fills the bar, because the partial last block never stepped it.
        CopyForm->ProgressBar1.setPosition(blocks);
        CopyForm->DateinameLabel.setCaption(target);
        CopyForm->OKBitBtn.setEnabled(true);
    }
    return true;
}

}  // namespace qb::tonello
