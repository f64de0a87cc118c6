#pragma once

#include "core/CipherResult.h"
#include "platform/engine/Component.h"

#include <string>
#include <string_view>

namespace tp {

// The payload cipher of the server traffic: AES-256-CBC with PKCS#7 padding, carried as standard Base64. A
// companion of the session object, reached as GameManager.security. The key and IV are deployment settings (the
// ASCII bytes of a 32- and a 16-character text); they are never built in and never logged.
class EncDec : public Component {
public:
    EncDec() = default;
    EncDec(std::string key, std::string iv) : ENCKEY(std::move(key)), ENCIV(std::move(iv)) {}

    std::string_view TypeName() const override { return "EncDec"; }

    void Configure(std::string key, std::string iv) {
        ENCKEY = std::move(key);
        ENCIV = std::move(iv);
    }
    bool IsConfigured() const { return !ENCKEY.empty() && !ENCIV.empty(); }

    CipherResult Encrypt(std::string_view plainText) const { return AESEncrypt(plainText, ENCKEY, ENCIV); }
    CipherResult Decrypt(std::string_view cipherText) const { return AESDecrypt(cipherText, ENCKEY, ENCIV); }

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
    std::string ENCKEY;
    std::string ENCIV;
};

}  // namespace tp
