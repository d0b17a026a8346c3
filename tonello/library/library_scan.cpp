// The library scan: the walk over the drives, the rules that turn a folder
// and a file into a title record, and the keeping of the old lists.
#include "tonello/library/library_scan.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

#include "platform/core/background_close.h"
#include "platform/core/regular_file.h"
#include "platform/core/text.h"
#include "platform/system/drives.h"
#include "shared/id3/id3_reader.h"
#include "tonello/library/carried_marks.h"
#include "tonello/library/list_change_watch.h"
#include "tonello/library/list_file.h"
#include "tonello/library/list_file_names.h"
#include "tonello/library/music_folder.h"
#include "tonello/library/old_list_reader.h"
#include "tonello/library/tag_read_ahead.h"

namespace qb {

namespace {

constexpr std::string_view kListPrefix = "Dateiliste";
constexpr std::string_view kDatSuffix = ".dat";
// The old list an earlier version kept aside while it scanned.
constexpr std::string_view kBackupSuffix = ".~dat";
// The new list while the scan writes it.
constexpr std::string_view kNewSuffix = ".~neu";
// Written before the first new list takes its place: the swap has begun and
// is to be finished (see finishListSwap). Its lines name the old lists to
// delete (their folders are gone).
constexpr std::string_view kSwapJournal = "Listentausch.txt";
// Records collected before they are written in one go.
constexpr std::size_t kFlushRecords = 256;

bool endsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Length of the valid UTF-8 character at s[i] (0 when the byte starts none).
std::size_t utf8CharLength(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) return 1;
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if ((b & 0xE0) == 0xC0) n = 2, cp = b & 0x1Fu;
    else if ((b & 0xF0) == 0xE0) n = 3, cp = b & 0x0Fu;
    else if ((b & 0xF8) == 0xF0) n = 4, cp = b & 0x07u;
    else return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3Fu);
    }
    // Overlong forms, surrogates and values beyond Unicode are not characters.
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

std::string cut(std::string_view s, std::size_t maxBytes) { return std::string(text::cutUtf8(s, maxBytes)); }

std::string errorReason(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT: return "der Datenträger ist voll";
        case EACCES:
        case EPERM: return "keine Schreibberechtigung";
        case EROFS: return "der Datenträger ist schreibgeschützt";
        case EIO: return "Ein-/Ausgabefehler";
        default: return "Fehler Nr. " + std::to_string(err);
    }
}

// The whole content of an open file.
bool readWholeFd(int fd, std::vector<std::uint8_t>& out) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // shorter than it was: what was read counts
        done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    return true;
}

bool writeWholeFd(int fd, const std::vector<std::uint8_t>& bytes, int& err) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n == 0 ? ENOSPC : errno;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Removes the file's name here and frees its storage on the closing thread
// (background_close.h).
void removeInBackground(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    ::unlink(path.c_str());
    closeInBackground(fd);
}

std::string journalPath(const std::string& dataFolder) {
    std::string p = dataFolder;
    p += '/';
    p += kSwapJournal;
    return p;
}

// The journal is written whole under another name and then renamed, so that
// it is there entirely or not at all after a crash of the program (like the
// lists themselves, it is not forced to the disk).
bool writeSwapJournal(const std::string& dataFolder, const std::string& lines) {
    const std::string target = journalPath(dataFolder);
    std::string temp = target;
    temp += ".~";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    int err = 0;
    const std::vector<std::uint8_t> bytes(lines.begin(), lines.end());
    bool ok = writeWholeFd(fd, bytes, err);
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), target.c_str()) == 0) return true;
    ::unlink(temp.c_str());
    return false;
}

// The steps of scanNamesFromFile in storage the caller keeps from title to
// title: `n` is the working text (it holds the tag's text on entry when
// fromTag), `out` is replaced.
void scanNamesInto(std::string_view fileName, std::string& n, bool fromTag, ScanNames& out);

