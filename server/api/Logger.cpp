/*
 * Formats the UTC time into a local buffer before taking the mutex, which covers the write alone.
 */
#include "server/api/Logger.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace tp::server {

void StderrLogger::Write(std::string_view line) {
    auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::lock_guard lock(mutex_);
    // The explicit length is needed because a string_view need not end in a zero byte.
    std::fprintf(stderr, "%s %.*s\n", stamp, static_cast<int>(line.size()), line.data());
}

}  // namespace tp::server
