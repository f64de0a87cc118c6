#include "platform/crypto/AesCbc.h"

#include <openssl/evp.h>

#include <array>
#include <cstring>
#include <limits>
#include <memory>

namespace tp {

namespace {

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// A cipher context that keeps its key schedule between messages: setting up the cipher and the key cost more
// than a message's own blocks, and every message uses the same key. One per thread and direction, so callers on
// several threads (the server) share nothing.
class KeyedContext {
public:
    // The context ready for a new message with this key and IV, or null.
    EVP_CIPHER_CTX* Start(bool encrypt, std::string_view key, std::string_view iv) {
        if (!context_) {
            context_.reset(EVP_CIPHER_CTX_new());
            if (!context_) return nullptr;
        }
        const bool sameKey = keyed_ && std::memcmp(key_.data(), key.data(), AesCbc::KEY_SIZE) == 0;
        // Without a cipher and key, the init only sets the IV and clears what the last message left.
        const int ok = sameKey ? EVP_CipherInit_ex(context_.get(), nullptr, nullptr, nullptr, Bytes(iv), encrypt)
                               : EVP_CipherInit_ex(context_.get(), EVP_aes_256_cbc(), nullptr, Bytes(key), Bytes(iv),
                                                   encrypt);
        if (ok != 1) {
            keyed_ = false;
            return nullptr;
        }
        if (!sameKey) {
            std::memcpy(key_.data(), key.data(), AesCbc::KEY_SIZE);
            keyed_ = true;
        }
        return context_.get();
    }

private:
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context_;
    std::array<char, AesCbc::KEY_SIZE> key_{};
    bool keyed_ = false;
};

EVP_CIPHER_CTX* Context(bool encrypt, std::string_view key, std::string_view iv) {
    thread_local KeyedContext encryptor;
    thread_local KeyedContext decryptor;
    return (encrypt ? encryptor : decryptor).Start(encrypt, key, iv);
}

// Runs the cipher over input into out (which may be input itself); the length written, or -1.
long long Run(bool encrypt, std::string_view key, std::string_view iv, const unsigned char* input, std::size_t size,
              unsigned char* out) {
    if (key.size() != AesCbc::KEY_SIZE || iv.size() != AesCbc::IV_SIZE) return -1;
    if (!encrypt && (size == 0 || size % AesCbc::BLOCK_SIZE != 0)) return -1;
    // EVP takes int lengths.
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()) - AesCbc::BLOCK_SIZE) return -1;
    EVP_CIPHER_CTX* context = Context(encrypt, key, iv);
    if (context == nullptr) return -1;
    int written = 0;
    if (EVP_CipherUpdate(context, out, &written, input, static_cast<int>(size)) != 1) return -1;
    int finalWritten = 0;
    if (EVP_CipherFinal_ex(context, out + written, &finalWritten) != 1) return -1;
    return written + finalWritten;
}

// The result in a buffer of its own.
std::optional<std::string> RunInto(bool encrypt, std::string_view key, std::string_view iv, std::string_view input) {
    std::string out(input.size() + AesCbc::BLOCK_SIZE, '\0');
    const long long written =
        Run(encrypt, key, iv, Bytes(input), input.size(), reinterpret_cast<unsigned char*>(out.data()));
    if (written < 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(written));
    return out;
}

}  // namespace

std::optional<std::string> AesCbc::Encrypt(std::string_view key, std::string_view iv, std::string_view plain) {
    return RunInto(true, key, iv, plain);
}

std::optional<std::string> AesCbc::Decrypt(std::string_view key, std::string_view iv, std::string_view cipher) {
    return RunInto(false, key, iv, cipher);
}

bool AesCbc::DecryptInPlace(std::string_view key, std::string_view iv, std::string& bytes) {
    // Whole blocks in one call may be deciphered over themselves.
    auto* data = reinterpret_cast<unsigned char*>(bytes.data());
    const long long written = Run(false, key, iv, data, bytes.size(), data);
    if (written < 0) return false;
    bytes.resize(static_cast<std::size_t>(written));
    return true;
}

}  // namespace tp
