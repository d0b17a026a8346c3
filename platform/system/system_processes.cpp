#include "platform/system/system_processes.h"

#include "platform/system/owned_process.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace qb {

namespace fs = std::filesystem;

namespace {

bool isExecutableFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

std::string ownExecutableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

// A QProcess with both output channels merged; the output is gathered as it comes.
class QtChildProcess final : public ChildProcess {
public:
    QtChildProcess(const std::optional<std::string>& path, const std::vector<std::string>& args,
                   const Processes::Environment& env) {
        if (!path) return;
        QStringList list;
        for (const auto& a : args) list << QString::fromStdString(a);
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const auto& [k, v] : env) e.insert(QString::fromStdString(k), QString::fromStdString(v));
        process_.setProcessEnvironment(e);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setStandardInputFile(QProcess::nullDevice());
        process_.start(QString::fromStdString(*path), list);
        started_ = process_.waitForStarted(10000);
        ended_ = !started_;
    }
    ~QtChildProcess() override {
        if (started_ && !ended_) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    bool started() const override { return started_; }
    bool waitFinished(int ms) override {
        if (ended_) return true;
        if (process_.state() == QProcess::NotRunning || process_.waitForFinished(ms)) ended_ = true;
        gather();
        return ended_;
    }
    bool succeeded() const override {
        return started_ && ended_ && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    int exitCode() const override {
        if (!started_ || !ended_ || process_.exitStatus() != QProcess::NormalExit) return -1;
        return process_.exitCode();
    }
    std::string output() override {
        gather();
        return output_;
    }
    void kill() override {
        if (!started_ || ended_) return;
        process_.kill();
        process_.waitForFinished(5000);
        ended_ = true;
        gather();
    }

private:
    void gather() {
        if (started_) output_ += process_.readAll().toStdString();
    }
    QProcess process_;
    bool started_ = false;
    bool ended_ = true;
    std::string output_;
};

}  // namespace

std::unique_ptr<ChildProcess> SystemProcesses::run(const std::string& program, const std::vector<std::string>& args,
                                                   const Environment& env) {
    return std::make_unique<QtChildProcess>(locate(program), args, env);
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
    QStringList list;
    for (const auto& a : args) list << QString::fromStdString(a);
    QProcess::startDetached(QString::fromStdString(*path), list);
}

}  // namespace qb
