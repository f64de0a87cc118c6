#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tp::test {

// A node script of the interop folder run as a child process: its output lines are collected as they come, and
// the process is ended with the object.
class NodeProcess {
public:
    // script is a file of tests/interop, or an absolute path; the child's stdout and stderr are both collected.
    NodeProcess(const std::string& script, const std::vector<std::string>& args);
    ~NodeProcess();
    NodeProcess(const NodeProcess&) = delete;
    NodeProcess& operator=(const NodeProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    std::vector<std::string> Lines() const;
    // The first line starting with prefix, or empty.
    std::string LineStartingWith(const std::string& prefix) const;
    // True once the process has ended (without waiting); ExitCode and every line it printed are then in.
    bool Exited();
    int ExitCode() const { return exitCode_; }
    int Pid() const { return pid_; }

    // Where the interop scripts and their node_modules live.
    static std::string Folder();
    static bool PackagesInstalled();

private:
    void ReadOutput();

    int pid_ = -1;
    int outFd_ = -1;
    int inFd_ = -1;
    bool exited_ = false;
    int exitCode_ = -1;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::thread reader_;
};

}  // namespace tp::test
