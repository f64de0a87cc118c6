#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

namespace tp::server {

class SocketIoSession;

// Receives what the connections bring, on the main thread, in order per session: OnConnect once, then its events,
// then OnDisconnect once (by then the session has left every room).
class SocketIoHandler {
public:
    virtual ~SocketIoHandler() = default;
    virtual void OnConnect(const std::shared_ptr<SocketIoSession>& session) = 0;
    // payload is null for an event without one.
    virtual void OnEvent(const std::shared_ptr<SocketIoSession>& session, const std::string& name,
                         const nlohmann::json& payload) = 0;
    virtual void OnDisconnect(const std::shared_ptr<SocketIoSession>& session) = 0;
};

}  // namespace tp::server
