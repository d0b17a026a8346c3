// The library scan: the walk over the drives, the rules that turn a folder
// and a file into a title record, and the keeping of the old lists.
#include "tonello/library/library_scan.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

#include "platform/core/text.h"
#include "platform/system/drives.h"
#include "shared/id3/id3_reader.h"
#include "tonello/library/list_file.h"
#include "tonello/library/list_file_names.h"
#include "tonello/library/music_folder.h"

namespace qb {

namespace {

constexpr std::string_view kListPrefix = "Dateiliste";
constexpr std::string_view kDatSuffix = ".dat";
constexpr std::string_view kBackupSuffix = ".~dat";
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

// The bytes of a file in one go; false when it cannot be read.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (ok && done < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // shorter than it was: what was read counts
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(done);
    return ok;
}

// The carried-over marks of one title of an old list.
struct Marks {
    double Gespielt = 0;
    std::int32_t Intro = 0;
    std::int32_t Outro = 0;
};

// Interpret and Titel as one key, appended to `out`; the length byte keeps
// the split unambiguous.
void appendMarksKey(std::string& out, std::string_view interpret, std::string_view titel) {
    out.push_back(static_cast<char>(interpret.size()));
    out.append(interpret);
    out.append(titel);
}

// One list file being written by the scan.
struct ListState {
    std::string datPath;
    std::string backupPath;
    bool hasOld = false;   // a ".~dat" is the carry-over source
    bool created = false;  // the ".dat" exists (made or found by this scan)
    bool oldLoaded = false;
    std::string oldKeys;                              // the keys of `old`, one after the other
    std::unordered_map<std::string_view, Marks> old;  // into oldKeys; first equal record wins
    std::vector<std::uint8_t> pending;                // encoded records not written yet
};

class Scan {
public:
    Scan(const ScanRequest& r, Drives& d, const ScanProgress& p) : req_(r), drives_(d), progress_(p) {}

