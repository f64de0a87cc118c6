#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace tp::server::test {

// A blocking HTTPS/1.1 client for tests and benchmarks: connects to an address by number (127.0.0.1 unless told),
// verifies the server against one CA file and that address, and keeps its connection alive between requests.
class TlsClient {
public:
    struct Response {
        int status = 0;  // 0: no answer (connection refused, closed or failed)
        std::string body;
        std::string contentType;
    };

    TlsClient(std::uint16_t port, std::filesystem::path caFile, std::string address = "127.0.0.1");
    ~TlsClient();

    bool Connect();
    void Close();
    Response Get(const std::string& target);
    Response Post(const std::string& target, const std::string& contentType, const std::string& body);
    // Waits for the server to end the connection without sending anything; false when it stays open that long.
    bool ClosedByServerWithin(std::chrono::milliseconds limit);
    Response Send(const std::string& method, const std::string& target, const std::string& contentType,
                  const std::string& body);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tp::server::test
