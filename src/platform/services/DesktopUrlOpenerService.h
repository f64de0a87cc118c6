#pragma once

#include "platform/services/UrlOpenerService.h"

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace tp {

// Opens addresses with the desktop's opener (xdg-open): the address is the program's single argument, started
// with posix_spawn, never through a shell. Every address it was asked to open is recorded. When the opener is
// missing, or ends with a failure (no browser or mail program behind it), the address goes to the fallback, so
// the player can still reach it.
class DesktopUrlOpenerService : public UrlOpenerService {
public:
    // `program` is looked up on PATH; an empty program only records (no launch).
    explicit DesktopUrlOpenerService(std::string program = "xdg-open") : program_(std::move(program)) {}
    ~DesktopUrlOpenerService() override;

    using Fallback = std::function<void(const std::string& url)>;

    bool OpenURL(const std::string& url) override;
    const std::vector<std::string>& Opened() const { return opened_; }
    void SetFallback(Fallback fallback) { fallback_ = std::move(fallback); }
    // Looks at the openers that have ended (each frame); a failed one hands its address to the fallback.
    void Tick();

private:
    struct Child {
        pid_t pid;
        std::string url;
    };
    void Reap(bool reportFailures);
    void CannotOpen(const std::string& url);
    std::string program_;
    std::vector<std::string> opened_;
    std::vector<Child> children_;
    Fallback fallback_;
};

}  // namespace tp
