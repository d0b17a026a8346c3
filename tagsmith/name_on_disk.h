#pragma once
// Which file a name reaches. On a case-sensitive disk "Song.mp3" and
// "song.mp3" are two files, which a stick (FAT) later cannot hold side by
// side; on a file system that ignores capitals both names reach one file,
// which the folder lists under one of them. A save asks before it puts a
// file beside one that differs only in capitals, and renames a file to other
// capitals of its own name.

#include <string>

namespace qb::tagsmith {

// The file the name path reaches, as its folder lists it: path itself when
// the folder has an entry of exactly that name; else the first entry (in the
// folder's sorted order) whose name differs only in capitals; else path when
// the file system finds it all the same; else "" (no such file). Never throws.
std::string existingEntry(const std::string& path);

// Whether `to` is another spelling of the file `from` on a file system that
// ignores capitals: both in one folder, the names equal but for capitals, the
// folder lists no entry named exactly `to`, and `to` finds a file of the same
// device that is `from` (same inode, or where the file system numbers each
// name afresh, the same size and time).
bool sameFileOtherCapitals(const std::string& from, const std::string& to);

// Whether the folder of path lists an entry of exactly path's name.
bool listedExactly(const std::string& path);

// Names equal but for capitals (ASCII and Latin-1 letters).
bool equalButCapitals(const std::string& a, const std::string& b);

}  // namespace qb::tagsmith
