#include "server/api/SessionToken.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "server/db/AccountStore.h"

namespace tp::server {
namespace {

constexpr char DIGITS[] = "0123456789abcdef";

}  // namespace

SessionToken::SessionToken()
    : sha256_(EVP_MD_fetch(nullptr, "SHA256", nullptr)), context_(EVP_MD_CTX_new()) {}

SessionToken::~SessionToken() {
    EVP_MD_CTX_free(context_);
    EVP_MD_free(sha256_);
}

std::optional<std::string> SessionToken::Make() {
    unsigned char raw[BYTES];
    if (RAND_bytes(raw, sizeof raw) != 1) return std::nullopt;
    std::string token;
    token.reserve(2 * BYTES);
    for (unsigned char c : raw) {
        token += DIGITS[c >> 4];
        token += DIGITS[c & 15];
    }
    OPENSSL_cleanse(raw, sizeof raw);
    return token;
}

bool SessionToken::Digest(std::string_view token, char (&out)[HASH_DIGITS]) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (sha256_ == nullptr || context_ == nullptr || EVP_DigestInit_ex(context_, sha256_, nullptr) != 1 ||
        EVP_DigestUpdate(context_, token.data(), token.size()) != 1 ||
        EVP_DigestFinal_ex(context_, digest, &size) != 1 || size * 2 != HASH_DIGITS)
        return false;
    for (unsigned int i = 0; i < size; ++i) {
        out[2 * i] = DIGITS[digest[i] >> 4];
        out[2 * i + 1] = DIGITS[digest[i] & 15];
    }
    return true;
}

std::string SessionToken::Hash(std::string_view token) {
    char hex[HASH_DIGITS];
    return Digest(token, hex) ? std::string(hex, sizeof hex) : std::string();
}

bool SessionToken::Matches(std::string_view storedHash, std::string_view token) {
    char presented[HASH_DIGITS];
    if (storedHash.size() != HASH_DIGITS || token.empty() || !Digest(token, presented)) return false;
    return CRYPTO_memcmp(presented, storedHash.data(), HASH_DIGITS) == 0;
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
