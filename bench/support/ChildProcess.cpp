/*
 * Runs a helper program and talks to it in lines. The constructor spawns it and keeps its process
 * id and two descriptors; writing goes straight to the child, while what is read gathers in a
 * buffer that lasts between calls. A negative id or descriptor stands for nothing to wait for or
 * close, which lets explicit calls and the destructor follow each other.
 */
#include "ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "tests/support/SpawnPiped.h"

namespace tp::server::bench {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    auto child = test::SpawnPiped(std::move(argv), false);
    pid_ = child.pid;
    inFd_ = child.in;
    outFd_ = child.out;
}

ChildProcess::~ChildProcess() {
    CloseInput();
    if (pid_ > 0) {
        int status = 0;
        // Up to 100 checks 50 ms apart give the child about five seconds to leave by itself once
        // its input has ended.
        for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Zero means still running. If the loop has already collected the child, this returns -1
        // instead, so no signal goes to an id that is no longer the child's.
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, &status, 0);
        }
    }
    if (outFd_ >= 0) close(outFd_);
}

bool ChildProcess::WriteLine(const std::string& line) {
    if (inFd_ < 0) return false;
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        // A write may take just part of the text, so the next one resumes at `done`.
        auto n = write(inFd_, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void ChildProcess::CloseInput() {
    if (inFd_ >= 0) close(inFd_);
    // Lets the destructor call this again after an explicit close, and makes later WriteLine calls
    // return false.
    inFd_ = -1;
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The buffer comes before the clock and the descriptor, since one read can bring several
        // lines: "a\nb" returns "a" now and keeps "b" until its newline arrives.
        if (auto newline = pending_.find('\n'); newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
        // Measured against one fixed end, so a child that sends fragments cannot stretch the
        // limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (outFd_ < 0 || left.count() <= 0) return std::nullopt;
        pollfd p{outFd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char chunk[4096];
        auto n = read(outFd_, chunk, sizeof chunk);
        if (n <= 0) return std::nullopt;
        pending_.append(chunk, static_cast<std::size_t>(n));
    }
}

int ChildProcess::Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    // The child is collected now; without this the destructor would wait for the same id again.
    pid_ = -1;
    // A child ended by SIGTERM, signal 15, gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace tp::server::bench
