#include "server/api/ProxyHeader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tp::server {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A version 2 header: `command` 0 LOCAL / 1 PROXY, `family` 1 IPv4 / 2 IPv6, then the address block as given.
Bytes V2(std::uint8_t command, std::uint8_t family, const Bytes& block, std::uint8_t version = 2) {
    Bytes b = {0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x0D, 0x0A, 0x51, 0x55, 0x49, 0x54, 0x0A};
    b.push_back(static_cast<std::uint8_t>(version << 4 | command));
    b.push_back(static_cast<std::uint8_t>(family << 4 | 1));
    b.push_back(static_cast<std::uint8_t>(block.size() >> 8));
    b.push_back(static_cast<std::uint8_t>(block.size() & 0xFF));
    b.insert(b.end(), block.begin(), block.end());
    return b;
}

const Bytes IPV4_BLOCK = {203, 0, 113, 7, 192, 0, 2, 1, 0xC8, 0x22, 0x01, 0xBB};

Bytes Ipv6Block() {
    Bytes b(36, 0);
    b[0] = 0x20;
    b[1] = 0x01;
    b[2] = 0x0d;
    b[3] = 0xb8;
    b[15] = 0x05;
    return b;
}

Bytes WithTlvs(Bytes block) {
    block.insert(block.end(), {0x04, 0x00, 0x02, 'h', 'i'});  // a NOOP extension
    return block;
}

Bytes Prefix(Bytes b, std::size_t n) {
    b.resize(n);
    return b;
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Case {
    const char* name;
    Bytes bytes;
    ProxyHeader::State state;
    std::size_t length;  // Done: the header's length; NeedMore: the bytes needed
    std::optional<std::string> source;
};

class ProxyHeaderTest : public ::testing::TestWithParam<Case> {};

TEST_P(ProxyHeaderTest, ReadsTheHeader) {
    const Case& c = GetParam();
    auto result = ProxyHeader::Parse(c.bytes);
    EXPECT_EQ(result.state, c.state);
    if (c.state != ProxyHeader::State::Invalid) EXPECT_EQ(result.length, c.length);
    EXPECT_EQ(result.source, c.source);
}

const std::string V1_TCP4 = "PROXY TCP4 203.0.113.7 192.0.2.1 51234 443\r\n";
const std::string V1_TCP6 = "PROXY TCP6 2001:db8::5 2001:db8::1 51234 443\r\n";

INSTANTIATE_TEST_SUITE_P(
    Headers, ProxyHeaderTest,
    ::testing::Values(
        Case{"v2_ipv4", V2(1, 1, IPV4_BLOCK), ProxyHeader::State::Done, 28, "203.0.113.7"},
        // The client's TLS bytes that came along are not part of the header.
        Case{"v2_ipv4_then_client_bytes", Concat(V2(1, 1, IPV4_BLOCK), {0x16, 0x03, 0x01}), ProxyHeader::State::Done,
             28, "203.0.113.7"},
        Case{"v2_ipv6", V2(1, 2, Ipv6Block()), ProxyHeader::State::Done, 52, "2001:db8::5"},
        Case{"v2_extensions_skipped", V2(1, 1, WithTlvs(IPV4_BLOCK)), ProxyHeader::State::Done, 33, "203.0.113.7"},
        Case{"v2_local_health_check", V2(0, 0, {}), ProxyHeader::State::Done, 16, std::nullopt},
        Case{"v2_unix_family_names_nobody", V2(1, 3, Bytes(216, 0)), ProxyHeader::State::Done, 232, std::nullopt},
        Case{"v2_fixed_part_short", Prefix(V2(1, 1, IPV4_BLOCK), 9),
             ProxyHeader::State::NeedMore, 16, std::nullopt},
        Case{"v2_block_short", Prefix(V2(1, 1, IPV4_BLOCK), 20),
             ProxyHeader::State::NeedMore, 28, std::nullopt},
        Case{"v2_ipv4_block_too_small", V2(1, 1, Bytes(8, 1)), ProxyHeader::State::Invalid, 0, std::nullopt},
        Case{"v2_ipv6_block_too_small", V2(1, 2, Bytes(12, 1)), ProxyHeader::State::Invalid, 0, std::nullopt},
        Case{"v2_wrong_version", V2(1, 1, IPV4_BLOCK, 3), ProxyHeader::State::Invalid, 0, std::nullopt},
        Case{"v2_unknown_command", V2(5, 1, IPV4_BLOCK), ProxyHeader::State::Invalid, 0, std::nullopt},
        Case{"v1_tcp4", Of(V1_TCP4), ProxyHeader::State::Done, V1_TCP4.size(), "203.0.113.7"},
        Case{"v1_tcp6", Of(V1_TCP6), ProxyHeader::State::Done, V1_TCP6.size(), "2001:db8::5"},
        Case{"v1_unknown", Of("PROXY UNKNOWN\r\n"), ProxyHeader::State::Done, 15, std::nullopt},
        Case{"v1_partial", Of("PROXY TCP4 203.0"), ProxyHeader::State::NeedMore, 17, std::nullopt},
        Case{"v1_signature_partial", Of("PRO"), ProxyHeader::State::NeedMore, 4, std::nullopt},
        Case{"v1_family_and_address_disagree", Of("PROXY TCP4 2001:db8::5 2001:db8::1 1 2\r\n"),
             ProxyHeader::State::Invalid, 0, std::nullopt},
        Case{"v1_bad_address", Of("PROXY TCP4 203.0.113.999 192.0.2.1 1 2\r\n"), ProxyHeader::State::Invalid, 0,
             std::nullopt},
        Case{"v1_no_line_end_in_107_bytes", Of("PROXY TCP4 " + std::string(120, '1')), ProxyHeader::State::Invalid,
             0, std::nullopt},
        Case{"tls_client_hello", Bytes{0x16, 0x03, 0x01, 0x02, 0x00}, ProxyHeader::State::Invalid, 0, std::nullopt},
        Case{"http_request", Of("GET / HTTP/1.1\r\n"), ProxyHeader::State::Invalid, 0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tp::server
