#pragma once
// The eleven pages of the help window, in page order: help context, heading
// and text. The texts are the files shared/forms/help/*.txt, built into the
// program; a line beginning with "## " is a sub-heading.

#include <array>
#include <string_view>

namespace qb {

struct HelpPage {
    int context;
    const char* heading;
    const char* component;  // the page's rich-edit control
};

inline constexpr std::array<HelpPage, 11> kHelpPages{{
    {1, "\u00DCber Brenviks mp3-Player...", "RichEdit1"},
    {1000, "Men\u00FCpunkt Datei", "RichEdit1000"},
    {2000, "Men\u00FCpunkt Bearbeiten", "RichEdit2000"},
    {3000, "Men\u00FCpunkt Auswahl", "RichEdit3000"},
    {4000, "Men\u00FCpunkt Player", "RichEdit4000"},
    {5000, "Men\u00FCpunkt Optionen", "RichEdit5000"},
    {6000, "Men\u00FCpunkt Hilfe", "RichEdit6000"},
    {11000, "Titelauswahl", "RichEdit11000"},
    {12000, "Player", "RichEdit12000"},
    {20000, "Vorh\u00F6ren", "RichEdit20000"},
    {30000, "Dateiablage", "RichEdit30000"},
}};

// The text of page index (0..10), UTF-8 with "\n" line ends; empty for any
// other index.
std::string_view helpPageText(int index);

}  // namespace qb
