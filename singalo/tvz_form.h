#pragma once
// "Videozeit": the marks of a long video, one a line ("01:23.4 Chorus"),
// from which the operator starts the video again at a chosen mark. The
// marks lie beside the video as a text file of its name with ".txt" (UTF-8
// with CR LF; an older file that is not UTF-8 is read as Windows-1252).
// Marks are kept only in a file that exists (it may be empty): changed
// marks are written when another file is loaded and when the window hides,
// beside the file and renamed over it, so a failed write keeps the old file.
// Marks that could not be written stay in the list until they are written or
// the host discards them ("Verwerfen?" when another video's marks would load).
//
// Everything runs on the user-interface thread.

#include <cstdint>
#include <string>

#include "platform/controls/controls.h"

namespace qb {
class Dialogs;
}

namespace qb::singalo {

class TWplForm;

// The start time of a mark line in ms, as "mm:ss.t" or "mmm:ss.t" (from 100
// minutes on); tenths are not counted. 0 when the line is no time.
int markStartMs(const std::string& line);
// The name of a mark: characters 9 to 23 of its line.
std::string markName(const std::string& line);

class TVZForm : public Form {
public:
    TVZForm(TWplForm& main, Dialogs& dialogs);

    // Load the marks of dname (a changed earlier list is saved first) and show.
    void ladezeit(const std::string& dname);
    void ZeitRichEditClick();
    void PlayBitBtnClick();
    void StopBitBtnClick();
    void PauseBitBtnClick();
    void ZeitBitBtnClick();
    void FormHide();

    std::string FileName;  // the marks file loaded last
    int StartTime = 0;     // ms of the chosen mark; 0: none
    bool Changed = false;  // the list differs from the file

    RichEdit ZeitRichEdit{this, "ZeitRichEdit"};
    Label NummerLabel{this, "NummerLabel", "Nummer:"};
    Label NummerxLabel{this, "NummerxLabel"};
    Label IntroLabel{this, "IntroLabel", "Intro:"};
    Label IntroxLabel{this, "IntroxLabel", "00:00.0"};
    Button PlayBitBtn{this, "PlayBitBtn", "&Play"};
    Button PauseBitBtn{this, "PauseBitBtn", "P&ause"};
    Button StopBitBtn{this, "StopBitBtn", "&Stop"};
    Button ZeitBitBtn{this, "ZeitBitBtn", "Zeit"};

private:
    // Write the list when it was changed and its file exists; false after a
    // failed write (the operator is told when tell).
    bool speichern(bool tell = true);

    TWplForm& main_;
    Dialogs& dialogs_;
};

}  // namespace qb::singalo
