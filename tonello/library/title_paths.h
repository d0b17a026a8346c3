#pragma once
// Titles found again by their file: where a path stands in the list files of
// a page table. After a rescan the page and record numbers of a title may
// name another one; its path (Pfad) still names it.

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tonello/library/title_item.h"

namespace qb {

// For every path of `wanted`, the address of the first record (in page order)
// whose Pfad is that path; paths found nowhere are missing from the result.
// `pageTable` holds the list-file names of pages 0.. in the data folder. Each
// list file is read once; a list that cannot be read is passed over.
std::unordered_map<std::string, TitleAddress> findTitlesByPath(const std::string& dataFolder,
                                                               const std::vector<std::string>& pageTable,
                                                               const std::unordered_set<std::string>& wanted);

}  // namespace qb
