/*
 * Converts records to and from tab-separated log lines and keeps them in AnalysisStore as a map
 * from path to the newest record. load parses every complete line into the map, where a later line
 * for a path wins, and may compact the log through rewrite. append puts a record into the map
 * first and then appends its line. find and findCurrent answer from the map alone, matching the
 * stored stamp. load, append and rewrite run under fileMutex_, and mutex_ is held only around map
 * access.
 */
#include "tonello/analysis/analysis_store.h"

#include "platform/core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace qb::analysis {
namespace {

std::string number(double v) {
    // Every non-finite value, NaN and +inf included, is written as "-inf"; other values get two
    // decimals, e.g. -14.236 gives "-14.24".
    if (!std::isfinite(v))
        return "-inf";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

bool parseNumber(const std::string& s, double& out) {
    if (s == "-inf") {
        out = -std::numeric_limits<double>::infinity();
        return true;
    }
    if (s.empty())
        return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // Apart from the exact "-inf", the whole text must be a finite number, so "inf", "nan" or "3x"
    // fail.
    return end == s.c_str() + s.size() && std::isfinite(out);
}

bool parseInt(const std::string& s, std::int64_t& out) {
    if (s.empty())
        return false;
    char* end = nullptr;
    // errno is cleared so that an out-of-range value (ERANGE) is told apart from a good one;
    // negatives pass here, and the size is checked in parseRecord.
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || end != s.c_str() + s.size())
        return false;
    out = v;
    return true;
}

std::string escapePath(const std::string& p) {
    std::string out;
    out.reserve(p.size());
    for (char c : p) {
        // The backslash is doubled, so a name holding a backslash and "t" stays distinct from a
        // name holding a tab, which becomes backslash-t.
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

bool unescapePath(const std::string& e, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < e.size(); ++i) {
        if (e[i] != '\\') {
            out += e[i];
            continue;
        }
        // A lone backslash at the end, or any escape other than \\, \t and \n, rejects the line.
        if (++i == e.size())
            return false;
        if (e[i] == '\\') out += '\\';
        else if (e[i] == 't') out += '\t';
        else if (e[i] == 'n') out += '\n';
        else return false;
    }
    // An empty path is rejected, so every kept record has a non-empty path.
    return !out.empty();
}

bool writeAll(int fd, const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as failure, so the loop cannot spin without progress; EINTR
        // just retries.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<FileStamp> stampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    FileStamp s;
    s.size = static_cast<std::int64_t>(st.st_size);
    // Example: tv_sec 2 and tv_nsec 500 give 2000000500.
    s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

std::string formatRecord(const AnalysisRecord& r) {
    std::string line = escapePath(r.path);
    line += '\t';
    line += std::to_string(r.stamp.size);
    line += '\t';
    line += std::to_string(r.stamp.mtimeNs);
    line += '\t';
    // Unreadable titles get 4 fields and others 6; parseRecord tells them apart by that count.
    if (!r.readable) {
        line += "-\n";
        return line;
    }
    line += number(r.values.lufs);
    line += '\t';
    line += number(r.values.truePeakDb);
    line += '\t';
    line += number(r.values.bpm);
    line += '\n';
    return line;
}

bool parseRecord(const std::string& line, AnalysisRecord& out) {
    std::vector<std::string> f;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        // Every tab splits, so two adjacent tabs give an empty field, and a line without a tab, an
        // empty one included, gives one field, which the count check rejects.
        f.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos)
            break;
        from = tab + 1;
    }
    AnalysisRecord r;
    // The fields are parsed into r, so out changes only when the whole line is valid.
    if ((f.size() != 4 && f.size() != 6) || !unescapePath(f[0], r.path) || !parseInt(f[1], r.stamp.size) ||
        !parseInt(f[2], r.stamp.mtimeNs) || r.stamp.size < 0)
        return false;
    if (f.size() == 4) {
        if (f[3] != "-")
            return false;
        r.readable = false;
    } else if (!parseNumber(f[3], r.values.lufs) || !parseNumber(f[4], r.values.truePeakDb) ||
               !parseNumber(f[5], r.values.bpm)) {
        return false;
    }
    out = std::move(r);
    return true;
}

AnalysisStore::AnalysisStore(std::string path) : path_(std::move(path)) {}

bool AnalysisStore::load(std::string& error) {
    // fileMutex_ is held over the whole load, so no append can write between the reading and the
    // compaction's rename.
    std::lock_guard fileLock(fileMutex_);
    needsLineEnd_ = false;
    std::map<std::string, AnalysisRecord> records;
    struct stat st {};
    // Only a missing file counts as empty; any other stat failure falls through to the read, which
    // decides.
    if (::stat(path_.c_str(), &st) != 0 && errno == ENOENT) {
        std::lock_guard lock(mutex_);
        records_.clear();
        return true;
    }
    std::string text;
    if (!readRegularFile(path_, text)) {
        error = "Die Analysedatei \"" + path_ + "\" kann nicht gelesen werden.";
        std::lock_guard lock(mutex_);
        records_.clear();
        return false;
    }
    std::size_t lines = 0;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        if (end == std::string::npos) {
            // Torn by a crash while written: not a record, ended before the next one.
            needsLineEnd_ = true;
            ++lines;
            break;
        }
        ++lines;
        AnalysisRecord r;
        // A line that does not parse is counted in lines but not kept, so it also pushes toward
        // compaction; a later line for the same path overwrites the map entry.
        if (parseRecord(text.substr(from, end - from), r))
            records[r.path] = std::move(r);
        from = end + 1;
    }
    // Example: 100 lines for 40 paths compact, since 100 > 80 and 100 > 64; 60 lines never do,
    // however many were replaced.
    const bool compact = lines > 2 * records.size() && lines > 64;
    // The text is built before mutex_ is taken, so lookups do not wait for it; map order writes
    // the lines sorted by path.
    std::string fresh;
    if (compact)
        for (const auto& [p, r] : records)
            fresh += formatRecord(r);
    {
        std::lock_guard lock(mutex_);
        records_ = std::move(records);
    }
    // rewrite's result is not checked: when it fails, the old log stays as it was and load still
    // returns true.
    if (compact)
        rewrite(fresh);
    return true;
}

