#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace tp::server {

// Limits and timings of the Socket.IO endpoint, and its TLS identity: files or PEM texts (files win when given).
struct SocketIoServerSettings {
    // Defaults of the back-pressure limits; the server's configuration starts from them too.
    static constexpr std::size_t DEFAULT_MAX_OUTGOING_BYTES = 1024 * 1024;
    static constexpr std::size_t DEFAULT_MAX_INBOX_BYTES = 64 * 1024;
    static constexpr std::size_t DEFAULT_MAX_INBOX_TOTAL_BYTES = 16 * 1024 * 1024;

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
    // Frames queued for one client and not yet written: a client that falls this far behind has stopped reading
    // and is dropped, as on any lost connection.
    std::size_t maxOutgoingBytes = DEFAULT_MAX_OUTGOING_BYTES;
    // Events read from one connection and not yet handled on the main thread: past this the connection is not
    // read until the main thread catches up, so a flood slows its sender and nothing is dropped.
    std::size_t maxInboxBytes = DEFAULT_MAX_INBOX_BYTES;
    // The same over all connections: past it, every connection with events waiting stops reading.
    std::size_t maxInboxTotalBytes = DEFAULT_MAX_INBOX_TOTAL_BYTES;
    std::size_t threads = 2;

    std::string certificateChainFile;
    std::string privateKeyFile;
    std::string certificateChainPem;
    std::string privateKeyPem;
};

}  // namespace tp::server