// One list of the scan: the old list file (if any) and the new one beside it.
struct ListState {
    std::string datPath;   // the list file readers use
    std::string newPath;   // the new list while the scan runs
    bool hasOld = false;   // datPath is an old list
    bool created = false;  // newPath exists (made by this scan)
    bool oldLoaded = false;             // `old` and `watched` are the scan's (see OldListReader)
    std::size_t readerJob = 0;          // hasOld: its job in the reader
    bool unreachable = false;           // its folder (or one below it) could not be read
    std::uint64_t written = 0;          // records in newPath
    CarriedMarks old;                   // the old list's names and marks as first read
    ListChangeWatch::Token watched;     // written to since that read?
    std::vector<std::uint8_t> pending;  // encoded records not written yet
};

}  // namespace

struct LibraryScan::Impl {
    Impl(ScanRequest r, Drives* d) : req_(std::move(r)), drives_(d) {}

    ScanRequest req_;
    Drives* drives_;  // none for finishListSwap
    const ScanProgress* progress_ = nullptr;
    ScanResult result_;
    bool walked_ = false, done_ = false;
    std::uint64_t oldTitles_ = 0;
    std::set<std::pair<dev_t, ino_t>> visited_;
    std::set<std::string> seenTop_;  // list names of entries found in a root (any drive)
    std::unordered_map<std::string, ListState> lists_;
    ListChangeWatch changes_;  // of the old lists read
    OldListReader reader_;     // reads the old lists during the walk
    TagReadAhead tags_;        // the ID3 method's reads of the folder being walked
    TitleInfo info_;
    std::string nameText_;  // the names of the file being read, as scanNamesInto works on them
    ScanNames names_;       // and its result

    ScanResult walk(const ScanProgress& progress) {
        assert(!walked_);
        walked_ = true;
        progress_ = &progress;
        if (prepare()) {
            startReadingOld();
            for (const std::string& base : driveFolders()) {
                std::vector<std::string> parts;
                if (!walkFolder(base, parts)) break;
            }
            reader_.finish();
            tags_.finish();
            if (result_.ok && !result_.cancelled) flushAll();
        }
        progress_ = nullptr;
        if (!result_.ok || result_.cancelled) discard();
        return result_;
    }

    std::string path(std::string_view listName, std::string_view suffix) const {
        std::string p = req_.dataFolder;
        p += '/';
        p += kListPrefix;
        p += listName;
        p += suffix;
        return p;
    }

    void fail(const std::string& file, int err) {
        if (!result_.ok) return;
        result_.ok = false;
        result_.error = "Die Liste \"" + file + "\" kann nicht geschrieben werden (" + errorReason(err) +
                        "). Das Durchsuchen wurde abgebrochen; die bisherigen Listen bleiben erhalten.";
    }

    ListState& state(const std::string& listName) {
        auto [it, inserted] = lists_.try_emplace(listName);
        if (inserted) {
            it->second.datPath = path(listName, kDatSuffix);
            it->second.newPath = path(listName, kNewSuffix);
        }
        return it->second;
    }

    // Finds the old lists and clears away what a cut-off scan left: new lists
    // it had begun go; a ".~dat" (the old list an earlier version kept aside)
    // goes back in place of its half-written ".dat".
    bool prepare() {
        struct stat js {};
        if (::stat(journalPath(req_.dataFolder).c_str(), &js) == 0) {
            recover();
            lists_.clear();  // its lists are in place now: the walk starts from them
        }
        DIR* dir = ::opendir(req_.dataFolder.c_str());
        if (!dir) {
            fail(req_.dataFolder, errno);
            return false;
        }
        std::vector<std::string> dat, backup, leftover;
        while (dirent* e = ::readdir(dir)) {
            const std::string_view name = e->d_name;
            if (name.substr(0, kListPrefix.size()) != kListPrefix) continue;
            // Only regular files are lists (a folder of such a name is not).
            struct stat st {};
            if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
            const auto listName = [&](std::string_view suffix) {
                return std::string(name.substr(kListPrefix.size(), name.size() - kListPrefix.size() - suffix.size()));
            };
            if (endsWith(name, kBackupSuffix)) backup.push_back(listName(kBackupSuffix));
            else if (endsWith(name, kNewSuffix)) leftover.push_back(listName(kNewSuffix));
            else if (isListFileName(name)) dat.push_back(listName(kDatSuffix));
        }
        ::closedir(dir);
        for (const std::string& l : leftover) ::unlink(state(l).newPath.c_str());
        for (const std::string& l : backup) {
            ListState& s = state(l);
            if (::rename(path(l, kBackupSuffix).c_str(), s.datPath.c_str()) != 0) {
                fail(s.datPath, errno);
                return false;
            }
            dat.push_back(l);
        }
        for (const std::string& l : dat) {
            ListState& s = state(l);
            if (s.hasOld) continue;
            s.hasOld = true;
            if (const auto n = listFileRecordCount(s.datPath)) oldTitles_ += *n;
        }
        return true;
    }