    ScanResult run() {
        if (!prepare()) {
            restore();
            return result_;
        }
        for (const std::string& base : driveFolders()) {
            std::vector<std::string> parts;
            if (!walk(base, parts)) break;
        }
        if (result_.ok) flushAll();
        if (!result_.ok) {
            restore();
            return result_;
        }
        // The scan ended well: no old list stays behind, also none of a page
        // this scan did not reach.
        for (const auto& [name, state] : lists_)
            if (state.hasOld) ::unlink(state.backupPath.c_str());
        return result_;
    }

private:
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
            it->second.backupPath = path(listName, kBackupSuffix);
        }
        return it->second;
    }

    // Every list file goes aside as ".~dat"; a ".~dat" found here is the good
    // list of a scan that did not end, and its half-written ".dat" goes.
    bool prepare() {
        DIR* dir = ::opendir(req_.dataFolder.c_str());
        if (!dir) {
            fail(req_.dataFolder, errno);
            return false;
        }
        std::vector<std::string> dat, backup;
        while (dirent* e = ::readdir(dir)) {
            const std::string_view name = e->d_name;
            if (name.substr(0, kListPrefix.size()) != kListPrefix) continue;
            // Only regular files are lists (a folder of such a name is not).
            struct stat st {};
            if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
            if (endsWith(name, kBackupSuffix))
                backup.emplace_back(
                    name.substr(kListPrefix.size(), name.size() - kListPrefix.size() - kBackupSuffix.size()));
            else if (isListFileName(name))
                dat.emplace_back(name.substr(kListPrefix.size(), name.size() - kListPrefix.size() - kDatSuffix.size()));
        }
        ::closedir(dir);
        for (const std::string& l : backup) {
            ListState& s = state(l);
            s.hasOld = true;
            ::unlink(s.datPath.c_str());
        }
        for (const std::string& l : dat) {
            ListState& s = state(l);
            if (s.hasOld) continue;
            if (::rename(s.datPath.c_str(), s.backupPath.c_str()) != 0) {
                fail(s.datPath, errno);
                return false;
            }
            s.hasOld = true;
        }
        // The lists the scan writes are created when their folder is reached.
        return true;
    }

    // After a failure the old lists go back in place and lists this scan
    // started anew go away, so the library is as before the scan. What cannot
    // be moved back stays as ".~dat", which the next scan takes as the old list.
    void restore() {
        for (auto& [name, s] : lists_) {
            if (s.hasOld) ::rename(s.backupPath.c_str(), s.datPath.c_str());
            else ::unlink(s.datPath.c_str());
        }
    }

    // The music folder below every drive, in the order of the mount points.
    std::vector<std::string> driveFolders() {
        std::vector<std::string> out;
        const std::vector<std::string> points = drives_.mountPoints();
        const std::optional<DrivePath> at = Drives::splitAmong(points, req_.root);
        if (!at) {
            out.push_back(req_.root);
            return out;
        }
        for (const std::string& m : points) out.push_back(Drives::join(m, at->below));
        return out;
    }

    bool walk(const std::string& folder, std::vector<std::string>& parts) {
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return true;
        if (!visited_.insert({st.st_dev, st.st_ino}).second) return true;  // walked already
        if (progress_) progress_(folder, result_.titles);

        const std::string listName = parts.empty() ? std::string() : scanListName(parts.front());
        const std::vector<std::string> below(parts.empty() ? parts.begin() : parts.begin() + 1, parts.end());
        const std::string genre = scanGenre(below, folder);
        ListState& list = state(listName);
        if (!ensureCreated(list)) return false;

        std::vector<FolderEntry> entries;
        if (!readFolder(folder, entries)) return true;  // a folder that cannot be listed is skipped

        const std::string liste = cut(listName, kListeMaxBytes);
        for (const FolderEntry& e : entries) {
            std::string full = folder;
            if (full.empty() || full.back() != '/') full += '/';
            full += e.name;
            if (e.kind == EntryKind::Folder) {
                if (e.name.front() == '.') continue;
                parts.push_back(e.name);
                const bool go = walk(full, parts);
                parts.pop_back();
                if (!go) return false;
            } else if (e.kind == EntryKind::File && isMusicFileName(e.name)) {
                if (full.size() > kPfadMaxBytes) {
                    ++result_.skippedLongPath;
                    continue;
                }
                if (!addRecord(list, full, e.name, genre, liste)) return false;
            }
        }
        return flush(list);
    }

    bool ensureCreated(ListState& list) {
        if (list.created) return true;
        const int fd = ::open(list.datPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            fail(list.datPath, errno);
            return false;
        }
        ::close(fd);
        list.created = true;
        return true;
    }

    void loadOld(ListState& list) {
        list.oldLoaded = true;
        if (!list.hasOld) return;
        // One read of the whole old list, one look-up table: linear in its size.
        std::vector<std::uint8_t> bytes;
        if (!readWholeFile(list.backupPath, bytes)) return;
        const std::size_t count = bytes.size() / kTitleRecordSize;
        // The keys are written first, so that the arena no longer moves.
        list.oldKeys.reserve(count * (1 + kInterpretMaxBytes + kTitelMaxBytes));
        std::vector<std::pair<std::size_t, Marks>> entries;
        entries.reserve(count);
        const std::uint8_t* at = bytes.data();
        for (std::size_t k = 0; k < count; ++k, at += kTitleRecordSize) {
            const TitleRecordMarksView r = peekTitleRecordMarks(at);
            entries.emplace_back(list.oldKeys.size(), Marks{r.Gespielt, r.Intro, r.Outro});
            appendMarksKey(list.oldKeys, r.Interpret, r.Titel);
        }
        list.old.reserve(count);
        const std::string_view keys = list.oldKeys;
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const std::size_t from = entries[k].first;
            const std::size_t to = k + 1 < entries.size() ? entries[k + 1].first : keys.size();
            list.old.try_emplace(keys.substr(from, to - from), entries[k].second);
        }
    }

    bool addRecord(ListState& list, const std::string& full, const std::string& name, const std::string& genre,
                   const std::string& liste) {
        ScanNames names;
        if (req_.id3) {
            ReadId3(full, info_);
            const std::string tagText = info_.Interpret + " - " + info_.Titel;
            names = scanNamesFromFile(name, &tagText);
        } else {
            names = scanNamesFromFile(name);
        }
        TitleRecord r;
        r.Interpret = std::move(names.Interpret);
        r.Titel = std::move(names.Titel);
        r.Genre = genre;
        r.Liste = liste;
        r.Pfad = full;
        if (!list.oldLoaded) loadOld(list);
        if (!list.old.empty()) {
            key_.clear();
            appendMarksKey(key_, r.Interpret, r.Titel);
            const auto it = list.old.find(std::string_view(key_));
            if (it != list.old.end()) {
                r.Gespielt = it->second.Gespielt;
                r.Intro = it->second.Intro;
                r.Outro = it->second.Outro;
            }
        }
        const std::size_t at = list.pending.size();
        list.pending.resize(at + kTitleRecordSize);
        encodeTitleRecord(r, list.pending.data() + at);
        ++result_.titles;
        if (list.pending.size() >= kFlushRecords * kTitleRecordSize) return flush(list);
        return true;
    }

    // Writes the collected records behind the last whole record of the file.
    bool flush(ListState& list) {
        if (list.pending.empty()) return true;
        const int fd = ::open(list.datPath.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            fail(list.datPath, errno);
            return false;
        }
        struct stat st {};
        bool ok = ::fstat(fd, &st) == 0;
        int err = errno;
        off_t offset = ok ? st.st_size - st.st_size % static_cast<off_t>(kTitleRecordSize) : 0;
        std::size_t done = 0;
        while (ok && done < list.pending.size()) {
            const ssize_t n = ::pwrite(fd, list.pending.data() + done, list.pending.size() - done, offset);
            if (n <= 0) {
                err = n == 0 ? ENOSPC : errno;
                if (n < 0 && errno == EINTR) continue;
                ok = false;
                break;
            }
            done += static_cast<std::size_t>(n);
            offset += n;
        }
        if (::close(fd) != 0 && ok) {
            ok = false;
            err = errno;
        }
        if (!ok) {
            fail(list.datPath, err);
            return false;
        }
        list.pending.clear();
        return true;
    }

    void flushAll() {
        for (auto& [name, s] : lists_)
            if (!flush(s)) return;
    }

    const ScanRequest& req_;
    Drives& drives_;
    const ScanProgress& progress_;
    ScanResult result_;
    std::set<std::pair<dev_t, ino_t>> visited_;
    std::unordered_map<std::string, ListState> lists_;
    TitleInfo info_;
    std::string key_;  // the look-up key of the record being made
};

}  // namespace

