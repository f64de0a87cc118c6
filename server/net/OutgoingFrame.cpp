/*
 * Lays a message out for the wire: the codec writes the header into a stack array, and header and
 * payload are then appended to a string reserved at their exact total.
 */
#include "server/net/OutgoingFrame.h"

#include "server/net/WebSocketCodec.h"

namespace tp::server {

std::shared_ptr<const OutgoingFrame> OutgoingFrame::Make(std::uint8_t opcode, std::string_view payload) {
    auto frame = std::make_shared<OutgoingFrame>();
    char header[WebSocketCodec::MAX_HEADER];
    const std::size_t size = WebSocketCodec::Header(opcode, payload.size(), header);
    frame->bytes_.reserve(size + payload.size());
    frame->bytes_.append(header, size);
    frame->bytes_.append(payload);
    // A 5-byte payload has a 2-byte header, so Payload() starts at 2.
    frame->payloadStart_ = size;
    frame->opcode_ = opcode;
    return frame;
}

std::shared_ptr<const OutgoingFrame> OutgoingFrame::Text(std::string_view payload) {
    return Make(WebSocketCodec::TEXT, payload);
}

}  // namespace tp::server
