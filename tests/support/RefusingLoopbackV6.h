#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace tp::test {

// Holds [::1]:port bound but not listening, so a connection there is refused at once instead of reaching whatever
// else might listen on it: the first address of a name that leads with ::1 while the server took 127.0.0.1 only.
// Where the machine has no IPv6 loopback the bind fails, and a connection there fails all the same.
class RefusingLoopbackV6 {
public:
    explicit RefusingLoopbackV6(std::uint16_t port) : fd_(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        if (fd_ < 0) return;
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(port);
        address.sin6_addr = in6addr_loopback;
        bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~RefusingLoopbackV6() {
        if (fd_ >= 0) ::close(fd_);
    }
    RefusingLoopbackV6(const RefusingLoopbackV6&) = delete;
    RefusingLoopbackV6& operator=(const RefusingLoopbackV6&) = delete;

    bool Bound() const { return bound_; }

private:
    int fd_;
    bool bound_ = false;
};

}  // namespace tp::test
