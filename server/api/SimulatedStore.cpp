#include "server/api/SimulatedStore.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <nlohmann/json.hpp>

namespace tp::server {
namespace {

constexpr std::string_view PREFIX = "SIM.";
constexpr std::size_t MAX_NONCE = 64;

bool IsNonceChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

std::string SimulatedStore::Signature(const std::string& nonce, const std::string& productId) const {
    std::string message = nonce + ":" + productId;
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &length))
        return {};
    static constexpr char HEX[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += HEX[mac[i] >> 4];
        hex += HEX[mac[i] & 15];
    }
    return hex;
}

std::string SimulatedStore::MakeOrderId(const std::string& nonce, const std::string& productId) const {
    return std::string(PREFIX) + nonce + "." + Signature(nonce, productId);
}

std::optional<std::string> SimulatedStore::Verify(const std::string& orderId, const std::string& productId) const {
    if (!orderId.empty() && orderId.front() == '{') {
        // A receipt record: the provider's order id with the signed receipt it came with.
        auto record = nlohmann::json::parse(orderId, nullptr, false);
        if (!record.is_object()) return std::nullopt;
        auto text = [&](const char* key) {
            auto it = record.find(key);
            return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        auto canonical = VerifySigned(text("Payload"), productId);
        if (!canonical || text("TransactionID") != *canonical) return std::nullopt;
        return canonical;
    }
    return VerifySigned(orderId, productId);
}

std::optional<std::string> SimulatedStore::VerifySigned(const std::string& orderId, const std::string& productId) const {
    if (key_.empty() || orderId.rfind(PREFIX, 0) != 0) return std::nullopt;
    auto dot = orderId.find('.', PREFIX.size());
    if (dot == std::string::npos) return std::nullopt;
    std::string nonce = orderId.substr(PREFIX.size(), dot - PREFIX.size());
    if (nonce.empty() || nonce.size() > MAX_NONCE) return std::nullopt;
    for (char c : nonce)
        if (!IsNonceChar(c)) return std::nullopt;
    std::string given = orderId.substr(dot + 1);
    std::string expected = Signature(nonce, productId);
    if (expected.empty() || given.size() != expected.size() ||
        CRYPTO_memcmp(given.data(), expected.data(), expected.size()) != 0)
        return std::nullopt;
    // The nonce names the order; the signature adds nothing to its identity.
    return std::string(PREFIX) + nonce;
}

}  // namespace tp::server
