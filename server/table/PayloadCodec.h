#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

namespace tp::server {

// The {"data": cipher text} wrapping of event bodies, with the cipher handed in by the transport adapter.
class PayloadCodec {
public:
    using Cipher = std::function<std::optional<std::string>(const std::string&)>;

    static nlohmann::json Wrap(const nlohmann::json& message, const Cipher& encrypt);
    // The plain JSON text inside an incoming payload; the "data" string may carry surrounding quotes.
    // Empty when the payload is not an object with a string "data" or does not decrypt.
    static std::optional<std::string> Unwrap(const nlohmann::json& payload, const Cipher& decrypt);
};

}  // namespace tp::server
