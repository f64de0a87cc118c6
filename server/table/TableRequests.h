#pragma once

#include <optional>
#include <string>

namespace tp::server {

// Bodies of the client events, checked field by field; any other shape is refused (nullopt).
struct PlayerLogin {
    std::string tbid, playerId, type, tblBootedAmount;
    std::string sessionToken;  // empty when the body has none
};
struct ChatLine {
    std::string playerId, messages;
};
struct GiftItems {
    std::string type, firstPerson, secondPerson, itemNumber;
};

class TableRequests {
public:
    static constexpr size_t MAX_CHAT_BYTES = 200;

    static std::optional<PlayerLogin> ParsePlayerLogin(const std::string& body);
    // `multiplier` "1" or "2".
    static std::optional<int> ParseMultiplier(const std::string& body);
    static std::optional<std::string> ParseVariation(const std::string& body);
    // Any length; the table refuses lines over MAX_CHAT_BYTES.
    static std::optional<ChatLine> ParseChat(const std::string& body);
    // "local" items name a bundle (letters, digits, '_', '-', '.'); others are list indices 0..999.
    static std::optional<GiftItems> ParseGift(const std::string& body);
};

}  // namespace tp::server
