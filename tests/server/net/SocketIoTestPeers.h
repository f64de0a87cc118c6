#pragma once

// Test peers of the Socket.IO server: a handler that records what it is told and a raw WebSocket client that
// speaks frames by hand, so a test can send what no well-behaved client would.

#include "platform/engine/MainThreadQueue.h"
#include "server/net/SocketIoHandler.h"
#include "server/net/SocketIoSession.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/write.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <nlohmann/json.hpp>

#include <sys/socket.h>
#include <sys/time.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tp::test {

// Drains the main-thread queue until the condition holds or the time is up (a failure, not a speed check).
inline bool PumpUntil(MainThreadQueue& queue, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        queue.Drain();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    queue.Drain();
    return done();
}

struct RecordingHandler : server::SocketIoHandler {
    struct Event {
        std::shared_ptr<server::SocketIoSession> session;
        std::string name;
        nlohmann::json payload;
    };

    void OnConnect(const std::shared_ptr<server::SocketIoSession>& session) override {
        connected.push_back(session);
        if (onConnect) onConnect(session);
    }
    void OnEvent(const std::shared_ptr<server::SocketIoSession>& session, const std::string& name,
                 const nlohmann::json& payload) override {
        events.push_back({session, name, payload});
        if (onEvent) onEvent(session, name, payload);
    }
    void OnDisconnect(const std::shared_ptr<server::SocketIoSession>& session) override {
        disconnected.push_back(session);
    }

    bool IsDisconnected(const std::shared_ptr<server::SocketIoSession>& session) const {
        for (auto& s : disconnected) {
            if (s == session) return true;
        }
        return false;
    }

    std::vector<std::shared_ptr<server::SocketIoSession>> connected;
    std::vector<Event> events;
    std::vector<std::shared_ptr<server::SocketIoSession>> disconnected;
    std::function<void(const std::shared_ptr<server::SocketIoSession>&)> onConnect;
    std::function<void(const std::shared_ptr<server::SocketIoSession>&, const std::string&, const nlohmann::json&)>
        onEvent;
};

// Blocking WebSocket client over TLS that trusts the test CA; every read gives up after a few seconds.
class RawSocketIoClient {
public:
    explicit RawSocketIoClient(const std::string& caPem) {
        ctx_.add_certificate_authority(boost::asio::buffer(caPem));
        ctx_.set_verify_mode(boost::asio::ssl::verify_peer);
        ws_.control_callback([pongs = pongs_](boost::beast::websocket::frame_type kind, boost::beast::string_view) {
            if (kind == boost::beast::websocket::frame_type::pong) ++*pongs;
        });
    }

    // The upgrade's HTTP status: 101 when the WebSocket is open, 0 when the connection failed before an answer.
    int Open(std::uint16_t port, const std::string& target = "/socket.io/?EIO=4&transport=websocket") {
        boost::system::error_code ec;
        if (!OpenTls(port)) return 0;
        ws_.handshake("127.0.0.1:" + std::to_string(port), target, ec);
        return ec ? 0 : 101;
    }

    // Sends an upgrade request by hand and returns the status of the answer (Beast's handshake hides it).
    int UpgradeStatus(std::uint16_t port, const std::string& target) {
        namespace http = boost::beast::http;
        if (!OpenTls(port)) return 0;
        http::request<http::empty_body> request(http::verb::get, target, 11);
        request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
        request.set(http::field::connection, "Upgrade");
        request.set(http::field::upgrade, "websocket");
        request.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
        request.set(http::field::sec_websocket_version, "13");
        boost::system::error_code ec;
        http::write(ws_.next_layer(), request, ec);
        if (ec) return 0;
        boost::beast::flat_buffer buffer;
        http::response<http::string_body> response;
        http::read(ws_.next_layer(), buffer, response, ec);
        return ec ? 0 : static_cast<int>(response.result_int());
    }

    // Opens, reads the open packet, joins "/" and reads the answer; true when the server accepted.
    bool Join(std::uint16_t port) {
        if (Open(port) != 101) return false;
        openPacket = Read();
        Write("40");
        connectAnswer = Read();
        return connectAnswer.rfind("40{", 0) == 0;
    }

