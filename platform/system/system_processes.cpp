/*
 * Finds the executable for a program name and hands it to the launchers of spawn.h. start() runs
 * it detached and ignores the outcome, run() keeps it as a SpawnedChild, and startOwned() passes
 * the path to startOwnedProcess. Each one calls locate() first. A name it cannot resolve yields a
 * child that never started, an empty path for startOwned(), or nothing at all for start().
 */
#include "platform/system/system_processes.h"

#include "platform/system/owned_process.h"
#include "platform/system/spawn.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace qb {

namespace fs = std::filesystem;

namespace {

bool isExecutableFile(const std::string& path) {
    std::error_code ec;
    // Follows symlinks. A folder of the program's name or a file without execute permission is no
    // program, and errors yield false instead of throwing.
    return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

std::string ownExecutableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // An unreadable link leaves the own folder empty, which locate() then skips.
    return ec ? std::string() : exe.parent_path().string();
}

}  // namespace

std::unique_ptr<ChildProcess> SystemProcesses::run(const std::string& program, const std::vector<std::string>& args,
                                                   const Environment& env) {
    const auto path = locate(program);
    if (!path) return std::make_unique<SpawnedChild>();
    return std::make_unique<SpawnedChild>(ExecImage(*path, args, env));
}

std::unique_ptr<OwnedProcess> SystemProcesses::startOwned(const std::string& program,
                                                         const std::vector<std::string>& args) {
    const auto path = locate(program);
    return startOwnedProcess(path.value_or(std::string()), args);  // no path: never started
}

SystemProcesses::SystemProcesses() : ownFolder_(ownExecutableFolder()) {}

SystemProcesses::SystemProcesses(std::string ownFolder) : ownFolder_(std::move(ownFolder)) {}

std::optional<std::string> SystemProcesses::locate(const std::string& program) const {
    if (program.empty()) return std::nullopt;
    if (program.find('/') != std::string::npos) {
        if (isExecutableFile(program)) return program;
        return std::nullopt;
    }
    if (!ownFolder_.empty() && isExecutableFile(ownFolder_ + "/" + program)) return ownFolder_ + "/" + program;
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        // The last entry has no colon, so rest becomes empty and the loop ends after it. For
        // example, PATH "relative/bin::/x" tries only /x.
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        // An empty or relative entry would mean the working folder, which a
        // program started by name must not pick up by accident.
        if (dir.empty() || dir.front() != '/') continue;
        const std::string candidate = std::string(dir) + "/" + program;
        if (isExecutableFile(candidate)) return candidate;
    }
    return std::nullopt;
}

void SystemProcesses::start(const std::string& program, const std::vector<std::string>& args) {
    const auto path = locate(program);
    if (!path) return;
    spawnDetached(ExecImage(*path, args));
}

}  // namespace qb
