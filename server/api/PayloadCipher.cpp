/*
 * Encrypts and then encodes as Base64, and undoes the two in reverse order; a failed step gives
 * nullopt.
 */
#include "server/api/PayloadCipher.h"

#include "platform/crypto/AesCbc.h"
#include "platform/crypto/Base64.h"

namespace tp::server {

std::optional<std::string> PayloadCipher::Encrypt(std::string_view plain) const {
    auto cipher = AesCbc::Encrypt(key_, iv_, plain);
    if (!cipher) return std::nullopt;
    return Base64::Encode(*cipher);
}

std::optional<std::string> PayloadCipher::Decrypt(std::string_view base64) const {
    auto bytes = Base64::Decode(base64);
    // Padding makes even an empty text a whole block, so zero bytes cannot be a message.
    if (!bytes || bytes->empty()) return std::nullopt;
    return AesCbc::Decrypt(key_, iv_, *bytes);
}

}  // namespace tp::server
