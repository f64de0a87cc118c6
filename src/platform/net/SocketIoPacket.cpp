#include "platform/net/SocketIoPacket.h"

#include <array>

namespace tp {

namespace {

constexpr std::string_view EVENT_PREFIX = "42";

std::string EncodeArray(const nlohmann::json& array) {
    std::string frame(EVENT_PREFIX);
    frame += SocketIoPacket::Dump(array);
    return frame;
}

}  // namespace

std::string SocketIoPacket::EncodeEvent(std::string_view name) {
    return EncodeArray(nlohmann::json::array({std::string(name)}));
}

std::string SocketIoPacket::EncodeEvent(std::string_view name, const nlohmann::json& payload) {
    return EncodeArray(nlohmann::json::array({std::string(name), payload}));
}

std::optional<SocketIoPacket::Event> SocketIoPacket::DecodeEvent(std::string_view frame) {
    if (frame.substr(0, EVENT_PREFIX.size()) != EVENT_PREFIX) return std::nullopt;
    auto data = frame.substr(EVENT_PREFIX.size());
    // Only a bare array: an acknowledgement id or a namespace before it is not part of this protocol.
    if (data.empty() || data.front() != '[') return std::nullopt;
    auto parsed = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array() || parsed.empty() || !parsed[0].is_string()) return std::nullopt;
    Event event;
    event.name = parsed[0].get<std::string>();
    if (IsReservedEventName(event.name)) return std::nullopt;
    if (parsed.size() > 1) event.payload = std::move(parsed[1]);
    return event;
}

bool SocketIoPacket::IsReservedEventName(std::string_view name) {
    static constexpr std::array<std::string_view, 6> RESERVED = {
        "connect", "connect_error", "disconnect", "disconnecting", "newListener", "removeListener"};
    for (auto reserved : RESERVED) {
        if (name == reserved) return true;
    }
    return false;
}

std::string SocketIoPacket::Dump(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tp
