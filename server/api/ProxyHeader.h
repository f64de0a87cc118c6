#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tp::server {

// The PROXY protocol header (versions 1 and 2) that a TCP load balancer such as HAProxy sends before the client's
// own bytes, naming the client's address. Only a connection from a trusted balancer may carry one: anyone else could
// name any address.
class ProxyHeader {
public:
    enum class State {
        NeedMore,  // not enough bytes yet; `Needed` says how many in all
        Done,      // a whole header of `length` bytes
        Invalid,   // not a PROXY header, or a malformed one
    };
    struct Result {
        State state = State::NeedMore;
        std::size_t length = 0;  // Done: bytes of the header; NeedMore: bytes needed in all (at least)
        // Done: the client's address; nullopt for a balancer's own connection (a health check) or an unknown
        // family, where the balancer's address stands.
        std::optional<std::string> source;
    };

    // Version 1 is at most 107 bytes; version 2 is 16 bytes and its address block.
    static constexpr std::size_t V1_MAX = 107;
    static constexpr std::size_t V2_FIXED = 16;

    // Reads the start of a connection's bytes.
    static Result Parse(std::span<const std::uint8_t> bytes);

private:
    static Result ParseV1(std::span<const std::uint8_t> bytes);
    static Result ParseV2(std::span<const std::uint8_t> bytes);
};

}  // namespace tp::server
