/*
 * Puts an encrypted JSON body into the payload object's text, and decrypts a received value once
 * its outer quotes are off.
 */
#include "table/TableEnvelope.h"

#include "core/PayloadCipher.h"

namespace tp {

std::optional<std::string> TableEnvelope::Wrap(const PayloadCipher& cipher, std::string_view plainJson) {
    auto sealed = cipher.Encrypt(plainJson);
    if (!sealed) return std::nullopt;
    // Base64 needs no escaping inside a JSON string.
    std::string out;
    // The 11 is the fixed text: nine characters before the Base64 and two after it.
    out.reserve(sealed->size() + 11);
    out.append("{\"data\":\"").append(*sealed).append("\"}");
    return out;
}

CipherResult TableEnvelope::Unwrap(const PayloadCipher& cipher, std::string_view data) {
    return cipher.Decrypt(StripQuotes(data));
}

// The result points into the caller's characters, so it is valid only while they are.
std::string_view TableEnvelope::StripQuotes(std::string_view data) {
    while (!data.empty() && data.front() == '"')
        data.remove_prefix(1);
    while (!data.empty() && data.back() == '"')
        data.remove_suffix(1);
    return data;
}

}  // namespace tp
