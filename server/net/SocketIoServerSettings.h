#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace tp::server {

// Limits and timings of the Socket.IO endpoint, and its TLS identity: files or PEM texts (files win when given).
struct SocketIoServerSettings {
    std::chrono::milliseconds pingInterval{25000};
    std::chrono::milliseconds pingTimeout{20000};
    // Time a new connection has for the TLS handshake and the WebSocket upgrade.
    std::chrono::milliseconds handshakeTimeout{10000};
    // Time between the open packet and the client's namespace connect "40".
    std::chrono::milliseconds connectTimeout{10000};
    std::size_t maxPayload = 1000000;
    std::size_t maxConnectionsPerAddress = 20;
    // More frames than this within one window cut the connection off.
    std::size_t maxFramesPerWindow = 200;
    std::chrono::milliseconds frameWindow{1000};
    std::size_t threads = 2;

    std::string certificateChainFile;
    std::string privateKeyFile;
    std::string certificateChainPem;
    std::string privateKeyPem;
};

}  // namespace tp::server
