#pragma once

#include <memory>

namespace tp::server {

// What a session needs from its connection: queue a frame, end the connection. Safe from any thread; the
// network connection implements it, and tests can supply an in-memory one.
class OutgoingFrame;

class SocketIoTransport {
public:
    virtual ~SocketIoTransport() = default;
    virtual void Send(std::shared_ptr<const OutgoingFrame> frame) = 0;
    // Leaves the namespace and closes; the disconnect is reported as for any other end.
    virtual void Close() = 0;
};

}  // namespace tp::server
