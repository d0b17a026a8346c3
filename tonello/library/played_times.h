#pragma once
// "Zurücksetzen" and "Wiederherstellen" of the start times (Gespielt) over the
// list files, and the reading of the play log that restoring needs.
//
// Both write only the 8 bytes of Gespielt of the records they change, each
// list file in one open and one read, so that Tonello_Preview can write Intro
// or Outro of the same records at the same moment without losing anything.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qb {

// One logged title: the moment it started and the record's names.
struct PlayLogEntry {
    double moment = 0;
    std::string interpret;
    std::string titel;
};

// A play-log line "hh:mm:ssR-> Interpret - Titel" (or a blank for "R") of the
// log dated `logDate`. The log of an evening runs on until 06:00 the next
// morning, so a time before 06:00 lies on the day after the log's date.
// Interpret and Titel are cut to the record's 31 bytes. nullopt for a line
// whose 10th character is not "-" or whose time is not a time.
std::optional<PlayLogEntry> parsePlayLogLine(std::string_view line, double logDate);

// All entries of a play log (lines of at most 255 bytes are read; others are
// skipped); false when the log cannot be read.
bool readPlayLog(const std::string& path, double logDate, std::vector<PlayLogEntry>& out);

// Gespielt := 0 in every record of the list file. False when the file cannot
// be opened, read or written.
bool resetPlayedTimes(const std::string& listFile);

// The moments of a play log by the titles' names, looked up by exact, byte
// for byte equal Interpret and Titel; a later entry of the same names wins.
// Built once for all list files.
class PlayLogMoments {
public:
    explicit PlayLogMoments(const std::vector<PlayLogEntry>& entries);
    bool empty() const { return moments_.empty(); }
    std::optional<double> find(std::string_view interpret, std::string_view titel) const;

private:
    std::unordered_map<std::string, double> moments_;
    mutable std::string key_;  // reused, so a look-up allocates nothing
};

// Gespielt := the logged moment in every record whose names the log holds.
// False when the file cannot be opened, read or written.
bool restorePlayedTimes(const std::string& listFile, const PlayLogMoments& moments);

}  // namespace qb
