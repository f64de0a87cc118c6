/*
 * Loads a lobby server from several threads, one client connection each, and gathers latencies and
 * failures. Requests are JSON, encrypted and Base64-encoded into the URL, and answers are opened
 * with the same key before their status is judged. For spins, Prepare must succeed before Run,
 * because it signs the players in and stores the one sealed request that each client repeats;
 * logins are built afresh for each request. Threads share a few atomics and otherwise write to
 * slots of their own, which are merged after the join.
 */
#include "LobbyLoad.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <thread>

#include "TlsClient.h"
#include "platform/crypto/AesCbc.h"
#include "platform/crypto/Base64.h"

namespace tp::server::bench {

using nlohmann::json;

double LobbyLoad::Result::Percentile(double q) const {
    if (latenciesMs.empty()) return 0;
    // Needs the latencies sorted. The cut-off index is capped at the last sample: with 200
    // samples, q = 0.5 reads index 100, and q = 1 would give 200 but reads 199.
    return latenciesMs[std::min(latenciesMs.size() - 1, static_cast<std::size_t>(q * latenciesMs.size()))];
}

LobbyLoad::LobbyLoad(Target target, Kind kind, int clients, std::string prefix)
    : target_(std::move(target)), kind_(kind), clients_(clients), prefix_(std::move(prefix)) {}

std::string LobbyLoad::Seal(const std::string& plain) const {
    return tp::Base64::Encode(*tp::AesCbc::Encrypt(target_.aesKey, target_.aesIv, plain));
}

bool LobbyLoad::Succeeded(const std::string& body, std::string* playerId, std::string* token) const {
    auto raw = tp::Base64::Decode(body);
    auto plain = raw ? tp::AesCbc::Decrypt(target_.aesKey, target_.aesIv, *raw) : std::nullopt;
    if (!plain) return false;
    // With exceptions off, malformed JSON yields a discarded value, which is not an object; its
    // status stays empty and the answer counts as failed.
    auto record = json::parse(*plain, nullptr, false);
    // A spin that wins nothing answers "lose": a result, not a failure.
    const std::string status = record.is_object() ? record.value("status", "") : "";
    // "lose" is accepted for spins alone; a login answered that way is still a failure.
    if (status != "success" && !(kind_ == Kind::Spins && status == "lose")) return false;
    const auto& response = record["response"];
    if (playerId) *playerId = response.value("playerId", "");
    if (token) *token = response.value("sessionToken", "");
    return true;
}

// The same account each time, but a notification id and name it has not had: the row changes on every login.
std::string LobbyLoad::LoginTarget(int client, std::int64_t request) const {
    // With prefix "person", client 3 and request 7, the account is "person-3" and the changing
    // part "person-3-7".
    const std::string device = prefix_ + "-" + std::to_string(client);
    const std::string fresh = device + "-" + std::to_string(request);
    return "/onUserLogin?id=" + Seal(json{{"playerId", device},
                                          {"type", device},
                                          {"type_facebook", "false"},
                                          {"deviceType", "Android"},
                                          {"notificationID", "push-" + fresh},
                                          {"name", fresh},
                                          {"deviceId", device}}
                                         .dump());
}

// Threads draw player numbers from a shared counter until none are left, so a fast connection
// signs in more players than a slow one. Each number is drawn once, so no two threads touch the
// same session and the vector needs no lock.
std::vector<LobbyLoad::Session> LobbyLoad::SignIn(int count) const {
    std::vector<Session> sessions(static_cast<std::size_t>(count));
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    // No more threads than players, as an extra one would connect and find nothing to do.
    for (int c = 0; c < std::min(clients_, count); ++c)
        threads.emplace_back([&] {
            test::TlsClient client(target_.port, target_.caFile);
            for (int i = next++; i < count && !failed; i = next++) {
                auto answer = client.Get(LoginTarget(i, 0));
                auto& s = sessions[static_cast<std::size_t>(i)];
                // The other threads see the flag before their next login and stop early.
                if (answer.status != 200 || !Succeeded(answer.body, &s.playerId, &s.token)) failed = true;
            }
        });
    for (auto& t : threads)
        t.join();
    // All or nothing: a partly filled list would hand out sessions without a token.
    if (failed) sessions.clear();
    return sessions;
}

bool LobbyLoad::Prepare(std::string* error) {
    if (kind_ != Kind::Spins) return true;
    spinTargets_.clear();
    for (const auto& s : SignIn(clients_))
        spinTargets_.push_back(
            "/getSlots?id=" +
            Seal(json{{"playerId", s.playerId}, {"amount", "1000000"}, {"sessionToken", s.token}}.dump()));
    // SignIn returns an empty list on failure, so the size tells whether it worked.
    if (static_cast<int>(spinTargets_.size()) != clients_) {
        if (error) *error = "the spinning players could not sign in";
        return false;
    }
    return true;
}

// Threads connect first and then wait at a gate, so the measured time starts with clients ready to
// send. Each thread writes to its own entry of `perClient` and `failed`, which are read after the
// joins.
LobbyLoad::Result LobbyLoad::Run(std::int64_t requestsPerClient, const std::atomic<bool>* stop) {
    std::vector<std::vector<double>> perClient(static_cast<std::size_t>(clients_));
    std::vector<std::int64_t> failed(static_cast<std::size_t>(clients_), 0);
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients_; ++c)
        threads.emplace_back([&, c] {
            test::TlsClient client(target_.port, target_.caFile);
            // A failed connection is counted, yet the thread still reports ready; otherwise the
            // wait for all clients would never end.
            if (!client.Connect()) ++failed[c];
            ++ready;
            while (!go)
                std::this_thread::yield();
            // `stop` is looked at between requests, so one already sent is finished and counted.
            for (std::int64_t i = 1; i <= requestsPerClient && !(stop && *stop); ++i) {
                // The request is sealed before the clock starts, as a client has it ready.
                const std::string target = kind_ == Kind::Spins ? spinTargets_[c] : LoginTarget(c, i);
                const auto start = std::chrono::steady_clock::now();
                auto response = client.Get(target);
                const auto end = std::chrono::steady_clock::now();
                if (response.status != 200 || !Succeeded(response.body)) ++failed[c];
                // Failed requests are timed too, so `requests` includes them.
                perClient[c].push_back(std::chrono::duration<double, std::milli>(end - start).count());
            }
        });
    while (ready < clients_)
        std::this_thread::yield();
    // Read before the gate opens, so no request falls outside the measured span.
    const auto start = std::chrono::steady_clock::now();
    go = true;
    for (auto& t : threads)
        t.join();
    Result result;
    // Taken after the last join, so the slowest client sets the duration.
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (int c = 0; c < clients_; ++c) {
        result.latenciesMs.insert(result.latenciesMs.end(), perClient[c].begin(), perClient[c].end());
        result.failures += failed[c];
    }
    result.requests = static_cast<std::int64_t>(result.latenciesMs.size());
    // Percentile picks by position and relies on this order.
    std::sort(result.latenciesMs.begin(), result.latenciesMs.end());
    return result;
}

}  // namespace tp::server::bench
