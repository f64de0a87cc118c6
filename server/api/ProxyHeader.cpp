/*
 * Works out from a connection's first bytes whether a balancer's header is there, how long it is
 * and which client it names. Parse chooses the version by signature and keeps nothing between
 * calls: on NeedMore the caller gathers more bytes and passes all of them again from the start. On
 * Done, `length` tells how many bytes to drop before the client's own data begins.
 */
#include "server/api/ProxyHeader.h"

#include <boost/asio/ip/address.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace tp::server {
namespace {

constexpr std::array<std::uint8_t, 12> V2_SIGNATURE = {0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x0D,
                                                       0x0A, 0x51, 0x55, 0x49, 0x54, 0x0A};
constexpr std::string_view V1_SIGNATURE = "PROXY ";

// Whether `bytes` could still be the start of `signature` (or holds it whole).
template <class Signature>
bool Begins(std::span<const std::uint8_t> bytes, const Signature& signature) {
    // Only the bytes at hand are compared, so "PRO" passes as a possible start and so does an
    // empty input.
    const std::size_t n = std::min(bytes.size(), signature.size());
    for (std::size_t i = 0; i < n; ++i)
        if (bytes[i] != static_cast<std::uint8_t>(signature[i])) return false;
    return true;
}

ProxyHeader::Result Invalid() { return {ProxyHeader::State::Invalid, 0, std::nullopt}; }

}  // namespace

ProxyHeader::Result ProxyHeader::Parse(std::span<const std::uint8_t> bytes) {
    // The signatures differ in their first byte, so one byte settles the version. With no bytes at
    // all this branch asks for 16.
    if (Begins(bytes, V2_SIGNATURE)) return ParseV2(bytes);
    if (Begins(bytes, V1_SIGNATURE)) return ParseV1(bytes);
    return Invalid();
}

// "PROXY TCP4 203.0.113.7 192.0.2.1 51234 443\r\n", or "PROXY UNKNOWN ...\r\n".
ProxyHeader::Result ProxyHeader::ParseV1(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), std::min(bytes.size(), V1_MAX));
    const auto end = text.find("\r\n");
    // The length is unknown until the line ends, so one more byte is asked for each time; 107
    // bytes without a line end are refused.
    if (end == std::string_view::npos)
        return text.size() >= V1_MAX ? Invalid() : Result{State::NeedMore, text.size() + 1, std::nullopt};
    // The signature holds no line end, so `end` is at least 6 here and the subtraction cannot
    // wrap.
    std::string_view line = text.substr(V1_SIGNATURE.size(), end - V1_SIGNATURE.size());
    // Takes the next word off the line. Past the last one it yields an empty text, which
    // make_address then refuses.
    auto word = [&line]() {
        const auto space = line.find(' ');
        std::string_view w = line.substr(0, space);
        line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        return w;
    };
    const std::string_view family = word();
    const std::size_t length = end + 2;
    if (family == "UNKNOWN") return {State::Done, length, std::nullopt};
    if (family != "TCP4" && family != "TCP6") return Invalid();
    boost::system::error_code ec;
    const auto source = boost::asio::ip::make_address(std::string(word()), ec);
    // The family must fit the address, so TCP4 with an IPv6 address is refused. The destination
    // and ports after it are not read.
    if (ec || source.is_v4() != (family == "TCP4")) return Invalid();
    return {State::Done, length, source.to_string()};
}

ProxyHeader::Result ProxyHeader::ParseV2(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < V2_FIXED) return {State::NeedMore, V2_FIXED, std::nullopt};
    // One byte holds both: 0x21 is version 2, command 1.
    const std::uint8_t version = bytes[12] >> 4, command = bytes[12] & 0x0F;
    const std::uint8_t family = bytes[13] >> 4;
    // The high byte comes first: 0x00 0x0C is a block of 12 bytes, 28 with the fixed part.
    const std::size_t block = (static_cast<std::size_t>(bytes[14]) << 8) | bytes[15];
    if (version != 2 || command > 1) return Invalid();
    const std::size_t length = V2_FIXED + block;
    if (bytes.size() < length) return {State::NeedMore, length, std::nullopt};
    // LOCAL: the balancer speaking for itself (its health checks); its address is the one to use.
    if (command == 0) return {State::Done, length, std::nullopt};
    const auto address = bytes.subspan(V2_FIXED);
    if (family == 1) {  // IPv4: source, destination, then the ports
        // Two addresses of 4 bytes and two ports of 2 make 12. A longer block is accepted, as
        // further fields may follow the ports.
        if (block < 12) return Invalid();
        boost::asio::ip::address_v4::bytes_type raw;
        std::memcpy(raw.data(), address.data(), raw.size());
        return {State::Done, length, boost::asio::ip::address_v4(raw).to_string()};
    }
    if (family == 2) {  // IPv6
        // Two addresses of 16 bytes and two ports of 2 make 36.
        if (block < 36) return Invalid();
        boost::asio::ip::address_v6::bytes_type raw;
        std::memcpy(raw.data(), address.data(), raw.size());
        return {State::Done, length, boost::asio::ip::address_v6(raw).to_string()};
    }
    // Unspecified or Unix sockets: no client address to take.
    return {State::Done, length, std::nullopt};
}

}  // namespace tp::server
