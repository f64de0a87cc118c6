#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tp::server {

// A message as it goes on the wire: its WebSocket header and payload in one immutable buffer. It is built once
// and shared by every connection it is sent to, which writes it as it is, with no per-receiver header or copy.
class OutgoingFrame {
public:
    // A final, unmasked frame of the given opcode (a server's frames are never masked).
    static std::shared_ptr<const OutgoingFrame> Make(std::uint8_t opcode, std::string_view payload);
    // A text frame, such as a Socket.IO packet.
    static std::shared_ptr<const OutgoingFrame> Text(std::string_view payload);

    std::string_view Wire() const { return bytes_; }
    std::string_view Payload() const { return std::string_view(bytes_).substr(payloadStart_); }
    std::uint8_t Opcode() const { return opcode_; }

private:
    std::string bytes_;  // the header, then the payload
    std::size_t payloadStart_ = 0;
    std::uint8_t opcode_ = 0;
};

}  // namespace tp::server
