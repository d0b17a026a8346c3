#pragma once
// The operator's lyrics list on the main screen (stays on top): every line of
// the loaded lyrics, "Aufnahme" to stamp lines with the playing position and
// "Save" to write the result as a ".lrc" file. It holds the lyrics timing the
// main window's 50 ms timer steps through, and drives the karaoke display.
//
// Everything runs on the user-interface thread.

#include <array>
#include <cstdint>
#include <string>

#include "platform/controls/controls.h"
#include "platform/media/media_player.h"
#include "platform/services.h"
#include "singalo/core/lyrics_file.h"

namespace qb::singalo {

class TTextForm;

class TEditForm : public Form {
public:
    TEditForm(Services& services, MediaPlayer& player);
    void connect(TTextForm* display) { display_ = display; }

    // Load the lyrics file dname, list it and start the display.
    void zeichnetext(const std::string& dname);
    // The main window's timer: t is the lyrics time in ms (the audio
    // position moved by the text delay). Moves the current line by the time
    // tags and wipes its words by their word tags.
    void lyricsStep(std::int64_t t);
    // musikstop: the timing back to the start.
    void resetTiming();
    // Next: the display one line on.
    void nextLine();
    // musikstop: hidden, unless recording.
    void hideUnlessRecording();

    void ListBoxClick();
    void RecCheckBoxClick();
    void SaveBitBtnClick();

    // The loaded file; "Xxx.lrc" when none is loaded (saving then does nothing).
    std::string LyricFile = "Xxx.lrc";
    std::array<std::int32_t, 1000> LyricTimes{};
    int LyricCount = 0;
    int LyricIndex = 0;
    std::int32_t NextLyricTime = 0;
    bool Recording = false;
    // Index of the last timed line; the timer stops there.
    int LastTimed = -1;
    // The title as it goes back into "[ti: " ... "]" on saving: the caption
    // as read (a "[ti: Song]" line gives " Song").
    std::string TitleTag;
    // The file as read, so that saving writes back every line of it.
    LyricsSource Source;
    bool Loaded = false;

    ::qb::ListBox ListBox{this, "ListBox"};
    CheckBox RecCheckBox{this, "RecCheckBox", "Aufnahme"};
    Button SaveBitBtn{this, "SaveBitBtn", "Save"};

private:
    void setTitle(const std::string& title);
    // The word wipe of the current line at lyrics time t.
    void wipeStep(std::int64_t t);
    Services& svc_;
    MediaPlayer& player_;
    TTextForm* display_ = nullptr;
};

}  // namespace qb::singalo
