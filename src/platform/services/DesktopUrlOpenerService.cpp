#include "platform/services/DesktopUrlOpenerService.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>

extern char** environ;

namespace tp {

DesktopUrlOpenerService::~DesktopUrlOpenerService() { ReapFinished(); }

void DesktopUrlOpenerService::ReapFinished() {
    // The opener returns at once after handing the address on; children still running are left to init.
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [](pid_t child) { return ::waitpid(child, nullptr, WNOHANG) != 0; }),
                    children_.end());
}

bool DesktopUrlOpenerService::OpenURL(const std::string& url) {
    ReapFinished();
    if (!IsOpenable(url)) return false;
    opened_.push_back(url);
    if (program_.empty()) return true;
    std::string program = program_;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    children_.push_back(child);
    return true;
}

}  // namespace tp
