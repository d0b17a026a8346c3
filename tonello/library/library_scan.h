#pragma once
// The library scan: builds the list files of the data folder from the music
// folders, one list file per top-level folder below the music folder.
//
// The music folder is split into its drive's mount point and the path below
// it; that same path is walked below every drive, in the sorted order of the
// mount points (Drives::mountPoints()). Inside a folder the entries are taken
// in byte order of their names. A folder (also one reached through a symbolic
// link) is walked once only, by device and inode, so a link back up ends.
// Folders whose names begin with "." are not entered; regular files ending in
// ".mp3" or ".wav" (any case) become title records.
//
// The previous lists are kept as ".~dat" files while the scan runs and are
// the source of the carried-over marks (Gespielt, Intro, Outro, taken from
// the first old record with byte-equal Interpret and Titel). A ".~dat" that
// exists when a scan starts is left over from a scan that did not end: it is
// the good old list, so it stays the source and the half-written ".dat" of
// that name is dropped. Only a scan that ends well deletes the ".~dat" files.
// When a list file cannot be written, the scan stops and the old lists are
// moved back in place (what cannot be moved back stays as ".~dat" for the
// next scan).
//
// Runs on the user-interface thread; the progress callback is where the form
// shows the folder and lets pending events run.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tonello/library/title_record.h"

namespace qb {

class Drives;

struct ScanRequest {
    std::string dataFolder;
    std::string root;  // the chosen music folder, without a trailing "/"
    bool id3 = false;  // false: names from the file names; true: ID3 tags
};

struct ScanResult {
    bool ok = true;
    std::uint64_t titles = 0;           // records written
    std::uint64_t skippedLongPath = 0;  // files whose path exceeds 255 bytes
    std::string error;                  // German text when !ok
};

// Called once per folder before its entries are read, with the folder's path
// and the number of titles found so far.
using ScanProgress = std::function<void(const std::string& folder, std::uint64_t titles)>;

ScanResult scanLibrary(const ScanRequest& request, Drives& drives, const ScanProgress& progress = {});

// --- the rules of one folder and one file, also used by the tests ---

// The list name of a folder given by its parts below the root (empty for the
// root itself): the first part, at most 31 characters.
std::string scanListName(std::string_view firstPart);

// The genre of a folder: `parts` are the folder names below the list folder
// (X1..Xn), `fullPath` the folder's whole path.
std::string scanGenre(const std::vector<std::string>& parts, std::string_view fullPath);

// Interpret and Titel from a file name (with extension) or, when `tagText` is
// given, from the tag's "Interpret - Titel" text. Both are cut to 31 bytes at
// a whole character.
struct ScanNames {
    std::string Interpret;
    std::string Titel;
};
ScanNames scanNamesFromFile(std::string_view fileName, const std::string* tagText = nullptr);

// The display text of file-name bytes: valid UTF-8 stays; a byte that is not
// part of a valid character becomes its Latin-1 character (from 0xA0) or "?".
std::string displayTextOfName(std::string_view bytes);

}  // namespace qb
