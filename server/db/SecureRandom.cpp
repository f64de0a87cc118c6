/*
 * Fills a buffer from OpenSSL's generator and spells each byte as two hex digits.
 */
#include "server/db/SecureRandom.h"

#include <openssl/rand.h>

namespace tp::server {

std::optional<std::string> SecureRandom::Hex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1) return std::nullopt;
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * bytes);
    // Unsigned, so both indexes stay within 0 to 15: 0xAF gives 'a', then 'f'.
    for (unsigned char c : raw) {
        hex += DIGITS[c >> 4];
        hex += DIGITS[c & 15];
    }
    return hex;
}

}  // namespace tp::server
