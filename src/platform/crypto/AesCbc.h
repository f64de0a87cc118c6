#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tp {

// AES-256-CBC with PKCS#7 padding; bytes travel in std::string.
class AesCbc {
public:
    static constexpr std::size_t KEY_SIZE = 32;
    static constexpr std::size_t IV_SIZE = 16;
    static constexpr std::size_t BLOCK_SIZE = 16;

    // nullopt when the key is not 32 bytes or the IV not 16 bytes.
    static std::optional<std::string> Encrypt(std::string_view key, std::string_view iv, std::string_view plain);
    // nullopt as above, and for a ciphertext that is empty, not a whole number of blocks or badly padded.
    static std::optional<std::string> Decrypt(std::string_view key, std::string_view iv, std::string_view cipher);
    // Decrypt over the ciphertext's own bytes, which become the plain bytes; false (bytes then unspecified) where
    // Decrypt gives nullopt.
    static bool DecryptInPlace(std::string_view key, std::string_view iv, std::string& bytes);
};

}  // namespace tp
