/*
 * Cuts the system clock to whole seconds; setting the host's time moves it.
 */
#include "server/api/Clock.h"

#include <chrono>

namespace tp::server {

std::int64_t SystemClock::NowSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace tp::server
