#include "tonello/library/list_file.h"

#include <cassert>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

// A file descriptor that is closed when it goes out of scope.
class File {
public:
    File(const std::string& path, int flags, mode_t mode = 0644) : fd_(::open(path.c_str(), flags | O_CLOEXEC, mode)) {}
    ~File() {
        if (fd_ >= 0) ::close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool ok() const { return fd_ >= 0; }

    // Closing can report a late write error; a failed close fails the write.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

    // Takes a shared lock on the open file; false when `path` no longer
    // names that file (the scan put a new list in its place meanwhile). A
    // file system without locks is written without one.
    bool lockSharedAsNamed(const std::string& path) const {
        while (::flock(fd_, LOCK_SH) != 0) {
            if (errno != EINTR) return true;
        }
        struct stat open {
        }, named{};
        if (::fstat(fd_, &open) != 0 || ::stat(path.c_str(), &named) != 0) return true;
        return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
    }

    std::optional<std::uint64_t> size() const {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return std::nullopt;
        return static_cast<std::uint64_t>(st.st_size);
    }

    bool readAt(std::uint8_t* buf, std::size_t n, std::uint64_t offset) const {
        std::size_t done = 0;
        while (done < n) {
            const ssize_t got = ::pread(fd_, buf + done, n - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

    bool writeAt(const std::uint8_t* buf, std::size_t n, std::uint64_t offset) const {
        std::size_t done = 0;
        while (done < n) {
            const ssize_t put = ::pwrite(fd_, buf + done, n - done, static_cast<off_t>(offset + done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;
            done += static_cast<std::size_t>(put);
        }
        return true;
    }

private:
    int fd_;
};

std::optional<TitleRecord> readAt(const File& f, std::uint64_t k) {
    TitleRecordBytes bytes;
    if (!f.readAt(bytes.data(), bytes.size(), k * kTitleRecordSize)) return std::nullopt;
    return decodeTitleRecord(bytes.data());
}

// A field's bytes, little-endian, as encodeTitleRecord lays them out, and
// where they lie in the record.
struct FieldBytes {
    std::uint8_t bytes[8];
    std::size_t size = 0;
    std::uint64_t offset = 0;
};

FieldBytes fieldBytes(RecordField field, const RecordFieldValue& value) {
    FieldBytes b{};
    if (field == RecordField::Gespielt) {
        assert(std::holds_alternative<double>(value));
        const double d = std::get<double>(value);
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        for (int i = 0; i < 8; ++i) b.bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
        b.size = 8;
        b.offset = 88;
    } else {
        assert(std::holds_alternative<std::int32_t>(value));
        const auto v = static_cast<std::uint32_t>(std::get<std::int32_t>(value));
        for (int i = 0; i < 4; ++i) b.bytes[i] = static_cast<std::uint8_t>(v >> (8 * i));
        b.size = 4;
        b.offset = field == RecordField::Intro ? 112 : 116;
    }
    return b;
}

// Opens the list read-write under a shared lock, so that the scan never puts
// a new list in its place while a field is written (it holds the old list
// locked exclusively from its last read of the marks to the swap). A file
// replaced before the lock was granted is left for the one its name holds now;
// nothing is ever written into a list that has been replaced.
template <class Result, class Work>
Result withLockedList(const std::string& path, Result failed, Work work) {
    // Each retry follows a swap; scans do not swap a list this often.
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        File f(path, O_RDWR);
        if (!f.ok()) return failed;
        if (f.lockSharedAsNamed(path)) return work(f);
    }
    return failed;
}

}  // namespace

std::optional<std::uint64_t> listFileRecordCount(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size) / kTitleRecordSize;
}

bool createEmptyListFile(const std::string& path) {
    File f(path, O_WRONLY | O_CREAT | O_TRUNC);
    return f.ok() && f.close();
}

bool appendTitleRecord(const std::string& path, const TitleRecord& record) {
    File f(path, O_WRONLY);
    if (!f.ok()) return false;
    const auto size = f.size();
    if (!size) return false;
    const TitleRecordBytes bytes = encodeTitleRecord(record);
    const std::uint64_t at = *size / kTitleRecordSize * kTitleRecordSize;
    // A partial record at the end lies wholly inside the new one, so the file
    // ends on a whole record again.
    if (!f.writeAt(bytes.data(), bytes.size(), at)) return false;
    return f.close();
}

std::optional<TitleRecord> readTitleRecord(const std::string& path, std::uint64_t k) {
    File f(path, O_RDONLY);
    if (!f.ok()) return std::nullopt;
    return readAt(f, k);
}

bool rewriteTitleRecord(const std::string& path, std::uint64_t k, const std::function<void(TitleRecord&)>& change) {
    File f(path, O_RDWR);
    if (!f.ok()) return false;
    auto record = readAt(f, k);
    if (!record) return false;
    change(*record);
    const TitleRecordBytes bytes = encodeTitleRecord(*record);
    if (!f.writeAt(bytes.data(), bytes.size(), k * kTitleRecordSize)) return false;
    return f.close();
}

FieldWrite writeTitleRecordField(const std::string& path, std::uint64_t k, RecordField field, RecordFieldValue value,
                                 std::optional<std::string_view> expectedPfad) {
    return withLockedList(path, FieldWrite::NoFile, [&](File& f) {
        const auto size = f.size();
        if (!size) return FieldWrite::Failed;
        if (k >= *size / kTitleRecordSize) return FieldWrite::NoRecord;
        const std::uint64_t base = k * kTitleRecordSize;
        if (expectedPfad) {
            const auto record = readAt(f, k);
            if (!record) return FieldWrite::Failed;
            if (record->Pfad != *expectedPfad) return FieldWrite::OtherTitle;
        }
        FieldBytes b = fieldBytes(field, value);
        if (!f.writeAt(b.bytes, b.size, base + b.offset)) return FieldWrite::Failed;
        return f.close() ? FieldWrite::Written : FieldWrite::Failed;
    });
}

bool writeTitleRecordFieldEach(
    const std::string& path, RecordField field,
    const std::function<std::optional<RecordFieldValue>(const std::uint8_t* record, std::uint64_t k)>& valueFor) {
    return withLockedList(path, false, [&](File& f) {
        const auto size = f.size();
        if (!size) return false;
        const std::uint64_t count = *size / kTitleRecordSize;
        std::vector<std::uint8_t> bytes(count * kTitleRecordSize);
        if (!bytes.empty() && !f.readAt(bytes.data(), bytes.size(), 0)) return false;
        for (std::uint64_t k = 0; k < count; ++k) {
            const std::uint8_t* record = bytes.data() + k * kTitleRecordSize;
            const std::optional<RecordFieldValue> value = valueFor(record, k);
            if (!value) continue;
            const FieldBytes b = fieldBytes(field, *value);
            if (std::memcmp(record + b.offset, b.bytes, b.size) == 0) continue;  // already so
            if (!f.writeAt(b.bytes, b.size, k * kTitleRecordSize + b.offset)) return false;
        }
        return f.close();
    });
}

bool readAllTitleRecords(const std::string& path, std::vector<TitleRecord>& out) {
    File f(path, O_RDONLY);
    if (!f.ok()) return false;
    const auto size = f.size();
    if (!size) return false;
    const std::uint64_t count = *size / kTitleRecordSize;
    std::vector<std::uint8_t> bytes(count * kTitleRecordSize);
    if (!bytes.empty() && !f.readAt(bytes.data(), bytes.size(), 0)) return false;
    std::vector<TitleRecord> records;
    records.reserve(count);
    for (std::uint64_t k = 0; k < count; ++k) records.push_back(decodeTitleRecord(bytes.data() + k * kTitleRecordSize));
    out = std::move(records);
    return true;
}

}  // namespace qb
