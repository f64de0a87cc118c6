#pragma once

#include "server/net/SocketIoServerSettings.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tp {
class MainThreadQueue;
}

namespace tp::server {

class SocketIoHandler;
class SocketIoRooms;

// Engine.IO 4 / Socket.IO 5 endpoint, websocket transport only, over TLS. Network threads run the connections;
// everything the handler sees is posted to the main-thread queue, and Rooms() is for the main thread. A bad
// frame, a flood, a missed pong or an over-size frame ends only the connection that caused it.
// The handler and the queue must outlive the server.
class SocketIoServer {
public:
    SocketIoServer(MainThreadQueue& queue, SocketIoHandler& handler, SocketIoServerSettings settings);
    ~SocketIoServer();
    SocketIoServer(const SocketIoServer&) = delete;
    SocketIoServer& operator=(const SocketIoServer&) = delete;

    // Listens on address:port (port 0 picks a free one) and returns the bound port, or 0 with LastError() set.
    std::uint16_t Start(const std::string& address, std::uint16_t port);
    // The same on several addresses, all on one port (chosen on the first when 0). Started once only.
    std::uint16_t Start(const std::vector<std::string>& addresses, std::uint16_t port);
    // Stops accepting and drops every connection; their disconnects are still posted.
    void Stop();

    const std::string& LastError() const;
    SocketIoRooms& Rooms();
    // Connections currently held, from TCP accept to close (any thread).
    std::size_t ConnectionCount() const;
    // Bytes of events read from the connections and not yet handed to the handler (any thread).
    std::size_t PendingEventBytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tp::server
