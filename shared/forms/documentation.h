#pragma once
// The suite's documentation, which the info windows link to: README.md in
// share/doc/quillbrook beside the program's folder (as installed, and as the
// build lays it out).

#include <string>

namespace qb {

class Dialogs;
class Processes;

// The documentation file's path ("" when the program's folder is unknown).
std::string documentationBesideProgram();

// Opens the file with the desktop's "open" (a failing open is not
// reported); when the file is not there (a program copied without its
// share/doc folder), a short message under `caption` says so instead.
void openDocumentation(const std::string& file, const std::string& caption, Processes* processes, Dialogs* dialogs);

}  // namespace qb
