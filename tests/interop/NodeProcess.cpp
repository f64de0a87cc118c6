/*
 * Runs a node script as a child process and collects its output by line. The constructor spawns
 * the child and starts a reader thread, which blocks on the output pipe and appends lines to a
 * list guarded by a mutex. Exited polls without waiting for the process and, once it has ended,
 * joins the reader so that the list is complete.
 */
#include "tests/interop/NodeProcess.h"

#include <filesystem>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/SpawnPiped.h"

namespace tp::test {

#ifndef TP_SOURCE_DIR
#error "TP_SOURCE_DIR must name the repository root"
#endif

std::string NodeProcess::Folder() {
    return std::string(TP_SOURCE_DIR) + "/tests/interop";
}

bool NodeProcess::PackagesInstalled() {
    auto modules = std::filesystem::path(Folder()) / "node_modules";
    return std::filesystem::exists(modules / "socket.io" / "package.json") &&
           std::filesystem::exists(modules / "socket.io-client" / "package.json") &&
           std::filesystem::exists(modules / "ws" / "package.json");
}

NodeProcess::NodeProcess(const std::string& script, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"node", script.front() == '/' ? script : Folder() + "/" + script};
    argv.insert(argv.end(), args.begin(), args.end());
    auto child = SpawnPiped(std::move(argv), true);
    inFd_ = child.in;
    outFd_ = child.out;
    pid_ = child.pid;
    reader_ = std::thread([this] { ReadOutput(); });
}

NodeProcess::~NodeProcess() {
    if (inFd_ >= 0) close(inFd_);
    // Exited also reaps a child that has already ended, so the signal goes only to one still
    // running.
    if (pid_ > 0 && !Exited()) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    // The reader must be done before its descriptor is closed below.
    if (reader_.joinable()) reader_.join();
    if (outFd_ >= 0) close(outFd_);
}

void NodeProcess::ReadOutput() {
    std::string pending;
    char chunk[4096];
    for (;;) {
        auto n = read(outFd_, chunk, sizeof chunk);
        if (n <= 0) break;
        pending.append(chunk, static_cast<std::size_t>(n));
        // A read may end in the middle of a line or hold several, so the unfinished rest stays in
        // pending for the next round.
        std::size_t newline;
        while ((newline = pending.find('\n')) != std::string::npos) {
            std::lock_guard lock(mutex_);
            lines_.push_back(pending.substr(0, newline));
            pending.erase(0, newline + 1);
        }
    }
    // Output that ends without a newline still counts as a line.
    if (!pending.empty()) {
        std::lock_guard lock(mutex_);
        lines_.push_back(pending);
    }
}

std::vector<std::string> NodeProcess::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::string NodeProcess::LineStartingWith(const std::string& prefix) const {
    std::lock_guard lock(mutex_);
    for (const auto& line : lines_) {
        if (line.compare(0, prefix.size(), prefix) == 0) return line;
    }
    return {};
}

bool NodeProcess::Exited() {
    if (exited_ || pid_ <= 0) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    exited_ = true;
    // A death by signal follows the shell's convention: SIGTERM, 15, gives 143.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The script's last lines may still be in the pipe; with the script gone the reader reaches its end soon.
    if (reader_.joinable()) reader_.join();
    return true;
}

}  // namespace tp::test
