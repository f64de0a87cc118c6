#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tp::server {

// The frames of a WebSocket after the upgrade, as a server sees them (RFC 6455, no extensions): the bytes a client
// sends are cut into whole messages and control frames, many per read, so a burst of small events costs one
// read rather than one per frame. Outgoing frames are unmasked, so only their header needs building.
class WebSocketCodec {
public:
    enum class Kind { NeedMore, Text, Binary, Ping, Pong, Close, Error };

    struct Frame {
        Kind kind = Kind::NeedMore;
        // The message or control payload, unmasked; valid until the next call to Next or Prepare.
        std::string_view data;
        // Close: the peer's code (1005 when it sent none). Error: the code to close with (1002 or 1009).
        std::uint16_t code = 0;
    };

    static constexpr std::uint8_t TEXT = 0x1;
    static constexpr std::uint8_t CLOSE = 0x8;
    static constexpr std::uint8_t PONG = 0xA;
    static constexpr std::size_t MAX_HEADER = 10;

    // maxMessage bounds a whole message, however many frames it comes in.
    explicit WebSocketCodec(std::size_t maxMessage) : maxMessage_(maxMessage) {}

    // Free space for the next read, at least minimum bytes.
    std::span<char> Prepare(std::size_t minimum);
    void Commit(std::size_t bytes);

    // The next complete message or control frame of what was committed, or NeedMore. After an Error the stream is
    // beyond repair and Next keeps answering Error.
    Frame Next();

    // Writes the header of one final, unmasked frame of the given opcode and payload size; returns its length.
    static std::size_t Header(std::uint8_t opcode, std::size_t size, char* out);

private:
    Frame Fail(std::uint16_t code);

    static constexpr std::size_t SHRINK_FACTOR = 4;

    std::size_t maxMessage_;
    std::string buffer_;
    std::size_t begin_ = 0;  // first byte not yet taken by Next
    std::size_t end_ = 0;    // end of the committed bytes
    std::string message_;    // the frames so far of a fragmented message
    bool inMessage_ = false;
    bool messageText_ = false;
    bool messageDone_ = false;  // message_ was handed out and is cleared on the next call
    bool failed_ = false;
    std::uint16_t failCode_ = 0;
};

}  // namespace tp::server
