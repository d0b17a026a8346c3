// Every file-system call of the programs hands std::filesystem an error code:
// the throwing forms end a program from inside a handler on any error other
// than "not found" (a folder without permission, a link loop, an I/O error
// on a network share). This reads the sources of the programs (not of the
// tests, their helpers and the benches) and names every call that could throw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qb {
namespace {

namespace fs = std::filesystem;

// The operations that throw a filesystem_error unless they get an error code.
const char* const kOperations =
    "exists|is_regular_file|is_directory|is_symlink|is_empty|is_other|is_fifo|is_socket|is_block_file|"
    "is_character_file|file_size|hard_link_count|last_write_time|rename|remove|remove_all|create_directories|"
    "create_directory|create_symlink|create_directory_symlink|create_hard_link|copy|copy_file|copy_symlink|"
    "status|symlink_status|canonical|weakly_canonical|absolute|relative|proximate|read_symlink|equivalent|"
    "space|permissions|resize_file|current_path|temp_directory_path|directory_iterator|"
    "recursive_directory_iterator";

bool skipped(const fs::path& relative) {
    for (const fs::path& part : relative) {
        const std::string p = part.string();
        if (p == "tests" || p == "testing" || p == "bench" || p.rfind("build", 0) == 0 || p.rfind('.', 0) == 0)
            return true;
    }
    return false;
}

// The text between the bracket at open and its partner.
std::string argumentsAt(const std::string& text, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        else if (text[i] == ')' && --depth == 0) return text.substr(open + 1, i - open - 1);
    }
    return {};
}

std::string lastArgument(const std::string& args) {
    int depth = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == '(' || args[i] == '{') ++depth;
        else if (args[i] == ')' || args[i] == '}') --depth;
        else if (args[i] == ',' && depth == 0) from = i + 1;
    }
    const auto b = args.find_first_not_of(" \n\t", from);
    const auto e = args.find_last_not_of(" \n\t");
    return b == std::string::npos ? std::string() : args.substr(b, e - b + 1);
}

// Names declared in the file with the given type ("std::error_code ec"), or
// given the result of a call ("auto st = fs::status(").
std::set<std::string> namesOf(const std::string& text, const std::string& pattern) {
    std::set<std::string> names;
    const std::regex declared(pattern);
    for (std::sregex_iterator it(text.begin(), text.end(), declared), end; it != end; ++it) names.insert((*it)[1]);
    return names;
}

std::vector<std::string> throwingCalls(const std::string& text) {
    std::vector<std::string> found;
    const std::set<std::string> codes = namesOf(text, R"(error_code\s+(\w+))");
    std::set<std::string> statuses = namesOf(text, R"(file_status\s+(\w+))");
    statuses.merge(namesOf(text, R"((\w+)\s*=\s*(?:fs|std::filesystem)::(?:symlink_)?status\()"));
    const std::regex call(std::string(R"((?:\bfs|std::filesystem)::()") + kOperations + R"()\s*(\w+\s*)?\()");
    for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
        const std::size_t open = static_cast<std::size_t>(it->position() + it->length() - 1);
        const std::string args = argumentsAt(text, open);
        const std::string last = lastArgument(args);
        if (args.find_first_not_of(" \n\t") == std::string::npos) {
            // Without arguments only the end iterator cannot fail.
            if ((*it)[1].str().find("directory_iterator") != std::string::npos) continue;
        } else if (codes.count(last) || statuses.count(last) || last.rfind("fs::symlink_status(", 0) == 0 ||
                   last.rfind("fs::status(", 0) == 0 || last.find("error_code") != std::string::npos) {
            continue;
        }
        const auto line = 1 + std::count(text.begin(), text.begin() + it->position(), '\n');
        found.push_back(std::to_string(line) + ": " + it->str() + args.substr(0, 60) + ")");
    }
    // A directory entry's own checks and an iterator's ++ throw as well.
    const std::regex member(
        R"((?:\.|->)(is_regular_file|is_directory|is_symlink|file_size|symlink_status|hard_link_count|last_write_time|refresh)\(\s*\))");
    const std::regex rangeFor(R"(for\s*\([^;{]*:\s*(?:fs|std::filesystem)::(?:recursive_)?directory_iterator)");
    for (const std::regex* r : {&member, &rangeFor})
        for (std::sregex_iterator it(text.begin(), text.end(), *r), end; it != end; ++it) {
            const auto line = 1 + std::count(text.begin(), text.begin() + it->position(), '\n');
            found.push_back(std::to_string(line) + ": " + it->str());
        }
    return found;
}

TEST(FilesystemCalls, TheCheckFindsTheThrowingForms) {
    const std::string code = R"(
        std::error_code ec; const auto st = std::filesystem::status(path, ec);
        fs::is_regular_file(path);
        fs::is_regular_file(path, ec);
        fs::exists(st) && fs::exists(entry->path(), ec);
        for (fs::directory_iterator it(dir, ec), end; it != end; it.increment(ec)) it->is_directory();
        for (const auto& e : fs::directory_iterator(dir)) {}
        fs::rename(a + "x",
                   b);
        fs::create_directories(dir, ec);
        fs::directory_iterator();
    )";
    const std::vector<std::string> found = throwingCalls(code);
    ASSERT_EQ(found.size(), 5u) << ::testing::PrintToString(found);
    EXPECT_EQ(found[0].substr(0, 3), "3: ");
    EXPECT_EQ(found[1].substr(0, 3), "7: ");  // the iterator made without a code
    EXPECT_EQ(found[2].substr(0, 3), "8: ");
    EXPECT_EQ(found[3].substr(0, 3), "6: ");  // the entry's own check
    EXPECT_EQ(found[4].substr(0, 3), "7: ");  // and the range-for's ++
}

TEST(FilesystemCalls, NoProgramCallsAThrowingForm) {
    const char* root = std::getenv("QB_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    std::vector<std::string> found;
    std::error_code ec;
    int files = 0;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path relative = fs::relative(it->path(), root, ec);
        if (skipped(relative)) {
            std::error_code typeEc;
            if (it->is_directory(typeEc)) it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(it->path());
        std::stringstream text;
        text << in.rdbuf();
        ++files;
        for (const std::string& call : throwingCalls(text.str())) found.push_back(relative.string() + ":" + call);
    }
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_GT(files, 100);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

}  // namespace
}  // namespace qb
