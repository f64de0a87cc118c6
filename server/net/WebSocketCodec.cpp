/*
 * Cuts a client's byte stream into unmasked messages and control frames, and builds the headers of
 * outgoing frames. The caller takes space from Prepare, reads into it, reports the count through
 * Commit, then calls Next until it answers NeedMore. The unread bytes lie between begin_ and end_
 * in buffer_, while message_ and its flags carry a fragmented message across frames and reads.
 */
#include "server/net/WebSocketCodec.h"

#include <cstring>

namespace tp::server {

namespace {

constexpr std::uint16_t PROTOCOL_ERROR = 1002;
constexpr std::uint16_t TOO_BIG = 1009;
constexpr std::uint16_t NO_STATUS = 1005;

// The codes a peer may put in a close frame; the rest are reserved or meant only for local use.
bool IsValidCloseCode(std::uint16_t code) {
    if (code >= 1000 && code <= 1003) return true;
    if (code >= 1007 && code <= 1011) return true;
    return code >= 3000 && code <= 4999;
}

}  // namespace

std::span<char> WebSocketCodec::Prepare(std::size_t minimum) {
    if (begin_ == end_) {
        begin_ = end_ = 0;
        // A buffer grown for one large message goes back once it is read, so idle connections stay small.
        if (buffer_.size() > SHRINK_FACTOR * minimum) std::string(minimum, '\0').swap(buffer_);
    } else if (begin_ > 0 && buffer_.size() - end_ < minimum) {
        // Moving the unread bytes to the front may free enough room without growing: with 100
        // bytes left at offset 3900 of 4096 and a minimum of 1024, the free tail goes from 96 to
        // 3996. The two ranges can overlap, hence memmove.
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (buffer_.size() - end_ < minimum) buffer_.resize(end_ + minimum);
    return {buffer_.data() + end_, buffer_.size() - end_};
}

void WebSocketCodec::Commit(std::size_t bytes) { end_ += bytes; }

WebSocketCodec::Frame WebSocketCodec::Fail(std::uint16_t code) {
    failed_ = true;
    failCode_ = code;
    return {Kind::Error, {}, code};
}

WebSocketCodec::Frame WebSocketCodec::Next() {
    if (failed_) return {Kind::Error, {}, failCode_};
    if (messageDone_) {
        // Cleared only now because the view returned by the previous call pointed into message_.
        message_.clear();
        messageDone_ = false;
    }
    for (;;) {
        std::size_t available = end_ - begin_;
        // An early return here or below leaves begin_ alone, so the next call parses the same
        // header again with more bytes behind it.
        if (available < 2) return {};
        auto* p = reinterpret_cast<unsigned char*>(buffer_.data() + begin_);
        bool fin = (p[0] & 0x80) != 0;
        std::uint8_t opcode = p[0] & 0x0F;
        if ((p[0] & 0x70) != 0) return Fail(PROTOCOL_ERROR);  // no extension was agreed
        if ((p[1] & 0x80) == 0) return Fail(PROTOCOL_ERROR);  // a client must mask
        std::uint64_t size = p[1] & 0x7F;
        std::size_t header = 2;
        if (size == 126) {
            if (available < 4) return {};
            size = (std::uint64_t{p[2]} << 8) | p[3];
            header = 4;
        } else if (size == 127) {
            if (available < 10) return {};
            size = 0;
            for (int i = 2; i < 10; ++i) size = (size << 8) | p[i];
            if (size >> 63) return Fail(PROTOCOL_ERROR);
            header = 10;
        }
        header += 4;
        bool control = (opcode & 0x8) != 0;
        if (control) {
            if (opcode > PONG || !fin || size > 125) return Fail(PROTOCOL_ERROR);
        } else {
            // Opcode 0 continues a message and needs one open; 1 and 2 start a message and need
            // none open.
            if (opcode > 0x2 || (opcode == 0) != inMessage_) return Fail(PROTOCOL_ERROR);
            std::size_t sofar = inMessage_ ? message_.size() : 0;
            // Subtracting avoids the overflow that adding a huge size could cause, and sofar
            // cannot exceed maxMessage_ because each earlier fragment passed this test. It runs
            // before the wait for the payload, so an oversized frame is refused on its header
            // alone.
            if (size > maxMessage_ - sofar) return Fail(TOO_BIG);
        }
        // The whole frame must be present before unmasking, which works in place: a second XOR
        // over the same bytes would mask them again.
        if (available < header || available - header < size) return {};

        char* payload = buffer_.data() + begin_ + header;
        const auto* key = p + header - 4;
        for (std::size_t i = 0; i < size; ++i) payload[i] = static_cast<char>(payload[i] ^ key[i & 3]);
        begin_ += header + size;
        std::string_view data(payload, size);

        if (control) {
            if (opcode == PONG) return {Kind::Pong, data};
            if (opcode != CLOSE) return {Kind::Ping, data};
            if (size == 1) return Fail(PROTOCOL_ERROR);
            if (size == 0) return {Kind::Close, {}, NO_STATUS};
            // p still points at the frame's start and the payload was unmasked in place, so bytes
            // 0x03 0xE8 read here as 1000.
            auto code = static_cast<std::uint16_t>((p[header] << 8) | p[header + 1]);
            if (!IsValidCloseCode(code)) return Fail(PROTOCOL_ERROR);
            return {Kind::Close, data.substr(2), code};
        }
        // A continuation frame keeps the type set by the first frame of its message.
        if (opcode != 0) messageText_ = opcode == TEXT;
        Kind kind = messageText_ ? Kind::Text : Kind::Binary;
        // A message in one frame is returned as a view into buffer_, without a copy through
        // message_.
        if (fin && !inMessage_) return {kind, data};
        message_.append(data);
        inMessage_ = !fin;
        if (fin) {
            messageDone_ = true;
            return {kind, message_};
        }
    }
}

std::size_t WebSocketCodec::Header(std::uint8_t opcode, std::size_t size, char* out) {
    out[0] = static_cast<char>(0x80 | opcode);
    if (size < 126) {
        out[1] = static_cast<char>(size);
        return 2;
    }
    // Lengths go out high byte first: 300 becomes 126, 1, 44.
    if (size <= 0xFFFF) {
        out[1] = 126;
        out[2] = static_cast<char>(size >> 8);
        out[3] = static_cast<char>(size);
        return 4;
    }
    out[1] = 127;
    for (int i = 0; i < 8; ++i) out[2 + i] = static_cast<char>(static_cast<std::uint64_t>(size) >> (56 - 8 * i));
    return 10;
}

}  // namespace tp::server
