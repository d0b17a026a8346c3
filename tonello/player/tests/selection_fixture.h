#pragma once
// A Tonello whose data folder holds list files written by the test.
#include <string>
#include <utility>
#include <vector>

#include "tonello/library/title_record.h"
#include "tonello/player/tests/tonello_harness.h"

namespace qb::tonello::testing {

struct Title {
    Title(std::string a, std::string t, std::string g = "Pop", std::string p = {}, double when = 0)
        : artist(std::move(a)), title(std::move(t)), genre(std::move(g)), path(std::move(p)), played(when) {}
    std::string artist, title, genre, path;
    double played;  // Gespielt
};

std::string dataFolder(const Machine& m);
// Writes "Dateiliste" + name + ".dat" with the titles in order.
void writeList(Machine& m, const std::string& name, const std::vector<Title>& titles);
// The display texts (columns 7..) of the title list, without blanks behind.
std::vector<std::string> shownTitles(TMPlayForm& f);

}  // namespace qb::tonello::testing
