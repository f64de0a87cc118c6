/*
 * Turns the JSON bodies of client events into typed requests, or nullopt for a body that breaks a
 * rule. Each parser first gets an object from Object, then pulls its fields through Text, and
 * builds its result only once the checks pass. No state is kept between calls.
 */
#include "server/table/TableRequests.h"

#include "server/rules/Variation.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace tp::server {
namespace {

// Parsing with exceptions turned off yields a discarded value for malformed text, so bad input
// ends as nullopt rather than a throw. Valid JSON that is not an object, such as [1], is refused
// too.
std::optional<nlohmann::json> Object(const std::string& body) {
    auto j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

// A string field; the client sends every value as text.
std::optional<std::string> Text(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

std::optional<PlayerLogin> TableRequests::ParsePlayerLogin(const std::string& body) {
    auto j = Object(body);
    if (!j) return std::nullopt;
    auto tbid = Text(*j, "tbid"), id = Text(*j, "playerId"), type = Text(*j, "type");
    auto boot = Text(*j, "tblBootedAmount");
    // The four fields must be present as strings, but only the player id must be non-empty. A
    // missing or non-text session token becomes an empty string instead of refusing the login.
    if (!tbid || !id || !type || !boot || id->empty()) return std::nullopt;
    return PlayerLogin{*tbid, *id, *type, *boot, Text(*j, "sessionToken").value_or("")};
}

std::optional<int> TableRequests::ParseMultiplier(const std::string& body) {
    auto j = Object(body);
    if (!j) return std::nullopt;
    auto m = Text(*j, "multiplier");
    // An empty optional never equals a literal, so a missing or numeric multiplier falls through
    // to nullopt.
    if (m == "1") return 1;
    if (m == "2") return 2;
    return std::nullopt;
}

std::optional<std::string> TableRequests::ParseVariation(const std::string& body) {
    auto j = Object(body);
    if (!j) return std::nullopt;
    auto v = Text(*j, "var_type");
    // The qualified name reaches the namespace's function; unqualified, it would find this method.
    // The text is returned as received, not the parsed value.
    if (!v || !tp::server::ParseVariation(*v)) return std::nullopt;
    return v;
}

std::optional<ChatLine> TableRequests::ParseChat(const std::string& body) {
    auto j = Object(body);
    if (!j) return std::nullopt;
    auto id = Text(*j, "playerId"), text = Text(*j, "messages");
    if (!id || !text || text->empty()) return std::nullopt;
    return ChatLine{*id, *text};
}

std::optional<GiftItems> TableRequests::ParseGift(const std::string& body) {
    auto j = Object(body);
    if (!j) return std::nullopt;
    auto type = Text(*j, "type"), first = Text(*j, "firstPerson"), second = Text(*j, "secondPerson");
    auto item = Text(*j, "itemNumber");
    if (!type || !first || !second || !item || item->empty() || item->size() > 64) return std::nullopt;
    const bool local = *type == "local";
    // The unsigned char parameter keeps bytes above 127 within the range the cctype functions
    // accept.
    const bool ok = std::all_of(item->begin(), item->end(), [local](unsigned char c) {
        return local ? (std::isalnum(c) || c == '_' || c == '-' || c == '.') : std::isdigit(c) != 0;
    });
    // For non-local items "999" passes, while "1000" is too long and "-1" has a non-digit.
    if (!ok || (!local && item->size() > 3)) return std::nullopt;
    return GiftItems{*type, *first, *second, *item};
}

}  // namespace tp::server
