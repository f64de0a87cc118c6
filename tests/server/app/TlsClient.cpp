/*
 * Sends HTTP requests over one TLS connection that is opened when first needed and kept for the
 * next request. Get and Post both go through Send, which connects if there is no stream, writes,
 * reads the answer, and tries once more on a new connection if that fails. The stream is empty
 * whenever the client is disconnected, and the other methods go by that.
 */
#include "TlsClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <optional>

namespace tp::server::test {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

// Members are destroyed in reverse order, so the stream goes before the TLS and I/O contexts it
// was built on. The buffer keeps bytes read beyond one answer for the next read on the same
// connection.
struct TlsClient::Impl {
    std::uint16_t port;
    std::string address;
    net::io_context context;
    ssl::context tls{ssl::context::tls_client};
    std::optional<beast::ssl_stream<beast::tcp_stream>> stream;
    beast::flat_buffer buffer;
};

TlsClient::TlsClient(std::uint16_t port, std::filesystem::path caFile, std::string address)
    : impl_(std::make_unique<Impl>()) {
    impl_->port = port;
    impl_->address = std::move(address);
    beast::error_code ec;
    impl_->tls.load_verify_file(caFile.string(), ec);
    impl_->tls.set_verify_mode(ssl::verify_peer);
}

// Defined here because Impl must be a complete type where the unique_ptr deletes it.
TlsClient::~TlsClient() { Close(); }

bool TlsClient::Connect() {
    Close();
    beast::error_code ec;
    // Each connection gets a new stream, since a TLS stream cannot be used for a second session.
    auto& stream = impl_->stream.emplace(impl_->context, impl_->tls);
    auto ip = net::ip::make_address(impl_->address, ec);
    if (ec) return false;
    // The server is reached by number, so its certificate must list this IP address. This has to
    // be set before the handshake, which does the checking.
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(stream.native_handle()), impl_->address.c_str());
    beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(10));
    beast::get_lowest_layer(stream).socket().connect(tcp::endpoint(ip, impl_->port), ec);
    if (!ec) stream.handshake(ssl::stream_base::client, ec);
    if (ec) {
        impl_->stream.reset();
        return false;
    }
    // Bytes left from an earlier connection would otherwise be read as the start of the next
    // answer.
    impl_->buffer.clear();
    return true;
}

void TlsClient::Close() {
    if (!impl_->stream) return;
    beast::error_code ec;
    beast::get_lowest_layer(*impl_->stream).socket().close(ec);
    impl_->stream.reset();
}

bool TlsClient::ClosedByServerWithin(std::chrono::milliseconds limit) {
    if (!impl_->stream) return true;
    auto& stream = *impl_->stream;
    beast::get_lowest_layer(stream).expires_after(limit);
    char byte;
    beast::error_code ec;
    bool closed = false;
    bool done = false;
    // Beast's stream timeouts act on asynchronous operations only, so the limit needs this form of
    // read. The handler writes to local variables, so the function must not return before it has
    // run.
    stream.async_read_some(net::buffer(&byte, 1), [&](beast::error_code error, std::size_t) {
        ec = error;
        done = true;
    });
    // A context that ran out of work earlier stays stopped, and run_one would return at once
    // without this.
    impl_->context.restart();
    while (!done && impl_->context.run_one()) {
    }
    // A timeout means the connection was still open at the limit, and a received byte leaves no
    // error; any other error counts as closed.
    closed = ec && ec != beast::error::timeout;
    Close();
    return closed;
}

TlsClient::Response TlsClient::Get(const std::string& target) { return Send("GET", target, "", ""); }

TlsClient::Response TlsClient::Post(const std::string& target, const std::string& contentType,
                                    const std::string& body) {
    return Send("POST", target, contentType, body);
}

TlsClient::Response TlsClient::Send(const std::string& method, const std::string& target,
                                    const std::string& contentType, const std::string& body) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!impl_->stream && !Connect()) return {};
        auto& stream = *impl_->stream;
        http::request<http::string_body> request{http::string_to_verb(method), target, 11};
        // An IPv6 address needs brackets to set it apart from the port: "::1" with port 8443
        // becomes "[::1]:8443".
        auto host = impl_->address.find(':') == std::string::npos ? impl_->address : "[" + impl_->address + "]";
        request.set(http::field::host, host + ":" + std::to_string(impl_->port));
        if (!contentType.empty()) request.set(http::field::content_type, contentType);
        request.body() = body;
        request.keep_alive(true);
        request.prepare_payload();
        beast::error_code ec;
        beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(30));
        http::write(stream, request, ec);
        http::response_parser<http::string_body> parser;
        // Raises Beast's default limit for answers to 64 MiB, which is 67108864 bytes.
        parser.body_limit(64 * 1024 * 1024);
        if (!ec) http::read(stream, impl_->buffer, parser, ec);
        if (ec) {
            // A kept-alive connection the server closed meanwhile: one fresh try.
            Close();
            continue;
        }
        auto response = parser.release();
        Response out{static_cast<int>(response.result_int()), std::move(response.body()),
                     std::string(response[http::field::content_type])};
        // The server will not take another request on this connection, so the next one has to open
        // its own.
        if (!response.keep_alive()) Close();
        return out;
    }
    return {};
}

}  // namespace tp::server::test
