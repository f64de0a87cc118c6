#include "platform/crypto/AesCbc.h"

#include <openssl/evp.h>

#include <limits>
#include <memory>

namespace tp {

namespace {

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

std::optional<std::string> Run(bool encrypt, std::string_view key, std::string_view iv, std::string_view input) {
    if (key.size() != AesCbc::KEY_SIZE || iv.size() != AesCbc::IV_SIZE) return std::nullopt;
    if (!encrypt && (input.empty() || input.size() % AesCbc::BLOCK_SIZE != 0)) return std::nullopt;
    // EVP takes int lengths.
    if (input.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) - AesCbc::BLOCK_SIZE) return std::nullopt;

    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(EVP_CIPHER_CTX_new());
    if (!context) return std::nullopt;
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, Bytes(key), Bytes(iv), encrypt ? 1 : 0) != 1) {
        return std::nullopt;
    }
    std::string out(input.size() + AesCbc::BLOCK_SIZE, '\0');
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    if (EVP_CipherUpdate(context.get(), outBytes, &written, Bytes(input), static_cast<int>(input.size())) != 1) {
        return std::nullopt;
    }
    int finalWritten = 0;
    if (EVP_CipherFinal_ex(context.get(), outBytes + written, &finalWritten) != 1) return std::nullopt;
    out.resize(static_cast<std::size_t>(written + finalWritten));
    return out;
}

}  // namespace

std::optional<std::string> AesCbc::Encrypt(std::string_view key, std::string_view iv, std::string_view plain) {
    return Run(true, key, iv, plain);
}

std::optional<std::string> AesCbc::Decrypt(std::string_view key, std::string_view iv, std::string_view cipher) {
    return Run(false, key, iv, cipher);
}

}  // namespace tp
