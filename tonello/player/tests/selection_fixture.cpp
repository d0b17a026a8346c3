/*
 * Helpers for the selection tests that write list files under a machine's home and read back what
 * the title list shows. dataFolder names the folder the program reads lists from; writeList
 * creates a list there and appends one record per Title, in order. shownTitles strips each list
 * item down to its display text.
 */
#include "tonello/player/tests/selection_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/text.h"
#include "tonello/library/list_file.h"
#include "tonello/library/list_file_names.h"

namespace qb::tonello::testing {

std::string dataFolder(const Machine& m) { return m.home + "/.local/share/Quillbrook/Orvelia"; }

void writeList(Machine& m, const std::string& name, const std::vector<Title>& titles) {
    std::filesystem::create_directories(dataFolder(m));
    const std::string path = dataFolder(m) + "/" + listFileName(name);
    ASSERT_TRUE(createEmptyListFile(path));
    for (const Title& t : titles) {
        TitleRecord r;
        r.Interpret = t.artist;
        r.Titel = t.title;
        r.Genre = t.genre;
        // Liste keeps at most seven characters, e.g. "Schlager" becomes "Schlage".
        r.Liste = name.substr(0, 7);
        r.Gespielt = t.played;
        // With no path given, list "Pop" and Nena's "99 Luftballons" give "/music/Pop/Nena - 99
        // Luftballons.mp3".
        r.Pfad = t.path.empty() ? "/music/" + name + "/" + t.artist + " - " + t.title + ".mp3" : t.path;
        ASSERT_TRUE(appendTitleRecord(path, r));
    }
}

std::vector<std::string> shownTitles(TMPlayForm& f) {
    std::vector<std::string> out;
    for (const std::string& item : f.DateiListBox.items().strings()) {
        // Keeps the first 120 characters as text::leftChars counts them, then drops the
        // six-character prefix column such as "00:00 " or "DL    ".
        std::string s(text::leftChars(item, 120));
        s = s.substr(text::leftChars(s, 6).size());
        while (!s.empty() && s.back() == ' ') s.pop_back();
        out.push_back(s);
    }
    return out;
}

}  // namespace qb::tonello::testing
