#pragma once
// Starting programs for real. A bare name is looked for in the starter's own
// folder first (where the suite is installed side by side), then in the
// folders of PATH; a name with a "/" is taken as the path itself. The program
// starts detached, as a new session (its end leaves no zombie behind, and it
// outlives the starter), with the arguments exactly as given: there is no shell,
// no quoting and no conversion, so a file name that is not UTF-8 arrives byte
// for byte (platform/system/spawn.h). Nothing is reported when the program is
// missing or fails. run() instead keeps the program as a child and reports its
// end and output; startOwned() keeps it as a child that never outlives the
// starter.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/processes.h"

namespace qb {

class SystemProcesses final : public Processes {
public:
    // The own folder is the folder of the running executable.
    SystemProcesses();
    explicit SystemProcesses(std::string ownFolder);

    void start(const std::string& program, const std::vector<std::string>& args) override;
    bool canStart(const std::string& program) const override { return locate(program).has_value(); }
    // A child that ends with this process (owned_process.h).
    std::unique_ptr<OwnedProcess> startOwned(const std::string& program,
                                             const std::vector<std::string>& args) override;
    // A child of this process: it is killed when the ChildProcess goes.
    std::unique_ptr<ChildProcess> run(const std::string& program, const std::vector<std::string>& args,
                                      const Environment& env = {}) override;

    // The executable file start() would run; nullopt when there is none.
    std::optional<std::string> locate(const std::string& program) const;

    const std::string& ownFolder() const { return ownFolder_; }

private:
    std::string ownFolder_;
};

}  // namespace qb
