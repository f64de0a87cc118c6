#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tp::server::bench {

// A helper program run as a child: lines go to its standard input, and its standard output is read line by line.
// The child is ended with the object (its input closed, then SIGTERM if it is still there after a while).
class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    bool WriteLine(const std::string& line);
    // Closes the child's input: the end of its work.
    void CloseInput();
    // The next line of output; nullopt once the output ends or the time is up.
    std::optional<std::string> ReadLine(std::chrono::milliseconds limit);
    // Waits for the child to end; its exit code (128 + signal when a signal ended it).
    int Wait();

private:
    int pid_ = -1;
    int inFd_ = -1;
    int outFd_ = -1;
    std::string pending_;
};

}  // namespace tp::server::bench
