// Differential fuzzing of the server's quick event reader of Socket.IO frames against the client's, which parses
// with nlohmann: both take the same frames for events, with the same name, and the one-pass payload tree equals
// nlohmann's, number types included.
#include "platform/net/SocketIoPacket.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// dump() tells integers, unsigned and floating numbers apart, where == would not.
std::string Exact(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string frame = "42" + std::string(reinterpret_cast<const char*>(data), size);
    std::string_view payload;
    auto name = tp::SocketIoPacket::DecodeEventName(frame, &payload);
    // A raw NUL is never valid JSON, but nlohmann takes it for the end of the input.
    if (frame.find('\0') != std::string::npos) {
        if (name) std::abort();
        return 0;
    }
    auto reference = tp::SocketIoPacket::DecodeEvent(frame);
    if (name.has_value() != reference.has_value()) std::abort();
    if (!name) return 0;
    if (*name != reference->name) std::abort();
    if (payload.empty() && !reference->payload.is_null()) std::abort();
    if (!payload.empty() && Exact(tp::SocketIoPacket::ParseCheckedPayload(payload)) != Exact(reference->payload)) {
        std::abort();
    }
    return 0;
}
