#include "server/table/PayloadCodec.h"

namespace tp::server {

nlohmann::json PayloadCodec::Wrap(const nlohmann::json& message, const Cipher& encrypt) {
    // Invalid UTF-8 from a name or a chat line is replaced rather than failing the whole message.
    auto text = encrypt(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    return nlohmann::json{{"data", text.value_or("")}};
}

std::optional<std::string> PayloadCodec::Unwrap(const nlohmann::json& payload, const Cipher& decrypt) {
    if (!payload.is_object()) return std::nullopt;
    auto it = payload.find("data");
    if (it == payload.end() || !it->is_string()) return std::nullopt;
    std::string text = it->get<std::string>();
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    return decrypt(text);
}

}  // namespace tp::server
