#include "table/SocketIoTableSocket.h"

#include "platform/net/SocketIoPacket.h"

#include <nlohmann/json.hpp>

namespace tp {

namespace {

constexpr const char* TABLE_RESPONSE = "tableResponse";

bool CountsAsConnected(SocketIoClient::State state) {
    return state == SocketIoClient::State::Open || state == SocketIoClient::State::Closing;
}

}  // namespace

SocketIoTableSocket::SocketIoTableSocket(MainThreadQueue& queue, SocketIoClient::Settings settings)
    : client_(std::make_unique<SocketIoClient>(queue, std::move(settings))) {
    client_->OnStateChange([this](SocketIoClient::State state) {
        const bool connected = CountsAsConnected(state);
        if (connected == wasConnected_) return;
        wasConnected_ = connected;
        if (onState_) onState_(connected);
    });
}

SocketIoTableSocket::~SocketIoTableSocket() = default;

bool SocketIoTableSocket::Connect(const std::string& url) {
    closed_ = false;
    return client_->Connect(url);
}

void SocketIoTableSocket::OnTableResponse(ResponseHandler handler) {
    client_->On(TABLE_RESPONSE, [handler = std::move(handler)](const nlohmann::json& payload) {
        if (!handler) return;
        // A payload without a text "data" reaches the reader as text that does not decrypt, so it is logged and
        // dropped there like any other bad payload.
        if (payload.is_object()) {
            auto it = payload.find("data");
            if (it != payload.end()) {
                if (it->is_string()) return handler(it->get_ref<const std::string&>());
                return handler(SocketIoPacket::Dump(*it));
            }
        }
        handler(std::string_view());
    });
}

void SocketIoTableSocket::OnConnectionChange(StateHandler handler) { onState_ = std::move(handler); }

bool SocketIoTableSocket::IsConnected() const { return !closed_ && CountsAsConnected(client_->GetState()); }

void SocketIoTableSocket::Emit(const std::string& name) { client_->Emit(name); }

void SocketIoTableSocket::Emit(const std::string& name, std::string_view body) {
    auto payload = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (payload.is_discarded()) return;
    client_->Emit(name, payload);
}

void SocketIoTableSocket::Close() {
    client_->Close();
    closed_ = true;
    wasConnected_ = false;
}

}  // namespace tp
