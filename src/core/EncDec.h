#pragma once

#include "core/PayloadCipher.h"
#include "platform/engine/Component.h"

#include <string>
#include <string_view>

namespace tp {

class AppConfig;

// The payload cipher of the server traffic as a companion of the session object, reached as
// GameManager.security. The key and IV are deployment settings; they are never built in and never logged.
class EncDec : public Component {
public:
    EncDec() = default;
    EncDec(std::string key, std::string iv) : cipher_(std::move(key), std::move(iv)) {}
    // The key and IV texts of the deployment settings.
    explicit EncDec(const AppConfig& config);

    std::string_view TypeName() const override { return "EncDec"; }

    void Configure(std::string key, std::string iv) { cipher_ = PayloadCipher(std::move(key), std::move(iv)); }
    bool IsConfigured() const { return cipher_.IsConfigured(); }
    const PayloadCipher& Cipher() const { return cipher_; }

    CipherResult Encrypt(std::string_view plainText) const { return cipher_.Encrypt(plainText); }
    CipherResult Decrypt(std::string_view cipherText) const { return cipher_.Decrypt(cipherText); }

    static CipherResult AESEncrypt(std::string_view plainText, std::string_view Key, std::string_view IV) {
        return PayloadCipher::AESEncrypt(plainText, Key, IV);
    }
    static CipherResult AESDecrypt(std::string_view cipherText, std::string_view Key, std::string_view IV) {
        return PayloadCipher::AESDecrypt(cipherText, Key, IV);
    }
    static std::string ValidUtf8(std::string_view bytes) { return PayloadCipher::ValidUtf8(bytes); }

private:
    PayloadCipher cipher_;
};

}  // namespace tp
