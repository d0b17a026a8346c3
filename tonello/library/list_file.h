#pragma once
// Record operations on one list file: a plain sequence of 384-byte TitleRecords
// with no header. Every operation opens the file, does its work and closes it
// again, so that Tonello and Tonello_Preview can both rewrite records of the
// same file between events. Failures (missing file, short read or write) are
// reported by the return value.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tonello/library/title_record.h"

namespace qb {

// Number of whole records (size / 384; a partial record at the end does not
// count). nullopt when the file cannot be examined.
std::optional<std::uint64_t> listFileRecordCount(const std::string& path);

// Creates the file with no records (an existing one is emptied).
bool createEmptyListFile(const std::string& path);

// Writes the record at the position of the file's record count. The file must
// exist; a partial record at its end is overwritten, so the file stays a whole
// number of records.
bool appendTitleRecord(const std::string& path, const TitleRecord& record);

// Record k (0-based, at byte k * 384); nullopt when the file cannot be opened
// or holds no whole record k.
std::optional<TitleRecord> readTitleRecord(const std::string& path, std::uint64_t k);

// Reads record k, lets `change` alter fields and writes the whole 384 bytes back
// in place; every byte that `change` does not alter stays as it was.
bool rewriteTitleRecord(const std::string& path, std::uint64_t k, const std::function<void(TitleRecord&)>& change);

// The fields that a program writes on its own while another may write other
// fields of the same record: Tonello writes Gespielt, Tonello_Preview Intro and
// Outro.
enum class RecordField { Gespielt, Intro, Outro };
// Intro and Outro take an int32 (ms), Gespielt a double (date-time).
using RecordFieldValue = std::variant<std::int32_t, double>;

enum class FieldWrite {
    Written,
    NoFile,      // the list file cannot be opened for writing
    NoRecord,    // the file holds no whole record k
    OtherTitle,  // record k no longer holds the expected Pfad; nothing written
    Failed,      // reading or writing failed
};

// The field writes below hold a shared lock (flock) on the list file while
// they write; the scan holds an exclusive one on an old list from its last
// read of the marks until the new list has taken its name, so no field write
// falls between. A writer whose file was replaced meanwhile writes into the
// list the name holds now (with `expectedPfad`, only if the title is there).
//
// Writes only the bytes of `field` in record k (at the field's offset), so a
// change another program makes at the same time to another field of the record
// is kept. With `expectedPfad`, record k's Pfad is read first from the same
// open file and nothing is written unless it equals that path.
FieldWrite writeTitleRecordField(const std::string& path, std::uint64_t k, RecordField field, RecordFieldValue value,
                                 std::optional<std::string_view> expectedPfad = std::nullopt);

// Goes once through all whole records of the file (one open, one read) and
// writes `field` of each record for which `valueFor` gives a value, only the
// field's own bytes, so that what another program writes meanwhile into other
// fields of the same records is kept. `valueFor` gets the record's 384 bytes
// and its number. False when the file cannot be opened, read or written.
bool writeTitleRecordFieldEach(
    const std::string& path, RecordField field,
    const std::function<std::optional<RecordFieldValue>(const std::uint8_t* record, std::uint64_t k)>& valueFor);

// All whole records of the file in order (replaces `out`); false when the file
// cannot be opened or read, in which case `out` is left unchanged.
bool readAllTitleRecords(const std::string& path, std::vector<TitleRecord>& out);

}  // namespace qb
