#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tp::server::bench {

// Durable writes against a lobby over real TLS: each client thread keeps one HTTPS connection and sends its next
// request when the last is answered. Logins change the account's row every time (a new notification id and name),
// spins stake chips; so every request is a commit that must reach the disk. Works against any server that speaks
// the lobby's sealed GET requests (ours, or a peer for comparison).
class LobbyLoad {
public:
    enum class Kind { Logins, Spins };
    struct Target {
        std::uint16_t port = 0;
        std::filesystem::path caFile;
        std::string aesKey;
        std::string aesIv;
    };
    struct Result {
        std::int64_t requests = 0;
        std::int64_t failures = 0;  // no answer, or an answer other than HTTP 200 with a result
        double seconds = 0;
        std::vector<double> latenciesMs;  // sorted

        double PerSecond() const { return seconds > 0 ? static_cast<double>(requests) / seconds : 0; }
        double Percentile(double q) const;
    };

    struct Session {
        std::string playerId;
        std::string token;
    };

    // `prefix` keeps the accounts of different loads apart.
    LobbyLoad(Target target, Kind kind, int clients, std::string prefix);

    // Signs in `count` players of their own (prefix-0 .. prefix-(count-1)) over the clients' connections; empty
    // when any login fails.
    std::vector<Session> SignIn(int count) const;
    // Spins: signs every client's player in first. False, with the reason, when that fails.
    bool Prepare(std::string* error);
    // Each client sends up to `requestsPerClient` requests, or fewer once `stop` is set.
    Result Run(std::int64_t requestsPerClient, const std::atomic<bool>* stop = nullptr);

private:
    std::string Seal(const std::string& plain) const;
    // The sealed answer's "status" is "success"; its "response" into `response` when asked.
    bool Succeeded(const std::string& body, std::string* playerId = nullptr, std::string* token = nullptr) const;
    std::string LoginTarget(int client, std::int64_t request) const;

    Target target_;
    Kind kind_;
    int clients_;
    std::string prefix_;
    std::vector<std::string> spinTargets_;
};

}  // namespace tp::server::bench
