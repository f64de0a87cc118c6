#include "server/api/SessionToken.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include "server/db/AccountStore.h"

namespace tp::server {
namespace {

std::string Hex(const unsigned char* bytes, std::size_t size) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        hex += DIGITS[bytes[i] >> 4];
        hex += DIGITS[bytes[i] & 15];
    }
    return hex;
}

}  // namespace

std::optional<std::string> SessionToken::Make() {
    unsigned char raw[BYTES];
    if (RAND_bytes(raw, sizeof raw) != 1) return std::nullopt;
    std::string token = Hex(raw, sizeof raw);
    OPENSSL_cleanse(raw, sizeof raw);
    return token;
}

std::string SessionToken::Hash(std::string_view token) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest);
    return Hex(digest, sizeof digest);
}

bool SessionToken::Matches(std::string_view storedHash, std::string_view token) {
    if (storedHash.size() != SHA256_DIGEST_LENGTH * 2 || token.empty()) return false;
    const std::string presented = Hash(token);
    return CRYPTO_memcmp(presented.data(), storedHash.data(), presented.size()) == 0;
}

SessionToken::Check SessionToken::Judge(std::string_view storedHash, std::int64_t usedAt, std::string_view token,
                                        std::int64_t now, std::int64_t idleSeconds) {
    if (!Matches(storedHash, token)) return Check::Refused;
    return now - usedAt > idleSeconds ? Check::Expired : Check::Good;
}

SessionToken::Check SessionToken::Use(AccountStore& accounts, const Account& account, std::string_view token,
                                      std::int64_t now, std::int64_t idleSeconds) {
    Check verdict = Judge(account.sessionHash, account.sessionUsedAt, token, now, idleSeconds);
    if (verdict == Check::Good && now - account.sessionUsedAt >= TOUCH_SECONDS)
        accounts.TouchSession(account.playerId, now);
    return verdict;
}

}  // namespace tp::server