    // What a scan cut off during its swap left: with the journal there, the
    // swap is finished (every new list takes its place, its marks carried
    // over from the old list as it is now, and the lists the journal names
    // go); without it, the new lists of a walk that never reached the swap
    // go. Lists are thus all old or all new, never a mix.
    ListSwapRecovery recover() {
        ListSwapRecovery out;
        const std::string jp = journalPath(req_.dataFolder);
        std::string journal;
        const int jfd = ::open(jp.c_str(), O_RDONLY | O_CLOEXEC);
        if (jfd >= 0) {
            std::vector<std::uint8_t> bytes;
            if (readWholeFd(jfd, bytes)) journal.assign(bytes.begin(), bytes.end());
            ::close(jfd);
        }
        const bool begun = jfd >= 0;
        ::unlink((jp + ".~").c_str());  // a journal that was never finished: no swap began
        std::vector<std::string> fresh;
        if (DIR* dir = ::opendir(req_.dataFolder.c_str())) {
            while (dirent* e = ::readdir(dir)) {
                const std::string_view name = e->d_name;
                if (name.substr(0, kListPrefix.size()) != kListPrefix || !endsWith(name, kNewSuffix)) continue;
                fresh.emplace_back(name.substr(kListPrefix.size(), name.size() - kListPrefix.size() - kNewSuffix.size()));
            }
            ::closedir(dir);
        }
        for (const std::string& l : fresh) {
            ListState& s = state(l);
            if (!begun) {
                ::unlink(s.newPath.c_str());
                out.undone = true;
                continue;
            }
            struct stat st {};
            s.hasOld = ::lstat(s.datPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
            if (::stat(s.newPath.c_str(), &st) != 0 || st.st_size % static_cast<off_t>(kTitleRecordSize) != 0) {
                ::unlink(s.newPath.c_str());  // not a list this scan finished: the old one stays
                continue;
            }
            s.created = true;
            s.written = static_cast<std::uint64_t>(st.st_size) / kTitleRecordSize;
            swapIn(s);
        }
        if (begun) {
            std::size_t at = 0;
            while (at < journal.size()) {
                std::size_t end = journal.find('\n', at);
                if (end == std::string::npos) end = journal.size();
                const std::string l = journal.substr(at, end - at);
                if (state(l).created) {
                    // A list that came back new is no folder that went.
                } else {
                    ::unlink(path(l, kDatSuffix).c_str());
                }
                at = end + 1;
            }
            ::unlink(jp.c_str());
            out.finished = true;
        }
        for (const std::string& name : enumerateListFiles(req_.dataFolder)) {
            std::string p = req_.dataFolder;
            p += '/';
            p += name;
            out.titles += listFileRecordCount(p).value_or(0);
        }
        return out;
    }

    // The music folder below every drive, in the order of the mount points.
    std::vector<std::string> driveFolders() {
        std::vector<std::string> out;
        const std::vector<std::string> points = drives_->mountPoints();
        const std::optional<DrivePath> at = Drives::splitAmong(points, req_.root);
        if (!at) {
            out.push_back(req_.root);
            return out;
        }
        for (const std::string& m : points) out.push_back(Drives::join(m, at->below));
        return out;
    }

    bool keepGoing() {
        if (progress_->keepGoing && !progress_->keepGoing()) result_.cancelled = true;
        return !result_.cancelled;
    }

    // A top-level folder (or one below it) that is there but cannot be read
    // now keeps its old list: a drive pulled or failing is no reason to lose
    // a page and its marks.
    void markUnreachable(const std::string& listName) { state(listName).unreachable = true; }

    bool walkFolder(const std::string& folder, std::vector<std::string>& parts) {
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            // Below the music folder it was listed as a folder a moment ago.
            if (!parts.empty()) markUnreachable(scanListName(parts.front()));
            return true;
        }
        if (!visited_.insert({st.st_dev, st.st_ino}).second) return true;  // walked already
        if (progress_->folder) progress_->folder(folder, result_.titles);
        if (!keepGoing()) return false;

        const std::string listName = parts.empty() ? std::string() : scanListName(parts.front());
        const std::vector<std::string> below(parts.empty() ? parts.begin() : parts.begin() + 1, parts.end());
        const std::string genre = scanGenre(below, folder);
        ListState& list = state(listName);
        if (!ensureCreated(list)) return false;

        // The ID3 method opens each file relative to its folder: the folder
        // walked, not one put in its place meanwhile.
        int at = req_.id3 ? ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC) : -1;
        struct stat fs {};
        if (at >= 0 && (::fstat(at, &fs) != 0 || fs.st_dev != st.st_dev || fs.st_ino != st.st_ino)) {
            ::close(at);
            at = -1;
        }
        const UniqueFd folderFd(at);

