#pragma once

#include "platform/services/UrlOpenerService.h"

#include <sys/types.h>

#include <vector>

namespace tp {

// Opens addresses with the desktop's opener (xdg-open): the address is the program's single argument, started
// with posix_spawn, never through a shell. Every address it was asked to open is recorded.
class DesktopUrlOpenerService : public UrlOpenerService {
public:
    // `program` is looked up on PATH; an empty program only records (no launch).
    explicit DesktopUrlOpenerService(std::string program = "xdg-open") : program_(std::move(program)) {}
    ~DesktopUrlOpenerService() override;

    bool OpenURL(const std::string& url) override;
    const std::vector<std::string>& Opened() const { return opened_; }

private:
    void ReapFinished();
    std::string program_;
    std::vector<std::string> opened_;
    std::vector<pid_t> children_;
};

}  // namespace tp
