#include "core/PayloadCipher.h"

#include "platform/crypto/AesCbc.h"
#include "platform/crypto/Base64.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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

// Where the first byte that does not begin a valid UTF-8 sequence is, or the size. Plain ASCII, nearly all of a
// message, is passed over eight bytes at a time.
std::size_t FirstInvalid(std::string_view bytes, std::size_t from) {
    constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ull;
    std::size_t i = from;
    while (i < bytes.size()) {
        if (i + 8 <= bytes.size()) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes.data() + i, 8);
            if ((word & HIGH_BITS) == 0) {
                i += 8;
                continue;
            }
        }
        const std::size_t n = static_cast<unsigned char>(bytes[i]) < 0x80 ? 1 : SequenceLength(bytes, i);
        if (n == 0) return i;
        i += n;
    }
    return bytes.size();
}

// Replaces each invalid byte from `bad` on (the first invalid one) with U+FFFD.
std::string Repaired(std::string_view bytes, std::size_t bad) {
    std::string out;
    out.reserve(bytes.size() + 16);
    std::size_t runStart = 0;  // valid bytes are copied in runs
    while (bad < bytes.size()) {
        out.append(bytes.substr(runStart, bad - runStart));
        out.append(REPLACEMENT);
        runStart = bad + 1;
        bad = FirstInvalid(bytes, runStart);
    }
    out.append(bytes.substr(runStart));
    return out;
}

}  // namespace

std::string PayloadCipher::ValidUtf8(std::string_view bytes) {
    const std::size_t bad = FirstInvalid(bytes, 0);
    return bad == bytes.size() ? std::string(bytes) : Repaired(bytes, bad);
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
    auto bytes = Base64::Decode(cipherText);
    if (!bytes && std::any_of(cipherText.begin(), cipherText.end(), IsSpace)) {
        // White space is rare; only a text that does not decode as it is gets it taken out.
        std::string compact;
        compact.reserve(cipherText.size());
        std::copy_if(cipherText.begin(), cipherText.end(), std::back_inserter(compact),
                     [](char c) { return !IsSpace(c); });
        bytes = Base64::Decode(compact);
    }
    if (!bytes) {
        return CipherResult::Fail("cipherText is not valid Base64");
    }
    std::string& plain = *bytes;
    if (!AesCbc::DecryptInPlace(Key, IV, plain)) {
        return CipherResult::Fail("cipherText does not decrypt: bad length or padding");
    }
    const std::size_t start = std::string_view(plain).substr(0, BOM.size()) == BOM ? BOM.size() : 0;
    const std::size_t bad = FirstInvalid(plain, start);
    if (bad != plain.size()) {
        return CipherResult::Ok(Repaired(std::string_view(plain).substr(start), bad - start));
    }
    plain.erase(0, start);
    return CipherResult::Ok(std::move(plain));
}

}  // namespace tp
