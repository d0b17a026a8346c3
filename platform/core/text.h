#pragma once
// Text rules of the suite. File names and text files are UTF-8, which plays the
// part of a single-byte code page: rules about characters act on characters;
// byte limits of binary layouts are byte limits, and text is cut at the last
// whole character that fits, never inside one. ID3v1 fields are ISO-8859-1.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb::text {

// The longest prefix of s of at most maxBytes bytes that ends on a whole UTF-8
// character. Invalid bytes count as one character each.
std::string_view cutUtf8(std::string_view s, std::size_t maxBytes);

// Number of characters (code points; an invalid byte counts as one).
std::size_t charCount(std::string_view s);

// The first n characters (or all when shorter).
std::string_view leftChars(std::string_view s, std::size_t n);

// Split into characters: each element is the bytes of one character.
std::vector<std::string_view> chars(std::string_view s);

// One code point (up to U+10FFFF) appended as UTF-8.
void appendUtf8(std::string& out, char32_t c);

// ISO-8859-1 bytes to UTF-8 and back; characters outside Latin-1 become '?'.
std::string latin1ToUtf8(std::string_view latin1);
std::string utf8ToLatin1(std::string_view utf8);

// Windows-1252 bytes to UTF-8 (the five unused bytes of 0x80..0x9F become U+FFFD).
std::string windows1252ToUtf8(std::string_view bytes);
// And back; characters that Windows-1252 cannot hold become '?'.
std::string utf8ToWindows1252(std::string_view utf8);

// Whether s is well-formed UTF-8 (every byte from 0x80 part of a whole character).
bool validUtf8(std::string_view s);

// A text file's bytes to UTF-8: a byte-order mark for UTF-8, UTF-16 LE or
// UTF-16 BE decides (and is dropped); without one, well-formed UTF-8 (the
// system's own text files, also those it writes) stays as it is and anything
// else is taken as Windows-1252. Unpaired UTF-16 surrogates become U+FFFD.
std::string decodeTextBytes(std::string_view bytes);

// Upper case of Latin-1 letters and ASCII, acting on characters ("ä" -> "Ä";
// "ß" and "ÿ" stay as they are). Other characters pass unchanged.
std::string upperLatin(std::string_view utf8);

// Case-insensitive "less" as the list boxes and the list-file order use it:
// compares upperLatin() of both texts byte by byte.
bool lessNoCase(std::string_view a, std::string_view b);

// Lines of a text file: split at CR LF, LF or CR; a last empty line after a
// final line break is not returned.
std::vector<std::string> splitLines(std::string_view content);

// Read a whole file; false when it cannot be opened.
bool readFile(const std::string& path, std::string& out);

// A whole decimal number of ASCII digits only (no sign, no blanks) that fits
// an int; nothing for any other text (empty, "+1", "1 ", "99999999999").
std::optional<int> digitsNumber(std::string_view s);

// The file name of a path: what follows its last "/" (the whole path when
// it has none; empty when it ends in "/").
std::string_view fileNameOf(std::string_view path);

// Write lines ended by CR LF (no byte-order mark); false on any error.
bool writeCrLfLines(const std::string& path, const std::vector<std::string>& lines);

// The same as the one safe way to replace a file: written beside it under a
// short temporary name (so that a name of 255 bytes still gets one), synced
// to disk and renamed over it, so a crash or a full disk mid-write leaves the
// old file whole. The new file keeps the old one's mode and owner; a new file
// gets the usual permissions of the umask. A link is followed (its target is
// replaced). A read-only file (no write permission bit, or not writable for
// this user) and anything that is not a regular file are refused. False on
// any error: the old file stays, no temporary file is left.
bool replaceCrLfLines(const std::string& path, const std::vector<std::string>& lines);

// Append one line ended by CR LF; false when the file cannot be opened.
bool appendCrLfLine(const std::string& path, std::string_view line);

}  // namespace qb::text
