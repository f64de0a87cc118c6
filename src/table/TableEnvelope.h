#pragma once

#include "core/CipherResult.h"

#include <optional>
#include <string>
#include <string_view>

namespace tp {

class PayloadCipher;

// The table payload in both directions: {"data": Base64(AES-256-CBC(JSON))} with the session's cipher.
class TableEnvelope {
public:
    // The payload object's JSON text for a plain JSON body; nullopt when the body does not encrypt.
    static std::optional<std::string> Wrap(const PayloadCipher& cipher, std::string_view plainJson);
    // The plain JSON text of a received "data" value; surrounding double quotes are removed first, so a quoted
    // and an unquoted value read alike.
    static CipherResult Unwrap(const PayloadCipher& cipher, std::string_view data);
    static std::string_view StripQuotes(std::string_view data);
};

}  // namespace tp