        FolderListing listing;
        if (!readFolder(folder, listing)) {
            // A folder that cannot be listed (or whose listing broke off) is
            // skipped; below the music folder its top-level list stays as it was.
            if (!parts.empty()) markUnreachable(listName);
            return true;
        }

        const std::string liste = cut(listName, kListeMaxBytes);
        std::string full = folder;  // each entry's path in turn
        if (full.empty() || full.back() != '/') full += '/';
        const std::size_t folderLength = full.size();
        // The tags of a run of files (up to the next folder) are read ahead.
        struct EndRun {
            TagReadAhead& tags;
            ~EndRun() {
                if (tags.inRun()) tags.endRun();
            }
        } endRun{tags_};
        std::size_t runFile = 0;  // the next file of the run
        const bool readAhead = req_.id3 && folderFd;
        for (std::size_t i = 0; i < listing.entries.size(); ++i) {
            const FolderListing::Entry& e = listing.entries[i];
            const std::string_view name = listing.name(e);
            full.resize(folderLength);
            full += name;
            if (parts.empty() && name.front() != '.') {
                seenTop_.insert(scanListName(name));
                // A link whose target cannot be reached (a drive not mounted).
                struct stat ls {};
                if (e.kind == EntryKind::Other && ::lstat(full.c_str(), &ls) == 0 && S_ISLNK(ls.st_mode))
                    markUnreachable(scanListName(name));
            }
            if (e.kind == EntryKind::Folder) {
                if (name.front() == '.') continue;
                if (tags_.inRun()) tags_.endRun();  // one run at a time: the folder below has its own
                parts.emplace_back(name);
                const bool go = walkFolder(full, parts);
                parts.pop_back();
                if (!go) return false;
            } else if (e.kind == EntryKind::File && isMusicFileName(name)) {
                if (full.size() > kPfadMaxBytes) {
                    ++result_.skippedLongPath;
                    continue;
                }
                const TitleInfo* tag = nullptr;
                if (readAhead) {
                    if (!tags_.inRun()) {
                        tags_.beginRun(folderFd.get(), runFrom(listing, i, folderLength));
                        runFile = 0;
                    }
                    tag = &tags_.get(runFile++);
                } else if (req_.id3) {
                    ReadId3(full, info_);
                    tag = &info_;
                }
                if (!addRecord(list, tag, full, folderLength, genre, liste)) return false;
                if (!keepGoing()) return false;
            }
        }
        return flush(list);
    }

    // The new list is made empty when its folder is first reached. The name
    // it will take must be free for a list (not a folder, say).
    bool ensureCreated(ListState& list) {
        if (list.created) return true;
        struct stat st {};
        if (::lstat(list.datPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            fail(list.datPath, EISDIR);
            return false;
        }
        const int fd = ::open(list.newPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            fail(list.datPath, errno);
            return false;
        }
        ::close(fd);
        list.created = true;
        return true;
    }

    // Every old list goes to the reader, in the byte order of the names,
    // which is the order in which the walk meets the top-level folders.
    void startReadingOld() {
        std::vector<std::pair<std::string_view, ListState*>> old;
        for (auto& [name, s] : lists_)
            if (s.hasOld) old.emplace_back(name, &s);
        std::sort(old.begin(), old.end());
        std::vector<OldListReader::Job> jobs;
        jobs.reserve(old.size());
        for (auto& [name, s] : old) {
            s->readerJob = jobs.size();
            jobs.push_back({s->datPath, &s->old, &s->watched});
        }
        reader_.start(std::move(jobs), changes_);
    }

    void loadOld(ListState& list) {
        list.oldLoaded = true;
        if (list.hasOld) reader_.waitFor(list.readerJob);
    }

    // The files of the listing that become titles, from entry `first` up to
    // the next folder: the names a run of TagReadAhead reads, in the order
    // the walk adds them.
    static std::vector<const char*> runFrom(const FolderListing& listing, std::size_t first, std::size_t folderLength) {
        std::vector<const char*> names;
        for (std::size_t i = first; i < listing.entries.size(); ++i) {
            const FolderListing::Entry& e = listing.entries[i];
            if (e.kind == EntryKind::Folder && listing.name(e).front() != '.') break;
            if (e.kind == EntryKind::File && isMusicFileName(listing.name(e)) &&
                folderLength + e.size <= kPfadMaxBytes)
                names.push_back(listing.cName(e));
        }
        return names;
    }

    // The file `full` (its name from byte nameAt on) as a record of `list`;
    // `tag` is its ID3 tag with the ID3 method.
    bool addRecord(ListState& list, const TitleInfo* tag, const std::string& full, std::size_t nameAt,
                   const std::string& genre, const std::string& liste) {
        const std::string_view name = std::string_view(full).substr(nameAt);
        if (tag) {
            nameText_ = tag->Interpret;
            nameText_ += " - ";
            nameText_ += tag->Titel;
        }
        scanNamesInto(name, nameText_, tag != nullptr, names_);
        const ScanNames& names = names_;
        if (!list.oldLoaded) loadOld(list);
        const std::size_t at = list.pending.size();
        list.pending.resize(at + kTitleRecordSize);
        encodeNewTitleRecord(list.pending.data() + at, names.Interpret, names.Titel, genre, liste, full);
        list.old.carryInto(list.pending.data() + at);
        ++result_.titles;
        if (list.pending.size() >= kFlushRecords * kTitleRecordSize) return flush(list);
        return true;
    }

    // Writes the collected records behind the last whole record of the file.
    bool flush(ListState& list) {
        if (list.pending.empty()) return true;
        const int fd = ::open(list.newPath.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            fail(list.datPath, errno);
            return false;
        }
        int err = 0;
        const off_t offset = static_cast<off_t>(list.written * kTitleRecordSize);
        bool ok = true;
        std::size_t done = 0;
        while (ok && done < list.pending.size()) {
            const ssize_t n =
                ::pwrite(fd, list.pending.data() + done, list.pending.size() - done, offset + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                err = n == 0 ? ENOSPC : errno;
                ok = false;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        if (::close(fd) != 0 && ok) {
            ok = false;
            err = errno;
        }
        if (!ok) {
            fail(list.datPath, err);
            return false;
        }
        list.written += list.pending.size() / kTitleRecordSize;
        list.pending.clear();
        return true;
    }

    void flushAll() {
        for (auto& [name, s] : lists_)
            if (!flush(s)) return;
    }

    // The marks of the old list as it is now (open at oldFd), into the new list.
    bool carryAgain(ListState& list, int oldFd) {
        list.old.read(oldFd);
        const int fd = ::open(list.newPath.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            fail(list.datPath, errno);
            return false;
        }
        std::vector<std::uint8_t> bytes;
        int err = EIO;
        bool ok = readWholeFd(fd, bytes) && bytes.size() == list.written * kTitleRecordSize;
        if (ok) {
            for (std::size_t at = 0; at < bytes.size(); at += kTitleRecordSize)
                list.old.carryInto(bytes.data() + at);
            ok = writeWholeFd(fd, bytes, err);
        }
        if (::close(fd) != 0 && ok) {
            ok = false;
            err = errno;
        }
        if (!ok) fail(list.datPath, err);
        return ok;
    }

    // Puts one new list in place of its old one. The old list stays locked
    // from the last read of its marks until the new one has its name.
    void swapIn(ListState& list) {
        int oldFd = -1;
        if (list.hasOld && list.written > 0) {
            oldFd = ::open(list.datPath.c_str(), O_RDONLY | O_CLOEXEC);
            if (oldFd >= 0) {
                while (::flock(oldFd, LOCK_EX) != 0 && errno == EINTR) {}
                // Read once more only when something may have written to it.
                const bool same = changes_.unchanged(list.watched, oldFd) || list.old.sameAs(oldFd);
                if (!same && !carryAgain(list, oldFd)) {
                    ::close(oldFd);
                    ::unlink(list.newPath.c_str());
                    return;
                }
            }
        }
        if (::rename(list.newPath.c_str(), list.datPath.c_str()) != 0) {
            fail(list.datPath, errno);
            ::unlink(list.newPath.c_str());
            if (oldFd >= 0) ::close(oldFd);
            return;
        }
        if (oldFd >= 0) {
            // Writers waiting for the old list go on at once (and find it
            // replaced); its storage is freed away from this thread.
            ::flock(oldFd, LOCK_UN);
            closeInBackground(oldFd);
        }
    }

    // Old lists with titles whose top-level folder is not there any more.
    std::vector<std::string> goneLists() const {
        std::vector<std::string> out;
        for (const auto& [name, s] : lists_)
            if (isGone(name, s) && listFileRecordCount(s.datPath).value_or(0) > 0) out.push_back(name);
        std::sort(out.begin(), out.end());
        return out;
    }
    bool isGone(const std::string& name, const ListState& s) const {
        return s.hasOld && !s.created && !s.unreachable && !seenTop_.count(name);
    }
    bool keepsOld(const std::string& name, const ListState& s, bool dropGone) const {
        if (s.unreachable) return s.hasOld;
        return !dropGone && isGone(name, s);
    }

    ScanResult commit(bool dropGone) {
        if (!walked_ || !result_.ok || result_.cancelled) return result_;  // nothing to put in place
        assert(!done_);
        done_ = true;
        // What stays as it was is settled before the swap begins: its new
        // list (if any) goes, and the old one is counted.
        std::string journal;
        for (auto& [name, s] : lists_) {
            if (keepsOld(name, s, dropGone)) {
                if (s.created) {
                    ::unlink(s.newPath.c_str());
                    result_.titles -= std::min(result_.titles, s.written);  // not put in place
                }
                s.created = false;
                result_.keptTitles += listFileRecordCount(s.datPath).value_or(0);
                if (s.unreachable) result_.keptLists.push_back(name);
            } else if (!s.created && s.hasOld) {
                journal += name;
                journal += '\n';
            }
        }
        std::sort(result_.keptLists.begin(), result_.keptLists.end());
        // From the journal on, the swap is finished even after a crash
        // (finishListSwap at the next start).
        if (!writeSwapJournal(req_.dataFolder, journal)) {
            fail(journalPath(req_.dataFolder), errno ? errno : EIO);
            discard();
            return result_;
        }
        for (auto& [name, s] : lists_) {
            if (s.created) swapIn(s);
            else if (isGone(name, s) && dropGone) removeInBackground(s.datPath);  // its folder is gone
        }
        ::unlink(journalPath(req_.dataFolder).c_str());
        return result_;
    }

    void discard() {
        done_ = true;
        for (auto& [name, s] : lists_)
            if (s.created) ::unlink(s.newPath.c_str());
    }
};

LibraryScan::LibraryScan(ScanRequest request, Drives& drives)
    : impl_(std::make_unique<Impl>(std::move(request), &drives)) {}

LibraryScan::~LibraryScan() {
    if (impl_->walked_ && !impl_->done_) impl_->discard();
}

ScanResult LibraryScan::walk(const ScanProgress& progress) { return impl_->walk(progress); }
std::uint64_t LibraryScan::oldTitles() const { return impl_->oldTitles_; }
ScanResult LibraryScan::commit(bool dropGone) { return impl_->commit(dropGone); }
std::vector<std::string> LibraryScan::goneLists() const { return impl_->goneLists(); }

ListSwapRecovery finishListSwap(const std::string& dataFolder) {
    LibraryScan::Impl impl({dataFolder, {}, false}, nullptr);
    return impl.recover();
}
void LibraryScan::discard() { impl_->discard(); }

namespace {

// displayTextOfName into `out` (replaced).
void displayTextInto(std::string_view bytes, std::string& out) {
    // Plain ASCII, the usual case, stays as it is.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        out.assign(bytes);
        return;
    }
    out.clear();
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = utf8CharLength(bytes, i);
        if (n > 0) {
            out.append(bytes.substr(i, n));
            i += n;
            continue;
        }
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0xA0) {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        } else {
            out += '?';
        }
        ++i;
    }
}

}  // namespace

