/*
 * Shows file, folder, font, colour and message dialogs as Qt widgets for QtDialogs, and passes
 * modal forms to the view. Every dialog is checked against a termination request before it opens
 * and can be rejected while it is open. The caller then gets the cancel answer: std::nullopt from
 * the choosers and the cancel result from message boxes. File filters arrive as one string, become
 * Qt name filters, and the chosen filter comes back as a 1-based index.
 */
#include "platform/qt/qt_dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "platform/controls/form.h"
#include "platform/qt/qt_convert.h"
#include "platform/qt/qt_view.h"
#include "platform/qt/termination_signal.h"

namespace qb {

// Each parsed filter becomes "description (patterns)", and entries are joined with ";;", Qt's
// separator. For example, Texte with *.txt and *.* gives "Texte (*.txt *)". A filter without
// patterns gets "*", so it still lists every file.
QString qtNameFilters(const std::string& filter) {
    QStringList out;
    for (const FileFilter& f : parseFileFilter(filter)) {
        QStringList patterns;
        for (const std::string& p : f.patterns) patterns << (p == "*.*" ? QStringLiteral("*") : qs(p));
        if (patterns.isEmpty()) patterns << QStringLiteral("*");
        out << qs(f.description) + " (" + patterns.join(' ') + ")";
    }
    return out.join(";;");
}

namespace {

// Runs a dialog as a modal loop that a termination request ends (rejected).
bool accepted(QDialog& d) {
    if (terminationRequested()) return false;
    // The guard holds a callback that rejects d, so the dialog can be ended from outside while
    // exec() runs. The check above skips opening it at all when termination is already pending.
    ModalLoopGuard guard([&d] { d.reject(); });
    return d.exec() == QDialog::Accepted;
}

std::optional<FileAnswer> runFileDialog(const FileRequest& r, bool save) {
    // Without a title the dialog falls back to German captions, like the other fixed texts here.
    QFileDialog d(nullptr, qs(r.title.empty() ? (save ? "Speichern unter" : "Öffnen") : r.title));
    d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Qt asks before overwriting unless this option is set; a false overwritePrompt sets it.
    d.setOption(QFileDialog::DontConfirmOverwrite, !r.overwritePrompt);
    const QString filters = qtNameFilters(r.filter);
    if (!filters.isEmpty()) {
        d.setNameFilters(filters.split(";;"));
        const QStringList list = d.nameFilters();
        // filterIndex is 1-based, and values out of range leave Qt's default selection.
        if (r.filterIndex >= 1 && r.filterIndex <= list.size()) d.selectNameFilter(list.at(r.filterIndex - 1));
    }
    if (!r.defaultExt.empty()) d.setDefaultSuffix(qs(r.defaultExt));
    if (!r.initialDir.empty()) d.setDirectory(qs(r.initialDir));
    if (!r.fileName.empty()) d.selectFile(qs(r.fileName));
    if (!accepted(d) || d.selectedFiles().isEmpty()) return std::nullopt;
    FileAnswer a;
    a.path = ss(d.selectedFiles().first());
    // indexOf gives -1 when the selected filter is not in the list. That becomes 0 here and falls
    // back to the requested index.
    a.filterIndex = static_cast<int>(d.nameFilters().indexOf(d.selectedNameFilter())) + 1;
    if (a.filterIndex < 1) a.filterIndex = r.filterIndex;
    return a;
}

}  // namespace

std::optional<FileAnswer> QtDialogs::openFile(const FileRequest& r) { return runFileDialog(r, false); }

std::optional<FileAnswer> QtDialogs::saveFile(const FileRequest& r) { return runFileDialog(r, true); }

// Qt's own folder chooser: folders only, read-only (no "new folder" button,
// no renaming or deleting from inside the dialog).
std::optional<std::string> QtDialogs::chooseFolder(const std::string& caption, const std::string& initialDir) {
    QFileDialog dialog(nullptr, qs(caption), qs(initialDir));
    dialog.setFileMode(QFileDialog::Directory);
    // The non-native dialog is forced so that its child widgets exist for findChild below. When no
    // child has that name, nothing is hidden.
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog | QFileDialog::ReadOnly);
    if (QWidget* newFolder = dialog.findChild<QWidget*>(QStringLiteral("newFolderButton"))) newFolder->hide();
    if (!accepted(dialog) || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString d = dialog.selectedFiles().constFirst();
    if (d.isEmpty()) return std::nullopt;
    return ss(d);
}

std::optional<Font> QtDialogs::chooseFont(const Font& preset) {
    QFont start = toQFont(preset);
    // This replaces the pixel size that toQFont set, with a minimum of 1.
    start.setPointSize(std::max(1, preset.size));  // the dialog speaks points
    QFontDialog d;
    d.setCurrentFont(start);
    d.setWindowTitle("Schriftart");
    if (!accepted(d)) return std::nullopt;
    return fromQFont(d.selectedFont(), preset.color);
}

std::optional<Color> QtDialogs::chooseColor(Color preset) {
    QColorDialog d;
    d.setCurrentColor(toQColor(preset));
    d.setWindowTitle("Farbe");
    if (!accepted(d)) return std::nullopt;
    const QColor c = d.selectedColor();
    if (!c.isValid()) return std::nullopt;
    return fromQColor(c);
}

int QtDialogs::messageBox(const std::string& text, const std::string& caption, MsgButtons buttons, MsgIcon icon,
                          int defaultButton) {
    QMessageBox box;
    // An empty caption takes the application name.
    box.setWindowTitle(qs(caption.empty() ? QApplication::applicationName().toStdString() : caption));
    box.setText(qs(text));
    switch (icon) {
        case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
        case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    struct B {
        const char* text;
        int result;
        QMessageBox::ButtonRole role;
    };
    std::vector<B> list;
    switch (buttons) {
        case MsgButtons::Ok: list = {{"OK", mrOk, QMessageBox::AcceptRole}}; break;
        case MsgButtons::OkCancel:
            list = {{"OK", mrOk, QMessageBox::AcceptRole}, {"Abbrechen", mrCancel, QMessageBox::RejectRole}};
            break;
        case MsgButtons::YesNo:
            list = {{"&Ja", mrYes, QMessageBox::YesRole}, {"&Nein", mrNo, QMessageBox::NoRole}};
            break;
        case MsgButtons::YesNoCancel:
            list = {{"&Ja", mrYes, QMessageBox::YesRole},
                    {"&Nein", mrNo, QMessageBox::NoRole},
                    {"Abbrechen", mrCancel, QMessageBox::RejectRole}};
            break;
        case MsgButtons::RetryCancel:
            list = {{"&Wiederholen", mrRetry, QMessageBox::AcceptRole},
                    {"Abbrechen", mrCancel, QMessageBox::RejectRole}};
            break;
        case MsgButtons::AbortRetryIgnore:
            // Abort takes the reject role, while Retry and Ignore both take the accept role.
            list = {{"&Abbrechen", mrAbort, QMessageBox::RejectRole},
                    {"&Wiederholen", mrRetry, QMessageBox::AcceptRole},
                    {"&Ignorieren", mrIgnore, QMessageBox::AcceptRole}};
            break;
    }
    std::vector<std::pair<QAbstractButton*, int>> made;
    // Each added button is paired with its result code, so that the clicked button can be mapped
    // back after exec().
    for (const B& b : list) made.emplace_back(box.addButton(QString::fromUtf8(b.text), b.role), b.result);
    // Return presses the default button: the first one unless the caller
    // names another (a question that destroys something defaults to "Nein").
    QAbstractButton* preset = made.front().first;
    for (const auto& [button, result] : made)
        if (result == defaultButton) preset = button;
    box.setDefaultButton(static_cast<QPushButton*>(preset));
    // Centred on the screen.
    box.adjustSize();
    // adjustSize runs first so that width and height are final before the box is centred in the
    // primary screen's available area.
    if (QScreen* s = QGuiApplication::primaryScreen())
        box.move(s->availableGeometry().center() - QPoint(box.width() / 2, box.height() / 2));
    // A termination request closes the box without a button.
    if (!terminationRequested()) {
        ModalLoopGuard guard([&box] { box.reject(); });
        box.exec();
        // clickedButton() is null when the box closed without a button, so no pair matches and the
        // fallback below applies.
        for (const auto& [button, result] : made)
            if (box.clickedButton() == button) return result;
    }
    // Closed without a button: the box's cancel answer.
    if (buttons == MsgButtons::Ok) return mrOk;
    // YesNo has no cancel button, so closing counts as No; with AbortRetryIgnore it counts as
    // Abort.
    if (buttons == MsgButtons::YesNo) return mrNo;
    if (buttons == MsgButtons::AbortRetryIgnore) return mrAbort;
    return mrCancel;
}

// Modal forms are handed to the Qt view, which runs them and returns its result.
int QtDialogs::showModal(Form& form) { return view_.showModal(form); }

}  // namespace qb
