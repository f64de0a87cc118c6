#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tp::server {

class AccountStore;
struct Account;

// The proof of a login that every player-bound request carries: 32 bytes from OpenSSL's CSPRNG as 64 lower-case
// hex digits. The server keeps only the token's SHA-256 (hex), so a copy of the database signs nobody in.
class SessionToken {
public:
    static constexpr std::size_t BYTES = 32;
    // The refusal of a missing, wrong, replaced or expired token; the client knows it by the title.
    static constexpr const char* REFUSAL_TITLE = "Session Expired";
    static constexpr const char* REFUSAL_BODY = "Your session has ended. Please log in again.";
    // A use is written back at most this often; expiry is counted in days, so a minute more or less is nothing.
    static constexpr std::int64_t TOUCH_SECONDS = 60;

    // A fresh token; nullopt when the generator has no randomness to give.
    static std::optional<std::string> Make();
    static std::string Hash(std::string_view token);
    // Whether `token` is the one behind `storedHash`, compared in constant time; an empty hash matches nothing.
    static bool Matches(std::string_view storedHash, std::string_view token);

    // The verdict on a token presented for an account at `now`.
    enum class Check { Good, Refused, Expired };
    static Check Judge(std::string_view storedHash, std::int64_t usedAt, std::string_view token, std::int64_t now,
                       std::int64_t idleSeconds);
    // Judges a token presented for `account` and, when good, notes the use in the store.
    static Check Use(AccountStore& accounts, const Account& account, std::string_view token, std::int64_t now,
                     std::int64_t idleSeconds);
};

}  // namespace tp::server
