#pragma once

#include <optional>
#include <string>

namespace tp {

// The outcome of an encryption or decryption: the text, or why there is none.
struct CipherResult {
    std::optional<std::string> text;
    std::string error;  // empty on success

    explicit operator bool() const { return text.has_value(); }
    const std::string& operator*() const { return *text; }
    const std::string* operator->() const { return &*text; }

    static CipherResult Ok(std::string text) { return {std::move(text), {}}; }
    static CipherResult Fail(std::string error) { return {std::nullopt, std::move(error)}; }
};

}  // namespace tp
