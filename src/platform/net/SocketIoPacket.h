#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tp {

// The text frames of Engine.IO 4 / Socket.IO 5 over the websocket transport, shared by our client and server:
// one frame carries one packet, a type digit then its data; an event is 42["name"] or 42["name",payload].
class SocketIoPacket {
public:
    struct Event {
        std::string name;
        nlohmann::json payload;  // null for an event without payload
    };

    static std::string EncodeEvent(std::string_view name);
    static std::string EncodeEvent(std::string_view name, const nlohmann::json& payload);

    // The event of a "42..." frame, or nothing when the frame is not a valid event: its data is not a non-empty
    // JSON array whose first element is a string, or the name is reserved.
    static std::optional<Event> DecodeEvent(std::string_view frame);

    // The same check as DecodeEvent, without building the payload: the event's name, or nothing. A receiver that
    // hands the frame to another thread checks it here and leaves the parse to the other thread. When given,
    // payloadText receives the payload's JSON text within frame (empty for an event without payload).
    static std::optional<std::string> DecodeEventName(std::string_view frame, std::string_view* payloadText = nullptr);

    // The payload text DecodeEventName gave, as JSON: the same result as a full parse, built in one quicker pass.
    // Text that is not one JSON value gives a discarded value.
    static nlohmann::json ParseCheckedPayload(std::string_view payloadText);

    // Names the Socket.IO peers use for themselves; a peer may not send them as events.
    static bool IsReservedEventName(std::string_view name);

    // Serialises without throwing: invalid UTF-8 in a string is replaced rather than failing the send.
    static std::string Dump(const nlohmann::json& value);
};

}  // namespace tp
