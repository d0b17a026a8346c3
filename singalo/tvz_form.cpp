/*
 * Loads a video's marks file into ZeitRichEdit, turns a clicked line into a start time and a name,
 * and starts the main window's video at that time through kinoluxstart. StartTime links the click
 * to Play: Play does nothing until a click has read a time above zero. Changed, set by each edit,
 * decides whether speichern writes, which happens before another file loads and when the window
 * hides. A failed write keeps the list, and a load then asks whether to discard it. Play and Stop
 * run through main_.vorgang, hiding through vorgangsschritt.
 */
#include "singalo/tvz_form.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/controls/dialogs.h"
#include "platform/core/regular_file.h"
#include "platform/core/text.h"
#include "shared/protocol/commands.h"
#include "singalo/twpl_form.h"

namespace qb::singalo {

namespace fs = std::filesystem;
namespace kcmd = protocol::kinolux_cmd;

namespace {
// Characters from (1-based) `first`, at most n of them, joined.
std::string charsOf(const std::string& line, std::size_t first, std::size_t n) {
    const auto c = text::chars(line);
    std::string out;
    // Positions count the elements of text::chars, not bytes, so first 1 is index 0; a first
    // beyond the line gives an empty string.
    for (std::size_t i = first - 1; i < c.size() && i < first - 1 + n; ++i) out += c[i];
    return out;
}

// A whole decimal number of digits only; -1 for anything else.
int number(const std::string& s) { return text::digitsNumber(s).value_or(-1); }
}  // namespace

// The three-digit minutes are tried first: "123:45.6 X" gives 123 and chars 5–6 "45", so 7 425 000
// ms. For "01:23.4 Chorus", chars 1–3 "01:" are no number, so chars 1–2 give 1 and chars 4–5 give
// 23, so 83 000 ms. Unreadable seconds count as 0, and unreadable minutes make the whole result 0.
int markStartMs(const std::string& line) {
    int m = number(charsOf(line, 1, 3));
    int s = 0;
    if (m >= 0) {
        s = number(charsOf(line, 5, 2));
    } else {
        m = number(charsOf(line, 1, 2));
        s = number(charsOf(line, 4, 2));
    }
    if (m < 0) return 0;
    return m * 60000 + (s < 0 ? 0 : s) * 1000;
}

// In "01:23.4 Chorus" the time and its space fill characters 1 to 8, so character 9 is where the
// name starts.
std::string markName(const std::string& line) { return charsOf(line, 9, 15); }

TVZForm::TVZForm(TWplForm& main, Dialogs& dialogs) : Form("VZForm", "Videozeit"), main_(main), dialogs_(dialogs) {
    setFormStyle(FormStyle::StayOnTop);
    setClientSize(384, 361);
    setLeft(10);
    setTop(10);
    setVisible(false);
    ZeitRichEdit.setBounds(0, 0, 384, 257);
    ZeitRichEdit.setScrollBars(ScrollBars::Vertical);
    ZeitRichEdit.setWordWrap(false);
    NummerLabel.setBounds(8, 268, 64, 20);
    NummerxLabel.setBounds(80, 268, 296, 20);
    IntroLabel.setBounds(8, 292, 64, 20);
    IntroxLabel.setBounds(80, 292, 120, 20);
    PlayBitBtn.setBounds(8, 322, 84, 30);
    PauseBitBtn.setBounds(100, 322, 84, 30);
    StopBitBtn.setBounds(192, 322, 84, 30);
    ZeitBitBtn.setBounds(292, 322, 84, 30);
    PauseBitBtn.setEnabled(false);
    StopBitBtn.setEnabled(false);

    ZeitRichEdit.onChange = [this] { Changed = true; };
    ZeitRichEdit.onClick = [this] { ZeitRichEditClick(); };
    PlayBitBtn.onClick = [this] { main_.vorgang([this] { PlayBitBtnClick(); }); };
    StopBitBtn.onClick = [this] { main_.vorgang([this] { StopBitBtnClick(); }); };
    PauseBitBtn.onClick = [this] { PauseBitBtnClick(); };
    ZeitBitBtn.onClick = [this] { ZeitBitBtnClick(); };
    // Hiding may show a box: what comes meanwhile waits for it.
    onHide = [this] { main_.vorgangsschritt([this] { FormHide(); }); };
}

bool TVZForm::speichern(bool tell) {
    // Nothing to write counts as success: an unchanged list, or a file that does not exist (marks
    // are kept only beside an existing file).
    if (!Changed || !isRegularFile(FileName)) return true;
    // Changed stays true on failure, so the next hide or load tries the write again.
    if (!text::replaceCrLfLines(FileName, ZeitRichEdit.lines())) {
        if (tell) dialogs_.messageBox("Fehler beim Speichern", caption(), MsgButtons::Ok, MsgIcon::Error);
        return false;
    }
    Changed = false;
    return true;
}

void TVZForm::ladezeit(const std::string& dname) {
    // Marks that could not be written are not loaded over: the host decides.
    if (!speichern(false) &&
        dialogs_.messageBox("Die Marken konnten nicht gespeichert werden. Verwerfen?", caption(), MsgButtons::YesNo,
                            MsgIcon::Warning) != mrYes) {
        // The old list stays and the window shows again; dname is not loaded and FileName is
        // unchanged.
        show();
        return;
    }
    std::string bytes;
    // A missing or unreadable file gives an empty list, yet FileName still becomes dname;
    // speichern writes there only once that file exists.
    if (isRegularFile(dname) && text::readFile(dname, bytes))
        ZeitRichEdit.setLines(text::splitLines(text::decodeTextBytes(bytes)));
    else
        ZeitRichEdit.clear();
    Changed = false;
    FileName = dname;
    // The earlier mark is forgotten, so Play waits for a click in the new list.
    StartTime = 0;
    NummerxLabel.setCaption("");
    IntroxLabel.setCaption("00:00.0");
    show();
}

void TVZForm::FormHide() {
    // A list that could not be written stays, to be tried again.
    if (!speichern()) return;
    ZeitRichEdit.clear();
    Changed = false;
}

void TVZForm::ZeitRichEditClick() {
    const int i = ZeitRichEdit.caretLine();
    // A caret outside the lines, as in an empty list, keeps the mark chosen before.
    if (i < 0 || i >= ZeitRichEdit.lineCount()) return;
    const std::string& line = ZeitRichEdit.lines()[static_cast<std::size_t>(i)];
    StartTime = markStartMs(line);
    NummerxLabel.setCaption(literalCaption(markName(line)));
    IntroxLabel.setCaption(zeitformat(StartTime));
}

void TVZForm::PlayBitBtnClick() {
    // A mark at 00:00 also gives 0, so only marks after the start can be played from here.
    if (StartTime <= 0 || main_.CurrentVideo.empty()) return;
    main_.musikstop();
    protocol::KinoluxStart start;
    start.path = main_.CurrentVideo;
    start.width = main_.Bildbreite;
    start.height = main_.Bildhoehe;
    start.startMs = StartTime;
    // At the operator's volume, as every video of Singalo's own.
    start.volume = main_.bedienlautstaerke();
    main_.kinoluxstart(start);
    // Pause and Stop are enabled in both windows, so either can control the running video.
    main_.PauseBitBtn.setEnabled(true);
    main_.StopBitBtn.setEnabled(true);
    PauseBitBtn.setEnabled(true);
    StopBitBtn.setEnabled(true);
}

void TVZForm::StopBitBtnClick() {
    main_.musikstop();
    main_.vergessen();
    // Hiding runs onHide, which saves a changed list through FormHide.
    hide();
}

void TVZForm::PauseBitBtnClick() {
    // Pause is sent only while the video player runs; PauseToggle makes the same button pause and
    // resume.
    if (main_.kinoluxRuns()) main_.postKinolux(kcmd::Pause, kcmd::PauseToggle);
}

// The new line holds the main window's position caption, which markStartMs reads back when the
// caption has the mark format.
void TVZForm::ZeitBitBtnClick() { ZeitRichEdit.addLine(main_.PositionxLabel.caption()); }

}  // namespace qb::singalo