bool AnalysisStore::rewrite(const std::string& text) {
    const std::string temp = path_ + ".neu";
    // O_TRUNC empties a ".neu" file left by an earlier attempt.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // fsync comes before the rename, so the new content is on disk before it takes the log's name.
    const bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!ok || !closed || ::rename(temp.c_str(), path_.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Each line of the fresh text ends with a line end, so no torn line remains.
    needsLineEnd_ = false;
    return true;
}

std::optional<AnalysisRecord> AnalysisStore::find(const std::string& path, const FileStamp& stamp) const {
    std::shared_lock lock(mutex_);
    const auto it = records_.find(path);
    // Size and modification time must both match; the returned optional copies the record while
    // the shared lock is still held.
    if (it == records_.end() || !(it->second.stamp == stamp))
        return std::nullopt;
    return it->second;
}

std::optional<AnalysisRecord> AnalysisStore::findCurrent(const std::string& path) const {
    // The stat runs before any lock is taken, so this disk access never holds mutex_.
    const auto stamp = stampOf(path);
    if (!stamp)
        return std::nullopt;
    return find(path, *stamp);
}

bool AnalysisStore::append(const AnalysisRecord& r) {
    std::string line = formatRecord(r);
    std::lock_guard fileLock(fileMutex_);
    {
        std::lock_guard lock(mutex_);
        // The map is updated before the write, so the record counts for this run even when the
        // write fails.
        records_[r.path] = r;
    }
    if (needsLineEnd_)
        line.insert(line.begin(), '\n');
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // fdatasync flushes the appended line before success is reported.
    const bool ok = writeAll(fd, line) && ::fdatasync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    // A write cut short may have left part of the line: end it before the next.
    needsLineEnd_ = !(ok && closed);
    return ok && closed;
}

std::size_t AnalysisStore::size() const {
    std::shared_lock lock(mutex_);
    return records_.size();
}

}  // namespace qb::analysis
