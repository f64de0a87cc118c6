#include "platform/crypto/Base64.h"

#include <array>
#include <cstdint>

namespace tp {

namespace {

constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int8_t INVALID = -1;

constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    for (auto& entry : table) entry = INVALID;
    for (std::size_t i = 0; i < ALPHABET.size(); ++i) table[static_cast<unsigned char>(ALPHABET[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr auto DECODE_TABLE = MakeDecodeTable();

// Each character's six bits already in their place of the 24-bit group, and a flag bit above them for a
// character outside the alphabet: a group is four lookups and an or.
constexpr std::uint32_t BAD = 1u << 24;
constexpr std::array<std::uint32_t, 256> MakePlacedTable(int shift) {
    std::array<std::uint32_t, 256> table{};
    for (std::size_t c = 0; c < table.size(); ++c)
        table[c] = DECODE_TABLE[c] < 0 ? BAD : static_cast<std::uint32_t>(DECODE_TABLE[c]) << shift;
    return table;
}
constexpr auto PLACED_0 = MakePlacedTable(18);
constexpr auto PLACED_1 = MakePlacedTable(12);
constexpr auto PLACED_2 = MakePlacedTable(6);
constexpr auto PLACED_3 = MakePlacedTable(0);

}  // namespace

std::string Base64::Encode(std::string_view bytes) {
    std::string out((bytes.size() + 2) / 3 * 4, '=');
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    char* write = out.data();
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t n = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
        *write++ = ALPHABET[(n >> 18) & 63];
        *write++ = ALPHABET[(n >> 12) & 63];
        *write++ = ALPHABET[(n >> 6) & 63];
        *write++ = ALPHABET[n & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        const std::uint32_t n = (std::uint32_t{in[i]} << 16) | (rest == 2 ? std::uint32_t{in[i + 1]} << 8 : 0);
        *write++ = ALPHABET[(n >> 18) & 63];
        *write++ = ALPHABET[(n >> 12) & 63];
        if (rest == 2) *write = ALPHABET[(n >> 6) & 63];  // the rest stays "="
    }
    return out;
}

std::optional<std::string> Base64::Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    if (text.empty()) return std::string();
    const std::size_t padding = text.back() != '=' ? 0 : (text[text.size() - 2] == '=' ? 2 : 1);
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    std::string out(text.size() / 4 * 3 - padding, '\0');
    char* write = out.data();
    const std::size_t fullGroups = text.size() / 4 - (padding ? 1 : 0);
    std::uint32_t bad = 0;  // checked once after the loop: a bad text gives nothing either way
    for (std::size_t group = 0; group < fullGroups; ++group, in += 4) {
        const std::uint32_t n = PLACED_0[in[0]] | PLACED_1[in[1]] | PLACED_2[in[2]] | PLACED_3[in[3]];
        bad |= n;  // also catches "=" before the end
        *write++ = static_cast<char>(n >> 16);
        *write++ = static_cast<char>(n >> 8);
        *write++ = static_cast<char>(n);
    }
    if ((bad & BAD) != 0) return std::nullopt;
    if (padding) {
        const int a = DECODE_TABLE[in[0]], b = DECODE_TABLE[in[1]];
        const int c = padding == 1 ? DECODE_TABLE[in[2]] : 0;
        if ((a | b | c) < 0) return std::nullopt;
        const std::uint32_t n = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6);
        // Canonical form only: the bits that do not make up a whole byte must be zero.
        if (padding == 2 ? (n & 0xFFFF) != 0 : (n & 0xFF) != 0) return std::nullopt;
        *write++ = static_cast<char>(n >> 16);
        if (padding == 1) *write = static_cast<char>(n >> 8);
    }
    return out;
}

}  // namespace tp
