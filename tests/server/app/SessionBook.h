#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace tp::server::test {

// What the client keeps of its logins: the session token each login answered, by player id. Payloads that name
// a player get that token the way the client's requests carry it.
class SessionBook {
public:
    // Reads a plain onUserLogin answer; a refusal changes nothing.
    void Note(const std::string& loginAnswer) {
        auto answer = nlohmann::json::parse(loginAnswer, nullptr, false);
        if (!answer.is_object() || answer.value("status", "") != "success" || !answer["response"].is_object()) return;
        tokens_[answer["response"].value("playerId", "")] = answer["response"].value("sessionToken", "");
    }
    std::string Of(const std::string& playerId) const {
        auto it = tokens_.find(playerId);
        return it == tokens_.end() ? std::string() : it->second;
    }
    // The payload with the named player's token, unless it carries one already.
    nlohmann::json With(nlohmann::json payload) const {
        if (!payload.is_object() || payload.contains("sessionToken") || !payload.contains("playerId") ||
            !payload["playerId"].is_string())
            return payload;
        auto it = tokens_.find(payload["playerId"].get<std::string>());
        if (it != tokens_.end()) payload["sessionToken"] = it->second;
        return payload;
    }

private:
    std::map<std::string, std::string> tokens_;
};

}  // namespace tp::server::test
