/*
 * Builds and recognises the names of list files: a fixed prefix, the list's name and ".dat", or
 * ".~dat" for the backup. It also lists the matching regular files of a folder. Both enumerations
 * share one walk that filters by a predicate, sorts case-blind through sortListFileNames and keeps
 * at most kMaxListFiles names.
 */
#include "tonello/library/list_file_names.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/core/text.h"

namespace qb {

namespace {

constexpr std::string_view kPrefix = "Dateiliste";
constexpr std::string_view kExtension = ".dat";

bool endsWithDat(std::string_view name) {
    // The length check comes before substr, so a name shorter than ".dat" is rejected instead of
    // asking for a start before its beginning.
    return name.size() >= kExtension.size() && name.substr(name.size() - kExtension.size()) == kExtension;
}

std::vector<std::string> enumerate(const std::string& folder, const std::function<bool(std::string_view)>& match) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code overloads turn a missing or unreadable folder into an empty list, and an
    // error part-way ends the walk with the names found so far.
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        // A failed type query reads as false, so that entry is skipped.
        if (!it->is_regular_file(typeEc)) continue;
        std::string name = it->path().filename().string();
        if (match(name)) names.push_back(std::move(name));
    }
    sortListFileNames(names);
    // The cap is applied after sorting, so the first kMaxListFiles names in sorted order are the
    // ones kept.
    if (names.size() > kMaxListFiles) names.resize(kMaxListFiles);
    return names;
}

}  // namespace

std::string listFileName(std::string_view listName) {
    return std::string(kPrefix) + std::string(listName) + std::string(kExtension);
}

std::string listBackupFileName(std::string_view listName) {
    return std::string(kPrefix) + std::string(listName) + ".~dat";
}

bool isListFileName(std::string_view fileName) {
    // The bare "Dateiliste.dat" (14 = 10 + 4 bytes) passes, with an empty list name.
    return fileName.size() >= kPrefix.size() + kExtension.size() && fileName.substr(0, kPrefix.size()) == kPrefix &&
           endsWithDat(fileName);
}

void sortListFileNames(std::vector<std::string>& names) {
    // Sort keys are computed once per name rather than once per comparison.
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    // Pairs compare key first and then the name, so "abc" and "ABC" share a key and fall back to
    // byte order between themselves.
    for (auto& n : names) keyed.emplace_back(text::upperLatin(n), std::move(n));
    std::sort(keyed.begin(), keyed.end());
    names.clear();
    for (auto& k : keyed) names.push_back(std::move(k.second));
}

std::vector<std::string> enumerateListFiles(const std::string& dataFolder) {
    return enumerate(dataFolder, isListFileName);
}

std::vector<std::string> enumerateDatFiles(const std::string& dataFolder) { return enumerate(dataFolder, endsWithDat); }

}  // namespace qb
