/*
 * Finds the documentation file from the program's own location and opens it with the desktop, or
 * says it is missing.
 */
#include "shared/forms/documentation.h"

#include <filesystem>
#include <system_error>

#include "platform/controls/dialogs.h"
#include "platform/system/processes.h"

namespace qb {

std::string documentationBesideProgram() {
    std::error_code ec;
    // Two parent steps go from the program file to the folder above its own, so /usr/bin/prog
    // leads to /usr/share/doc/…/README.md.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return (exe.parent_path().parent_path() / "share/doc/quillbrook/README.md").lexically_normal().string();
}

void openDocumentation(const std::string& file, const std::string& caption, Processes* processes, Dialogs* dialogs) {
    std::error_code ec;
    // The error_code form returns false for a missing or unreadable path instead of throwing.
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
        if (dialogs)
            dialogs->messageBox(
                "Die Dokumentation wurde nicht gefunden" + (file.empty() ? std::string(".") : ":\n" + file), caption,
                MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    if (processes) processes->start("xdg-open", {file});
}

}  // namespace qb
