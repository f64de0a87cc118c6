#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

namespace tp::server {

class OutgoingFrame;
class SocketIoSession;

// Named groups of sessions for broadcasts, used on the main thread only. Members are held weakly: a session that
// is gone drops out by itself; the server also removes a closed session from every room.
class SocketIoRooms {
public:
    void Join(const std::shared_ptr<SocketIoSession>& session, const std::string& room);
    void Leave(const std::shared_ptr<SocketIoSession>& session, const std::string& room);
    void LeaveAll(const std::shared_ptr<SocketIoSession>& session);

    // Encodes the event and its WebSocket frame once and queues it to every member, except one session when given.
    void Broadcast(const std::string& room, const std::string& name, const SocketIoSession* except = nullptr);
    void Broadcast(const std::string& room, const std::string& name, const nlohmann::json& payload,
                   const SocketIoSession* except = nullptr);

    std::size_t Size(const std::string& room) const;

private:
    void BroadcastFrame(const std::string& room, const std::shared_ptr<const OutgoingFrame>& frame,
                        const SocketIoSession* except);

    std::unordered_map<std::string, std::unordered_map<std::string, std::weak_ptr<SocketIoSession>>> rooms_;
};

}  // namespace tp::server
