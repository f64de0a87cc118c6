#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tp {

// Standard Base64 (RFC 4648 alphabet with "+" and "/", "=" padding, no line breaks).
class Base64 {
public:
    static std::string Encode(std::string_view bytes);
    // Strict: nullopt for any character outside the alphabet (white space included), a length that is not a
    // multiple of four, misplaced padding or non-zero bits left over in the last character.
    static std::optional<std::string> Decode(std::string_view text);
};

}  // namespace tp
