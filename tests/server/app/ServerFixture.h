#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SessionBook.h"
#include "TlsClient.h"
#include "core/RecordMapper.h"
#include "server/api/Clock.h"
#include "server/api/Logger.h"
#include "server/api/ServerConfig.h"
#include "server/app/ServerApp.h"

namespace tp::server::test {

class RecordingLogger : public Logger {
public:
    void Write(std::string_view line) override {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    }
    std::vector<std::string> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A real server on 127.0.0.1 (a free port, real TLS with the CA that init made), a manual clock and a fixed slots
// seed; requests are sealed and answers opened with the client's cipher and mapped onto the client's records.
class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Called before the server starts; tests change the configuration here.
    virtual void Configure(ServerConfig&) {}
    void StartServer();
    void StopServer();

    std::string Seal(const std::string& plain) const;
    std::optional<std::string> Open(const std::string& body) const;

    // GET endpoint?id=<sealed payload> (no query when the payload is null); the opened answer text. Like the
    // client, a payload that names a player without a "sessionToken" gets the token of that player's last login.
    std::optional<std::string> CallText(const std::string& endpoint, const nlohmann::json& payload = nullptr);
    // The payload exactly as given.
    std::optional<std::string> RawCallText(const std::string& endpoint, const nlohmann::json& payload);
    template <class Record>
    std::optional<Record> Call(const std::string& endpoint, const nlohmann::json& payload = nullptr) {
        auto text = CallText(endpoint, payload);
        if (!text) return std::nullopt;
        return RecordMapper::FromText<Record>(*text);
    }
    template <class Record>
    std::optional<Record> RawCall(const std::string& endpoint, const nlohmann::json& payload) {
        auto text = RawCallText(endpoint, payload);
        if (!text) return std::nullopt;
        return RecordMapper::FromText<Record>(*text);
    }
    nlohmann::json WithToken(nlohmann::json payload) const { return sessions_.With(std::move(payload)); }
    // The purchase report as the client posts it: the sealed playerData and the order id; the opened answer.
    std::string PostReport(const std::string& endpoint, const nlohmann::json& playerData, const std::string& orderId,
                           bool escapePlus = true);
    // A guest login on the device; the server's player id.
    std::string LoginGuest(const std::string& device);
    // Runs on the server's logic thread and waits.
    // Runs `work` on the lobby's logic thread, or on the tables' thread, and waits for it.
    void OnLogic(const std::function<void()>& work);
    void OnTables(const std::function<void()>& work);
    static void RunOn(LogicLoop& loop, const std::function<void()>& work);

    std::filesystem::path dir_;
    ServerConfig config_;
    ManualWallClock clock_;
    RecordingLogger log_;
    std::unique_ptr<ServerApp> server_;
    std::unique_ptr<TlsClient> client_;
    SessionBook sessions_;  // the tokens of the logins made through CallText
};

}  // namespace tp::server::test
