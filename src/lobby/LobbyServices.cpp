/*
 * Answers the lobby's requests for a random number or the time from a replaceable function, so a
 * caller can supply fixed values.
 */
#include "lobby/LobbyServices.h"

#include <chrono>
#include "lobby/LobbyKit.h"

namespace tp {

int LobbyServices::Random(int lo, int hi) const {
    return LobbyKit::Draw(random, lo, hi);
}

std::int64_t LobbyServices::NowUnixSeconds() const {
    if (nowUnixSeconds) return nowUnixSeconds();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace tp
