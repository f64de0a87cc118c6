/*
 * Serves canned HTTPS replies to client tests from real sockets and keeps what each client sent
 * for later assertions. The constructor starts the accept thread, which hands every accepted
 * connection to a Serve thread that does the handshake, reads one request, calls the handler and
 * writes its reply. The threads share the descriptor, thread and request lists and the release
 * flag under mutex_, while the stop flag and the failed handshake count are atomic. Shutdown
 * depends on the order of steps in the destructor.
 */
#include "HttpTestServer.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>

namespace tp::test {

namespace {

SSL_CTX* MakeContext(const TestCertificates::Issued& certificate) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    // The memory BIO reads straight from the PEM string without copying it, so the string has to
    // outlive the parse, not the context.
    BIO* certificateBio = BIO_new_mem_buf(certificate.certificatePem.data(), static_cast<int>(certificate.certificatePem.size()));
    X509* x509 = PEM_read_bio_X509(certificateBio, nullptr, nullptr, nullptr);
    BIO_free(certificateBio);
    BIO* keyBio = BIO_new_mem_buf(certificate.privateKeyPem.data(), static_cast<int>(certificate.privateKeyPem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    BIO_free(keyBio);
    if (!context || !x509 || !key || SSL_CTX_use_certificate(context, x509) != 1 || SSL_CTX_use_PrivateKey(context, key) != 1) {
        throw std::runtime_error("test server: bad certificate");
    }
    // The context took its own references in the two use calls, so dropping these leaves its
    // certificate and key intact.
    X509_free(x509);
    EVP_PKEY_free(key);
    return context;
}

// Loops because one SSL_write may take only part of the bytes. Empty input succeeds without a
// call, which a reply paused at 0 bytes relies on.
bool WriteAll(SSL* ssl, std::string_view bytes) {
    while (!bytes.empty()) {
        const int written = SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size()));
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

bool ReadRequest(SSL* ssl, HttpTestServer::Request& request) {
    std::string data;
    char buffer[4096];
    std::size_t headerEnd = std::string::npos;
    // The blank line may be split across reads, so the whole buffer is searched again after each
    // one. Bytes behind it already belong to the body.
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        const int got = SSL_read(ssl, buffer, sizeof buffer);
        if (got <= 0) return false;
        data.append(buffer, static_cast<std::size_t>(got));
    }
    const std::string head = data.substr(0, headerEnd);
    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const auto firstSpace = requestLine.find(' ');
    const auto secondSpace = requestLine.find(' ', firstSpace + 1);
    request.method = requestLine.substr(0, firstSpace);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 6 - 3 - 1 = 2
    // characters "/a".
    request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    while (lineEnd != std::string::npos && lineEnd < head.size()) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        // The head was cut before its final line break, so the last header has no terminator and
        // runs to the end of the string.
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        // A value of nothing but spaces gives npos here, which erases it all and leaves an empty
        // string.
        value.erase(0, value.find_first_not_of(' '));
        // Lower-case keys let the content-length lookup below match any spelling. A repeated
        // header keeps its last value.
        request.headers[Lower(line.substr(0, colon))] = value;
    }
    request.body = data.substr(headerEnd + 4);
    const auto length = request.headers.find("content-length");
    const std::size_t wanted = length == request.headers.end() ? 0 : std::stoul(length->second);
    // With a Content-Length of 10 and 4 bytes already read along with the headers, this reads
    // until the other 6 have arrived.
    while (request.body.size() < wanted) {
        const int got = SSL_read(ssl, buffer, sizeof buffer);
        if (got <= 0) return false;
        request.body.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

}  // namespace

HttpTestServer::HttpTestServer(const TestCertificates::Issued& certificate, Handler handler)
    : handler_(std::move(handler)), context_(MakeContext(certificate)) {
    // A client that hangs up mid-reply must not kill the test process.
    std::signal(SIGPIPE, SIG_IGN);
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname below reads back which one it was.
    address.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listenFd_, 16) != 0) {
        throw std::runtime_error("test server: cannot listen");
    }
    socklen_t size = sizeof address;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    // Started last, because the loop uses listenFd_ and the members declared after acceptThread_,
    // which are all constructed by now.
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
    // Set before Release, so that a paused reply woken by it sees the flag and skips the rest of
    // its body.
    stopping_ = true;
    Release();
    // Once the accept thread is gone no connection can be added, so the lists taken below are
    // complete.
    if (acceptThread_.joinable()) acceptThread_.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(mutex_);
        // Wakes threads blocked in a socket read or write. Serve closes its descriptor under the
        // same lock, so every number listed here still belongs to its connection.
        for (const int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
        connections.swap(connections_);
    }
    // Joined without the lock, since each Serve needs mutex_ to finish.
    for (auto& connection : connections) connection.join();
    ::close(listenFd_);
    SSL_CTX_free(static_cast<SSL_CTX*>(context_));
}

std::string HttpTestServer::Url(const std::string& path, const std::string& host) const {
    return "https://" + host + ":" + std::to_string(port_) + path;
}

// The flag is never reset, so replies that reach their pause after this call do not wait either.
void HttpTestServer::Release() {
    std::lock_guard lock(mutex_);
    isReleased_ = true;
    released_.notify_all();
}

std::vector<HttpTestServer::Request> HttpTestServer::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void HttpTestServer::AcceptLoop() {
    while (!stopping_) {
        pollfd entry{listenFd_, POLLIN, 0};
        // The 50 ms limit makes the loop look at stopping_ again even when no client connects.
        if (::poll(&entry, 1, 50) <= 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // A silent client makes a read fail after 10 seconds instead of holding its thread
        // forever.
        timeval timeout{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        // Held across both additions, so Serve cannot remove the descriptor before it is listed.
        // Finished threads stay in connections_ until the destructor joins them.
        std::lock_guard lock(mutex_);
        openFds_.push_back(fd);
        connections_.emplace_back([this, fd] { Serve(fd); });
    }
}

void HttpTestServer::Serve(int fd) {
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(context_));
    SSL_set_fd(ssl, fd);
    Request request;
    if (SSL_accept(ssl) != 1) {
        ++failedHandshakes_;
    } else if (ReadRequest(ssl, request)) {
        {
            std::lock_guard lock(mutex_);
            // Recorded before the handler runs, so a client that has its reply will find the
            // request in Received().
            received_.push_back(request);
        }
        // Called without the lock on the connection's own thread, so handlers may run at the same
        // time for parallel clients.
        const Reply reply = handler_(request);
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
        // Announces the full body size even when the reply pauses, so the client knows that more
        // is to come.
        head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n";
        for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
        head += "\r\n";
        // The default npos is capped to the body size, meaning no pause. A 10 byte body with
        // pauseAfter 4 sends 4 bytes, waits, then sends 6.
        const std::size_t first = std::min(reply.pauseAfter, reply.body.size());
        bool ok = WriteAll(ssl, head) && WriteAll(ssl, std::string_view(reply.body).substr(0, first));
        if (ok && first < reply.body.size()) {
            std::unique_lock lock(mutex_);
            released_.wait(lock, [this] { return isReleased_; });
            lock.unlock();
            ok = !stopping_ && WriteAll(ssl, std::string_view(reply.body).substr(first));
        }
        // Only a complete reply ends with the TLS close notice; a broken or abandoned one just
        // loses its connection.
        if (ok) SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    ERR_clear_error();
    std::lock_guard lock(mutex_);
    openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
    ::close(fd);
}

}  // namespace tp::test