std::string displayTextOfName(std::string_view bytes) {
    std::string out;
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

ScanNames scanNamesFromFile(std::string_view fileName, const std::string* tagText) {
    // 1. The name without its extension (the last four characters).
    std::string n = displayTextOfName(fileName);
    const std::size_t chars = text::charCount(n);
    n = std::string(text::leftChars(n, chars >= 4 ? chars - 4 : 0));
    // 2. A leading track number "NN_".
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (n.size() >= 3 && digit(n[0]) && digit(n[1]) && n[2] == '_') n.erase(0, 3);
    // 3. The tag's names instead.
    if (tagText) n = *tagText;
    n = cut(n, 255);
    // 4. Underscores are blanks.
    std::replace(n.begin(), n.end(), '_', ' ');
    // 5. "Die " and "The " in front go.
    if (n.size() >= 4) {
        std::string head = n.substr(0, 4);
        for (char& c : head)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (head == "DIE " || head == "THE ") n.erase(0, 4);
    }
    // 6. The separator " - " (0-based position p).
    std::size_t p = n.find(" - ");
    if (p == std::string::npos) {
        const std::size_t q = n.find('-');
        if (q == std::string::npos) {
            n = "X - " + n;
            p = 1;
        } else {
            if (q + 1 < n.size() && static_cast<unsigned char>(n[q + 1]) > ' ') n.insert(q + 1, 1, ' ');
            if (q == 0 || static_cast<unsigned char>(n[q - 1]) > ' ') n.insert(q, 1, ' ');
            p = n.find(" - ");
            if (p == std::string::npos) {
                // A "-" between control characters: no separator to be found.
                n = "X - " + n;
                p = 1;
            } else if (p == 0) {
                n = "X" + n;
                p = 1;
            }
        }
    }
    // 7. Artist before, title behind the separator.
    ScanNames out;
    out.Interpret = cut(std::string_view(n).substr(0, p), kInterpretMaxBytes);
    out.Titel = cut(std::string_view(n).substr(std::min(n.size(), p + 3)), kTitelMaxBytes);
    return out;
}

ScanResult scanLibrary(const ScanRequest& request, Drives& drives, const ScanProgress& progress) {
    assert(!request.dataFolder.empty());
    return Scan(request, drives, progress).run();
}

}  // namespace qb
