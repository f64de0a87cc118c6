#include "core/PayloadCipher.h"

#include "platform/crypto/AesCbc.h"
#include "platform/crypto/Base64.h"

#include <algorithm>
#include <iterator>

namespace tp {

namespace {

constexpr std::string_view BOM = "\xEF\xBB\xBF";
constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

CipherResult MissingArgument(const char* name) {
    return CipherResult::Fail(std::string("Value cannot be null or empty. Parameter name: ") + name);
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Length of the UTF-8 sequence starting at `i`, or 0 when it is not a valid one (overlong forms, surrogates and
// values above U+10FFFF included).
std::size_t SequenceLength(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    if (b < 0x80) {
        return 1;
    }
    std::size_t n = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + n > s.size()) {
        return 0;
    }
    if (byte(i + 1) < lo || byte(i + 1) > hi) {
        return 0;
    }
    for (std::size_t k = 2; k < n; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) {
            return 0;
        }
    }
    return n;
}

}  // namespace

std::string PayloadCipher::ValidUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t runStart = 0;  // valid bytes are copied in runs
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t n = static_cast<unsigned char>(bytes[i]) < 0x80 ? 1 : SequenceLength(bytes, i);
        if (n == 0) {
            out.append(bytes.substr(runStart, i - runStart));
            out.append(REPLACEMENT);
            runStart = ++i;
        } else {
            i += n;
        }
    }
    out.append(bytes.substr(runStart));
    return out;
}

CipherResult PayloadCipher::AESEncrypt(std::string_view plainText, std::string_view Key, std::string_view IV) {
    if (plainText.empty()) {
        return MissingArgument("plainText");
    }
    if (Key.empty() || IV.empty()) {
        return MissingArgument("Key");
    }
    auto cipher = AesCbc::Encrypt(Key, IV, plainText);
    if (!cipher) {
        return CipherResult::Fail("Key: the key must be 32 bytes and the IV 16 bytes");
    }
    return CipherResult::Ok(Base64::Encode(*cipher));
}

CipherResult PayloadCipher::AESDecrypt(std::string_view cipherText, std::string_view Key, std::string_view IV) {
    if (cipherText.empty()) {
        return MissingArgument("cipherText");
    }
    if (Key.empty() || IV.empty()) {
        return MissingArgument("Key");
    }
    if (Key.size() != AesCbc::KEY_SIZE || IV.size() != AesCbc::IV_SIZE) {
        return CipherResult::Fail("Key: the key must be 32 bytes and the IV 16 bytes");
    }
    std::string compact;
    if (std::any_of(cipherText.begin(), cipherText.end(), IsSpace)) {
        compact.reserve(cipherText.size());
        std::copy_if(cipherText.begin(), cipherText.end(), std::back_inserter(compact),
                     [](char c) { return !IsSpace(c); });
        cipherText = compact;
    }
    auto bytes = Base64::Decode(cipherText);
    if (!bytes) {
        return CipherResult::Fail("cipherText is not valid Base64");
    }
    auto plain = AesCbc::Decrypt(Key, IV, *bytes);
    if (!plain) {
        return CipherResult::Fail("cipherText does not decrypt: bad length or padding");
    }
    std::string_view text = *plain;
    if (text.substr(0, BOM.size()) == BOM) {
        text.remove_prefix(BOM.size());
    }
    return CipherResult::Ok(ValidUtf8(text));
}

}  // namespace tp
