#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tp::server {

// Unguessable ids and nonces from OpenSSL's generator.
class SecureRandom {
public:
    // `bytes` random bytes as lower-case hex; nullopt when the generator has nothing to give.
    static std::optional<std::string> Hex(std::size_t bytes);
};

}  // namespace tp::server
