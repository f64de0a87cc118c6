#pragma once

#include <openssl/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tp::server {

class AccountStore;
struct Account;

// The proof of a login that every player-bound request carries: 32 bytes from OpenSSL's CSPRNG as 64 lower-case
// hex digits. The server keeps only the token's SHA-256 (hex), so a copy of the database signs nobody in. An
// instance holds the hashing state the checks reuse; it belongs to one thread.
class SessionToken {
public:
    static constexpr std::size_t BYTES = 32;
    static constexpr std::size_t HASH_DIGITS = 64;
    // The refusal of a missing, wrong, replaced or expired token; the client knows it by the title.
    static constexpr const char* REFUSAL_TITLE = "Session Expired";
    static constexpr const char* REFUSAL_BODY = "Your session has ended. Please log in again.";
    // A use is written back at most this often; expiry is counted in days, so a minute more or less is nothing.
    static constexpr std::int64_t TOUCH_SECONDS = 60;

    SessionToken();
    ~SessionToken();
    SessionToken(const SessionToken&) = delete;
    SessionToken& operator=(const SessionToken&) = delete;

    // A fresh token; nullopt when the generator has no randomness to give.
    static std::optional<std::string> Make();
    // The hex SHA-256 of the token; empty should hashing fail.
    std::string Hash(std::string_view token);
    // Whether `token` is the one behind `storedHash`, compared in constant time; an empty hash matches nothing.
    bool Matches(std::string_view storedHash, std::string_view token);

    // The verdict on a token presented for an account at `now`.
    enum class Check { Good, Refused, Expired };
    Check Judge(std::string_view storedHash, std::int64_t usedAt, std::string_view token, std::int64_t now,
                std::int64_t idleSeconds);
    // Judges a token presented for `account` and, when good, notes the use in the store.
    Check Use(AccountStore& accounts, const Account& account, std::string_view token, std::int64_t now,
              std::int64_t idleSeconds);

private:
    // The hex digest into `out`; false when hashing fails.
    bool Digest(std::string_view token, char (&out)[HASH_DIGITS]);

    // Fetched once: a fetch per hash would cost more than the hash itself.
    EVP_MD* sha256_ = nullptr;
    EVP_MD_CTX* context_ = nullptr;
};

}  // namespace tp::server
