#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <set>
#include <string>

namespace tp::server {

class OutgoingFrame;
class SocketIoTransport;

// One client in namespace "/", as the main thread sees it. It holds its connection weakly: once the connection
// is gone, Emit and Close do nothing, so a session kept too long is harmless.
class SocketIoSession {
public:
    SocketIoSession(std::string id, std::string remoteAddress, std::weak_ptr<SocketIoTransport> transport);

    const std::string& Id() const { return id_; }
    const std::string& RemoteAddress() const { return remoteAddress_; }
    const std::set<std::string>& Rooms() const { return rooms_; }

    void Emit(const std::string& name);
    void Emit(const std::string& name, const nlohmann::json& payload);
    // A frame built once, shared by every receiver of a broadcast.
    void SendFrame(std::shared_ptr<const OutgoingFrame> frame);
    void Close();

private:
    friend class SocketIoRooms;

    std::string id_;
    std::string remoteAddress_;
    std::weak_ptr<SocketIoTransport> transport_;
    std::set<std::string> rooms_;  // kept by SocketIoRooms
};

}  // namespace tp::server
