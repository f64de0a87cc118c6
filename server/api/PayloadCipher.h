#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tp::server {

// The envelope cipher shared with the client: AES-256-CBC with PKCS#7 and a fixed IV, carried as Base64 text.
class PayloadCipher {
public:
    PayloadCipher(std::string key, std::string iv) : key_(std::move(key)), iv_(std::move(iv)) {}

    std::optional<std::string> Encrypt(std::string_view plain) const;
    // nullopt for text that is not Base64, not whole blocks, or badly padded.
    std::optional<std::string> Decrypt(std::string_view base64) const;

private:
    std::string key_;
    std::string iv_;
};

}  // namespace tp::server
