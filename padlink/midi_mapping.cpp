/*
 * Reads Padlink's mapping text line by line into MidiMapRule entries and applies them to packed
 * messages. parse cuts comments and trailing blanks, splits each line into words and hands them to
 * readRule, which checks every number through status and data. load only adds file checks around
 * parse. apply scans the rules in order and rewrites the message by the first match.
 */
#include "padlink/midi_mapping.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "shared/protocol/midi.h"

namespace qb::padlink {

namespace {

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// A number in [lo, hi], decimal or "0x" hexadecimal; -1 when it is not one.
int number(std::string_view w, int lo, int hi) {
    int base = 10;
    // The size check leaves a bare "0x" to the decimal parse, where it fails. Example: "0x90"
    // reads as 144.
    if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) {
        w.remove_prefix(2);
        base = 16;
    }
    int v = 0;
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v, base);
    // The whole word must be consumed, so "144a" or "+5" give -1, as does any number outside
    // lo..hi.
    if (ec != std::errc() || end != w.data() + w.size() || v < lo || v > hi) return -1;
    return v;
}

int status(std::string_view w) { return number(w, 128, 239); }

// A data byte, or -1 for "*" (allowed when star is true); -2 when neither.
int data(std::string_view w, bool star) {
    if (w == "*") return star ? -1 : -2;
    const int v = number(w, 0, 127);
    return v < 0 ? -2 : v;
}

// Why a line's words are not a mapping; empty when they are one (then rule is set).
std::string readRule(std::vector<std::string_view> w, MidiMapRule& rule) {
    // The optional "=" counts only in third place; it is erased here, which is why w is taken by
    // copy.
    if (w.size() >= 3 && w[2] == "=") w.erase(w.begin() + 2);
    if (w.size() < 4 || w.size() > 5) return "expected <status> <data 1> <new status> <new data 1> [<new data 2>]";
    const int s = status(w[0]), ns = status(w[2]);
    if (s < 0) return "status \"" + std::string(w[0]) + "\" is not 128..239";
    if (ns < 0) return "new status \"" + std::string(w[2]) + "\" is not 128..239";
    const int d1 = data(w[1], true), nd1 = data(w[3], true);
    if (d1 == -2) return "data 1 \"" + std::string(w[1]) + "\" is not 0..127 or *";
    if (nd1 == -2) return "new data 1 \"" + std::string(w[3]) + "\" is not 0..127 or *";
    int nd2 = -1;
    if (w.size() == 5 && (nd2 = data(w[4], false)) == -2)
        return "new data 2 \"" + std::string(w[4]) + "\" is not 0..127";
    // Example: "144 36 = 146 *" gives status 144, data 1 36 and new status 146, and keeps the
    // incoming data 1 and data 2.
    rule = MidiMapRule{static_cast<std::uint8_t>(s), d1, static_cast<std::uint8_t>(ns), nd1, nd2};
    return {};
}

}  // namespace

MidiMapping MidiMapping::parse(std::string_view text, std::vector<std::string>* problems) {
    MidiMapping m;
    int lineNo = 0;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        // The counter advances before the blank and comment checks, so reported line numbers match
        // the file.
        ++lineNo;
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        const auto w = words(line);
        if (w.empty()) continue;
        MidiMapRule rule;
        const std::string why = readRule(w, rule);
        if (why.empty()) m.rules_.push_back(rule);
        else if (problems) problems->push_back("line " + std::to_string(lineNo) + ": " + why);
    }
    return m;
}

MidiMapping MidiMapping::load(const std::string& path, std::vector<std::string>* problems) {
    struct stat st {};
    // Only a missing file is silent; any other stat failure leaves st zeroed, which fails S_ISREG
    // below.
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return {};
    std::ifstream in(path, std::ios::binary);
    // A directory or device also counts as unreadable.
    if (!in || !S_ISREG(st.st_mode)) {
        if (problems) problems->push_back("cannot be read");
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), problems);
}

std::uint32_t MidiMapping::apply(std::uint32_t packed) const {
    const protocol::MidiMessage m = protocol::unpackMidi(packed);
    for (const MidiMapRule& r : rules_) {
        // Example: the rule 144 * 146 * turns the message 144, 36, 100 into 146, 36, 100.
        if (r.status != m.status || (r.data1 >= 0 && static_cast<std::uint32_t>(r.data1) != m.data1)) continue;
        const auto d1 = r.newData1 >= 0 ? static_cast<std::uint8_t>(r.newData1) : static_cast<std::uint8_t>(m.data1);
        const auto d2 = r.newData2 >= 0 ? static_cast<std::uint8_t>(r.newData2) : static_cast<std::uint8_t>(m.data2);
        return protocol::packMidi(r.newStatus, d1, d2);
    }
    return packed;
}

}  // namespace qb::padlink
