#pragma once

#include "core/CipherResult.h"

#include <string>
#include <string_view>

namespace tp {

// AES-256-CBC with PKCS#7 padding carried as standard Base64, with one key and IV for every message in both
// directions (the ASCII bytes of a 32- and a 16-character text). Plain data, no engine: the session's EncDec
// component and the server both use it.
class PayloadCipher {
public:
    PayloadCipher() = default;
    PayloadCipher(std::string key, std::string iv) : key_(std::move(key)), iv_(std::move(iv)) {}

    bool IsConfigured() const { return !key_.empty() && !iv_.empty(); }

    CipherResult Encrypt(std::string_view plainText) const { return AESEncrypt(plainText, key_, iv_); }
    CipherResult Decrypt(std::string_view cipherText) const { return AESDecrypt(cipherText, key_, iv_); }

    // Base64 of the ciphertext of the UTF-8 text. Fails naming "plainText" for an empty text and "Key" for a
    // missing or unusable key or IV.
    static CipherResult AESEncrypt(std::string_view plainText, std::string_view Key, std::string_view IV);
    // The plain text of a Base64 ciphertext (white space ignored). A leading byte-order mark is dropped and bytes
    // that are not UTF-8 read as U+FFFD. Fails naming "cipherText" for an empty text and "Key" as above, and for
    // text that is not Base64 or does not decrypt with valid padding.
    static CipherResult AESDecrypt(std::string_view cipherText, std::string_view Key, std::string_view IV);

    // Replaces every byte sequence that is not UTF-8 with U+FFFD, as a UTF-8 reader does.
    static std::string ValidUtf8(std::string_view bytes);

private:
    std::string key_;
    std::string iv_;
};

}  // namespace tp
