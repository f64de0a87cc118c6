#pragma once

#include <mutex>
#include <string_view>

namespace tp::server {

// Where the server writes its diagnostics. Callers never hand it the key, the IV, payloads or purchase data.
class Logger {
public:
    virtual ~Logger() = default;
    virtual void Write(std::string_view line) = 0;
};

// One timestamped line per call on standard error; safe from any thread.
class StderrLogger : public Logger {
public:
    void Write(std::string_view line) override;

private:
    std::mutex mutex_;
};

}  // namespace tp::server