std::string displayTextOfName(std::string_view bytes) {
    std::string out;
    displayTextInto(bytes, out);
    return out;
}

std::string scanListName(std::string_view firstPart) { return std::string(text::leftChars(firstPart, 31)); }

std::string scanGenre(const std::vector<std::string>& parts, std::string_view fullPath) {
    std::string g;
    if (parts.size() == 1) {
        g = parts[0];
    } else if (parts.size() >= 2) {
        const bool twoLevels = fullPath.find("_Chart") != std::string_view::npos ||
                               fullPath.find("Bravo") != std::string_view::npos ||
                               fullPath.find("Viva") != std::string_view::npos;
        g = twoLevels ? parts[parts.size() - 2] + "/" + parts.back() : parts.back();
    }
    g = displayTextOfName(g);
    g = std::string(text::leftChars(g, 15));
    for (char& c : g)
        if (c == '_' || c == '/') c = ' ';
    return cut(g, kGenreMaxBytes);
}

namespace {

void scanNamesInto(std::string_view fileName, std::string& n, bool fromTag, ScanNames& out) {
    if (!fromTag) {
        // 1. The name without its extension (the last four characters).
        displayTextInto(fileName, n);
        const std::size_t chars = text::charCount(n);
        n.resize(text::leftChars(n, chars >= 4 ? chars - 4 : 0).size());
        // 2. A leading track number "NN_".
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        if (n.size() >= 3 && digit(n[0]) && digit(n[1]) && n[2] == '_') n.erase(0, 3);
    }
    // 3. (The tag's names are in n instead.)
    n.resize(text::cutUtf8(n, 255).size());
    // 4. Underscores are blanks.
    std::replace(n.begin(), n.end(), '_', ' ');
    // 5. "Die " and "The " in front go.
    if (n.size() >= 4) {
        char head[4];
        for (int i = 0; i < 4; ++i) head[i] = n[i] >= 'a' && n[i] <= 'z' ? static_cast<char>(n[i] - 'a' + 'A') : n[i];
        const std::string_view h(head, 4);
        if (h == "DIE " || h == "THE ") n.erase(0, 4);
    }
    // 6. The separator " - " (0-based position p).
    std::size_t p = n.find(" - ");
    if (p == std::string::npos) {
        const std::size_t q = n.find('-');
        if (q == std::string::npos) {
            n.insert(0, "X - ");
            p = 1;
        } else {
            if (q + 1 < n.size() && static_cast<unsigned char>(n[q + 1]) > ' ') n.insert(q + 1, 1, ' ');
            if (q == 0 || static_cast<unsigned char>(n[q - 1]) > ' ') n.insert(q, 1, ' ');
            p = n.find(" - ");
            if (p == std::string::npos) {
                // A "-" between control characters: no separator to be found.
                n.insert(0, "X - ");
                p = 1;
            } else if (p == 0) {
                n.insert(0, 1, 'X');
                p = 1;
            }
        }
    }
    // 7. Artist before, title behind the separator.
    const std::string_view all = n;
    out.Interpret.assign(text::cutUtf8(all.substr(0, p), kInterpretMaxBytes));
    out.Titel.assign(text::cutUtf8(all.substr(std::min(n.size(), p + 3)), kTitelMaxBytes));
}

}  // namespace

ScanNames scanNamesFromFile(std::string_view fileName, const std::string* tagText) {
    std::string n;
    if (tagText) n = *tagText;
    ScanNames out;
    scanNamesInto(fileName, n, tagText != nullptr, out);
    return out;
}

ScanResult scanLibrary(const ScanRequest& request, Drives& drives, const ScanProgress& progress) {
    assert(!request.dataFolder.empty());
    LibraryScan scan(request, drives);
    const ScanResult walked = scan.walk(progress);
    if (!walked.ok || walked.cancelled) return walked;
    return scan.commit();
}

}  // namespace qb
