/*
 * Converts the 384-byte list-file record to and from TitleRecord, using a table of the five
 * length-prefixed string fields and fixed offsets for the three numbers. Decoding copies the whole
 * record into raw. Encoding starts from raw, rewrites only those string fields whose cut value
 * differs from the stored one, and then always rewrites the numbers. encodeNewTitleRecord builds
 * the same bytes from zero without a TitleRecord. peekTitleRecordMarks reads the names and marks
 * as views into the buffer.
 */
#include "tonello/library/title_record.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "platform/core/text.h"

namespace qb {

namespace {

// Holds a pointer to the TitleRecord member, the offset of its length byte, and the byte limit
// behind it; the field occupies maxBytes + 1 bytes.
struct StringField {
    std::string TitleRecord::*member;
    std::size_t offset;
    std::size_t maxBytes;
};

// Order matters: peekTitleRecordMarks takes entries 0 and 1 as Interpret and Titel, and
// encodeNewTitleRecord pairs its arguments with entries by position.
constexpr StringField kStringFields[] = {
    {&TitleRecord::Interpret, 0, kInterpretMaxBytes}, {&TitleRecord::Titel, 32, kTitelMaxBytes},
    {&TitleRecord::Genre, 64, kGenreMaxBytes},        {&TitleRecord::Liste, 80, kListeMaxBytes},
    {&TitleRecord::Pfad, 128, kPfadMaxBytes},
};

constexpr std::size_t kGespieltOffset = 88;
constexpr std::size_t kIntroOffset = 112;
constexpr std::size_t kOutroOffset = 116;

std::string_view shortString(const std::uint8_t* bytes, const StringField& f) {
    // A length byte above the limit reads as the limit: for example, 200 in the Titel field reads
    // 31 bytes.
    const std::size_t len = std::min<std::size_t>(bytes[f.offset], f.maxBytes);
    return {reinterpret_cast<const char*>(bytes + f.offset + 1), len};
}

void putShortString(std::uint8_t* bytes, const StringField& f, std::string_view value) {
    std::uint8_t* field = bytes + f.offset;
    // Clears the length byte and all value bytes, so nothing of a longer old value stays behind
    // the new one.
    std::memset(field, 0, f.maxBytes + 1);
    field[0] = static_cast<std::uint8_t>(value.size());
    std::memcpy(field + 1, value.data(), value.size());
}

// Little-endian: builds the value from the last byte down, so the bytes 01 02 give 0x0201.
std::uint64_t getLe(const std::uint8_t* p, int n) {
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

void putLe(std::uint8_t* p, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

TitleRecord decodeTitleRecord(const std::uint8_t* bytes) {
    TitleRecord r;
    std::memcpy(r.raw.data(), bytes, kTitleRecordSize);
    for (const StringField& f : kStringFields) r.*f.member = std::string(shortString(bytes, f));
    // bit_cast takes the eight bytes as the double's bit pattern, with no numeric conversion.
    r.Gespielt = std::bit_cast<double>(getLe(bytes + kGespieltOffset, 8));
    // Goes through uint32 first, so that the bytes FF FF FF FF read as -1.
    r.Intro = static_cast<std::int32_t>(static_cast<std::uint32_t>(getLe(bytes + kIntroOffset, 4)));
    r.Outro = static_cast<std::int32_t>(static_cast<std::uint32_t>(getLe(bytes + kOutroOffset, 4)));
    return r;
}

TitleRecordMarksView peekTitleRecordMarks(const std::uint8_t* bytes) {
    TitleRecordMarksView v;
    v.Interpret = shortString(bytes, kStringFields[0]);
    v.Titel = shortString(bytes, kStringFields[1]);
    v.Gespielt = std::bit_cast<double>(getLe(bytes + kGespieltOffset, 8));
    v.Intro = static_cast<std::int32_t>(static_cast<std::uint32_t>(getLe(bytes + kIntroOffset, 4)));
    v.Outro = static_cast<std::int32_t>(static_cast<std::uint32_t>(getLe(bytes + kOutroOffset, 4)));
    return v;
}

void encodeTitleRecord(const TitleRecord& record, std::uint8_t* bytes) {
    std::memcpy(bytes, record.raw.data(), kTitleRecordSize);
    for (const StringField& f : kStringFields) {
        const std::string_view value = text::cutUtf8(record.*f.member, f.maxBytes);
        // An unchanged value leaves the field's bytes alone, including any bytes behind its
        // length.
        if (value != shortString(bytes, f)) putShortString(bytes, f, value);
    }
    putLe(bytes + kGespieltOffset, std::bit_cast<std::uint64_t>(record.Gespielt), 8);
    putLe(bytes + kIntroOffset, static_cast<std::uint32_t>(record.Intro), 4);
    putLe(bytes + kOutroOffset, static_cast<std::uint32_t>(record.Outro), 4);
}

void encodeNewTitleRecord(std::uint8_t* bytes, std::string_view interpret, std::string_view titel,
                          std::string_view genre, std::string_view liste, std::string_view pfad) {
    // All zero (also Gespielt 0.0, Intro and Outro), then the strings as
    // length + bytes, each cut to its field.
    std::memset(bytes, 0, kTitleRecordSize);
    const std::string_view values[] = {interpret, titel, genre, liste, pfad};
    static_assert(std::size(values) == std::size(kStringFields));
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const StringField& f = kStringFields[i];
        const std::string_view value = text::cutUtf8(values[i], f.maxBytes);
        bytes[f.offset] = static_cast<std::uint8_t>(value.size());
        if (!value.empty()) std::memcpy(bytes + f.offset + 1, value.data(), value.size());
    }
}

TitleRecordBytes encodeTitleRecord(const TitleRecord& record) {
    TitleRecordBytes out{};
    encodeTitleRecord(record, out.data());
    return out;
}

}  // namespace qb