    // The next frame, or empty once the connection has ended (closeCode then holds the server's close code).
    std::string Read() {
        boost::beast::flat_buffer buffer;
        boost::system::error_code ec;
        ws_.read(buffer, ec);
        if (ec) {
            closed = true;
            closeCode = ws_.reason().code;
            return {};
        }
        return boost::beast::buffers_to_string(buffer.data());
    }

    // Reads until a frame other than a ping arrives, answering pings on the way.
    std::string ReadSkippingPings() {
        for (;;) {
            auto frame = Read();
            if (frame != "2") return frame;
            Write("3");
        }
    }

    // True when the server ends the connection within the read time-out, whatever it sends before.
    bool ReadUntilClosed() {
        for (int i = 0; i < 100 && !closed; ++i) Read();
        return closed;
    }

    bool Write(const std::string& frame, bool binary = false) {
        boost::system::error_code ec;
        ws_.binary(binary);
        ws_.write(boost::asio::buffer(frame), ec);
        return !ec;
    }

    // Bytes written straight to TLS in one write, so the server gets them together: frames built by Frame.
    bool WriteRaw(const std::string& bytes) {
        boost::system::error_code ec;
        boost::asio::write(ws_.next_layer(), boost::asio::buffer(bytes), ec);
        return !ec;
    }

    // One masked client frame; first is the FIN bit and the opcode (0x81 a whole text frame).
    static std::string Frame(const std::string& payload, unsigned char first = 0x81) {
        std::string frame(1, static_cast<char>(first));
        if (payload.size() < 126) {
            frame += static_cast<char>(0x80 | payload.size());
        } else {
            frame += static_cast<char>(0x80 | 126);
            frame += static_cast<char>(payload.size() >> 8);
            frame += static_cast<char>(payload.size() & 0xff);
        }
        const char key[4] = {0x37, static_cast<char>(0xfa), 0x21, 0x3d};
        frame.append(key, 4);
        for (std::size_t i = 0; i < payload.size(); ++i) frame += static_cast<char>(payload[i] ^ key[i & 3]);
        return frame;
    }

    // An upgrade request with frames right behind it in the same write; what the server sends back, read until
    // until shows up in it or the read times out.
    std::string UpgradeWithFrames(std::uint16_t port, const std::string& frames, const std::string& until) {
        if (!OpenTls(port)) return {};
        std::string request = "GET /socket.io/?EIO=4&transport=websocket HTTP/1.1\r\nHost: 127.0.0.1:" +
                              std::to_string(port) +
                              "\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
                              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
        if (!WriteRaw(request + frames)) return {};
        std::string got;
        char chunk[4096];
        while (got.find(until) == std::string::npos) {
            boost::system::error_code ec;
            auto n = ws_.next_layer().read_some(boost::asio::buffer(chunk), ec);
            if (ec) break;
            got.append(chunk, n);
        }
        return got;
    }

    // Our own close handshake; true when the server answered it in kind.
    bool CloseNormally() {
        boost::system::error_code ec;
        ws_.close(boost::beast::websocket::close_code::normal, ec);
        return !ec;
    }

    // Pongs seen while reading.
    int Pongs() const { return *pongs_; }

    std::string openPacket;
    std::string connectAnswer;
    bool closed = false;
    unsigned closeCode = 0;

private:
    bool OpenTls(std::uint16_t port) {
        namespace beast = boost::beast;
        boost::system::error_code ec;
        boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"), port);
        beast::get_lowest_layer(ws_).connect(endpoint, ec);
        if (ec) return false;
        timeval timeout{5, 0};
        auto fd = beast::get_lowest_layer(ws_).native_handle();
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        ws_.next_layer().handshake(boost::asio::ssl::stream_base::client, ec);
        return !ec;
    }

    boost::asio::io_context ioc_;
    boost::asio::ssl::context ctx_{boost::asio::ssl::context::tls_client};
    boost::beast::websocket::stream<boost::asio::ssl::stream<boost::asio::ip::tcp::socket>> ws_{ioc_, ctx_};
    std::shared_ptr<int> pongs_ = std::make_shared<int>(0);
};

}  // namespace tp::test
