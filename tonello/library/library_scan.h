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
// The new lists are written beside the old ones, as "Dateiliste" + name +
// ".~neu", and swapped in place only when the walk has ended well (commit):
// until then every reader (the decks, the play log, the preview) sees the
// old, whole lists, and marks written meanwhile (Gespielt, Intro, Outro) go
// into them. The swap carries the marks over from the old lists as they are
// at that moment (from the first old record with byte-equal Interpret and
// Titel); it runs without letting events through and holds each old list
// locked while it replaces it (see list_file.h), so no mark falls between.
// A scan that is cut off (crash, cancel, a list that cannot be written)
// during its walk leaves the old lists as they were; its ".~neu" files go at
// the next start (finishListSwap) or scan. The swap itself begins by writing
// the journal "Listentausch.txt" (the old lists to delete); a scan cut off
// after that is finished at the next start: every ".~neu" takes its list's
// place and the lists the journal names go. So after any crash the lists are
// either all old or all new. A ".~dat" found at the start is the good list
// left by a scan of an earlier version that did not end: it goes back in place.
//
// A top-level folder that is there but cannot be read (a link to a drive
// that is not mounted, a folder whose listing fails, also further down)
// keeps its old list as it was: the result names it. An old list whose
// folder is no longer there at all goes only when the caller agrees
// (goneLists, commit).
//
// Runs on the user-interface thread; the progress callback is where the form
// shows the folder and lets pending events run. Two helper threads live as
// long as a walk: one reads the old lists (old_list_reader.h), one shares
// the reading of the ID3 tags (tag_read_ahead.h); the walk waits for them
// only for what it needs next, and they have ended when walk() returns.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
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
    bool cancelled = false;             // stopped by keepGoing; nothing changed
    std::uint64_t titles = 0;           // records written
    std::uint64_t skippedLongPath = 0;  // files whose path exceeds 255 bytes
    std::string error;                  // German text when !ok
    // After commit: the lists kept as they were because their folder could
    // not be read, and the titles of every list kept (those and gone ones
    // the caller kept).
    std::vector<std::string> keptLists;
    std::uint64_t keptTitles = 0;
};

// What finishListSwap found and did.
struct ListSwapRecovery {
    bool finished = false;  // a swap cut off by a crash was finished
    bool undone = false;    // new lists of a walk cut off were deleted
    std::uint64_t titles = 0;  // records in all lists afterwards
};

// What the scan reports while it walks.
struct ScanProgress {
    using Folder = std::function<void(const std::string& folder, std::uint64_t titles)>;
    ScanProgress() = default;
    template <class F>
    requires std::is_invocable_v<F, const std::string&, std::uint64_t> ScanProgress(F f)
        : folder(std::move(f)) {}  // a folder callback alone is a progress

    // Once per folder before its entries are read, with the folder's path and
    // the number of titles found so far.
    Folder folder;
    // After each folder is entered and after each file is read: false ends
    // the walk at once, as cancelled. Where the caller lets events through.
    std::function<bool()> keepGoing;
};

// One scan in two steps: walk() writes the new lists beside the old ones,
// commit() swaps them in; discard() (or the destructor) drops them instead.
class LibraryScan {
public:
    LibraryScan(ScanRequest request, Drives& drives);
    ~LibraryScan();
    LibraryScan(const LibraryScan&) = delete;
    LibraryScan& operator=(const LibraryScan&) = delete;

    // Recovers what a cut-off scan left and walks the music folder. When the
    // result is not ok (or cancelled), the new lists are already gone.
    ScanResult walk(const ScanProgress& progress = {});
    // The titles of the lists as they stood when walk() began.
    std::uint64_t oldTitles() const;
    // Old lists with titles whose top-level folder is no longer there (after
    // walk), sorted.
    std::vector<std::string> goneLists() const;
    // Swaps the new lists in (only after a good walk): the old lists'
    // marks as they are now are carried over; lists of folders no longer
    // found go when dropGone, else they stay; lists of folders that could not
    // be read stay as they were. The result of the walk, not ok when a list
    // could not be put in place (those that could are the new ones, every
    // list is whole).
    ScanResult commit(bool dropGone = true);
    // Drops the new lists; the old ones stay as they are.
    void discard();

private:
    friend ListSwapRecovery finishListSwap(const std::string& dataFolder);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// At start-up, before the lists are read: finishes a swap that a crash cut
// off, or deletes the new lists of a walk that never reached its swap (see
// above). Also run by every scan before it starts.
ListSwapRecovery finishListSwap(const std::string& dataFolder);

// walk() and, when it ended well, commit().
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
