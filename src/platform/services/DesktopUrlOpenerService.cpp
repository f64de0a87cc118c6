/*
 * Launches the opener as a child process for an address and collects its exit status later without
 * blocking. OpenURL records the address and spawns; Reap, run by Tick and at the start of each
 * OpenURL, drops ended children and passes failed addresses to the fallback.
 */
#include "platform/services/DesktopUrlOpenerService.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>

extern char** environ;

namespace tp {

DesktopUrlOpenerService::~DesktopUrlOpenerService() { Reap(false); }

void DesktopUrlOpenerService::Tick() { Reap(true); }

void DesktopUrlOpenerService::Reap(bool reportFailures) {
    // The opener returns soon after handing the address on; children still running are left to init.
    std::vector<std::string> failed;
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [&](const Child& child) {
                                       int status = 0;
                                       // With WNOHANG a running child gives 0 and stays in the
                                       // list for the next call.
                                       if (::waitpid(child.pid, &status, WNOHANG) == 0) return false;
                                       if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed.push_back(child.url);
                                       return true;
                                   }),
                    children_.end());
    if (reportFailures) {
        // Runs after the erase, because a fallback that calls OpenURL would change children_
        // during the scan.
        for (const std::string& url : failed) CannotOpen(url);
    }
}

void DesktopUrlOpenerService::CannotOpen(const std::string& url) {
    if (fallback_) fallback_(url);
}

bool DesktopUrlOpenerService::OpenURL(const std::string& url) {
    Reap(true);
    if (!IsOpenable(url)) return false;
    opened_.push_back(url);
    if (program_.empty()) return true;
    std::string program = program_;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        CannotOpen(url);
        // True here means the fallback was given the address.
        return fallback_ != nullptr;
    }
    children_.push_back({child, url});
    return true;
}

}  // namespace tp
