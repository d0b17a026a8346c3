#pragma once
// The results of the title analysis, one file of its own in the data folder
// ("Analyse.txt"; the list files are not touched). An append-only log: one
// text line per analysed title, written whole with one write and synced, so
// a crash loses at most the title whose line was being written. A torn last
// line (no line end) is ignored when read, and the next append first ends it.
// A later line for the same path replaces an earlier one; when the log holds
// more replaced lines than live ones, load() writes it afresh to a temporary
// file and renames that over the log (a crash then leaves the old log or the
// new one, never a mix).
//
// Line: path<TAB>size<TAB>mtime_ns<TAB>LUFS<TAB>dBTP<TAB>BPM, or
//       path<TAB>size<TAB>mtime_ns<TAB>-  for a title that cannot be decoded.
// In the path, a backslash, tab and line end are written \\, \t and \n.
//
// A record counts only while the file still has the size and modification
// time it had when analysed (a changed file is analysed again).
//
// Threads: the analysis thread loads and appends, the window's thread looks
// up. records_ is guarded by mutex_, which is held only to read (shared) or
// change (exclusive) the map, never over a file's reading, writing or syncing:
// a lookup must not wait for the disk, nor for the analysis thread, which
// runs at the lowest priority and may lose the processor while it holds the
// lock (its own lookups, one per title of a job, share it with the window's). The log file and needsLineEnd_ are guarded by fileMutex_, taken
// before mutex_ where both are held.

#include "tonello/analysis/title_analysis.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <optional>
#include <string>
#include <vector>

namespace qb::analysis {

struct FileStamp {
    std::int64_t size = -1;
    std::int64_t mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The size and modification time of a regular file; nullopt when it is
// missing or no regular file.
std::optional<FileStamp> stampOf(const std::string& path);

struct AnalysisRecord {
    std::string path;
    FileStamp stamp;
    bool readable = true;  // false: the title could not be decoded
    Analysis values;
};

// One log line (with its line end) and back; parse gives false for a line
// that is torn or not of this format.
std::string formatRecord(const AnalysisRecord& r);
bool parseRecord(const std::string& line, AnalysisRecord& out);

class AnalysisStore {
public:
    explicit AnalysisStore(std::string path);

    // Reads the log (a missing log is an empty one); compacts it when it
    // holds more replaced lines than live ones. False with a message only
    // when an existing log cannot be read.
    bool load(std::string& error);

    // The record of path if it was made for this stamp of the file.
    std::optional<AnalysisRecord> find(const std::string& path, const FileStamp& stamp) const;
    // The same, with the stamp read from the disk now (the window's thread
    // calls this for one title at a time).
    std::optional<AnalysisRecord> findCurrent(const std::string& path) const;

    // Appends one record and keeps it; false when the log cannot be written
    // (the record is then kept in memory only, for this run).
    bool append(const AnalysisRecord& r);

    std::size_t size() const;
    const std::string& path() const { return path_; }

private:
    // The log written afresh with text; fileMutex_ held.
    bool rewrite(const std::string& text);

    const std::string path_;
    mutable std::shared_mutex mutex_;
    std::map<std::string, AnalysisRecord> records_;  // guarded by mutex_
    std::mutex fileMutex_;
    bool needsLineEnd_ = false;  // guarded by fileMutex_
};

}  // namespace qb::analysis
