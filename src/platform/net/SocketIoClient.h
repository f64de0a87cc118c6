#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tp {

class MainThreadQueue;

// Socket.IO client of the table connection: Engine.IO 4 over a TLS WebSocket, namespace "/", events without
// acknowledgement. The socket is read on the client's own thread; every event and state change is posted to the
// main-thread queue, so handlers and GetState run on the main thread only. A dropped connection is re-opened after
// a fixed delay until Close is called. Destroying the client at any moment is safe: work still in flight is
// abandoned and nothing it posted runs afterwards.
class SocketIoClient {
public:
    enum class State { Connecting, Open, Closing, Closed };

    struct Settings {
        double reconnectDelaySeconds = 3.0;
        // Time allowed from the start of an attempt until the namespace answer.
        double connectTimeoutSeconds = 10.0;
        // Trusted in addition to the system store (the local server's CA); empty for none.
        std::string extraCaFile;
        // Read limit until the server's open packet names its own maxPayload.
        std::size_t defaultMaxPayload = 1000000;
        // Fixed answers for host names, "HOST:PORT:ADDRESS[,ADDRESS...]" (an IPv6 address in brackets) as curl's
        // --resolve: the addresses are tried in order instead of the resolver's.
        std::vector<std::string> resolve;
        // Events handed over as their payload's JSON text, checked but not parsed (see OnText).
        std::vector<std::string> textEvents;
    };

    using EventHandler = std::function<void(const nlohmann::json& payload)>;  // payload null when none
    using TextHandler = std::function<void(std::string_view payloadText)>;  // empty text when none
    using StateHandler = std::function<void(State)>;
    using ErrorHandler = std::function<void(const std::string& reason)>;

    explicit SocketIoClient(MainThreadQueue& queue);
    SocketIoClient(MainThreadQueue& queue, Settings settings);
    ~SocketIoClient();
    SocketIoClient(const SocketIoClient&) = delete;
    SocketIoClient& operator=(const SocketIoClient&) = delete;

    // Starts connecting to "wss://host:port/socket.io/?EIO=4&transport=websocket". False, and nothing started,
    // for an address that is not wss:// with a host and a port, an extra CA file that cannot be loaded, or a fixed
    // answer for it that lists something other than addresses.
    bool Connect(const std::string& url);

    void On(const std::string& eventName, EventHandler handler);
    // The handler of an event named in Settings::textEvents: the receiver reads the payload itself.
    void OnText(const std::string& eventName, TextHandler handler);
    void OnStateChange(StateHandler handler);
    // A failed attempt, a refused namespace connect ("44") or a dropped link, for the log.
    void OnError(ErrorHandler handler);

    // Sent only while the connection is open; an emit while connecting or closed is dropped.
    void Emit(const std::string& name);
    void Emit(const std::string& name, const nlohmann::json& payload);

    // Leaves the namespace and closes the WebSocket; no re-open follows.
    void Close();

    State GetState() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tp
