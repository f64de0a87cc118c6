/*
 * Cuts a guest's name down for the other players and puts the whole one back for its owner. Shown
 * makes the short form, while ForViewer patches the viewer's own entries in an outgoing message.
 * Names of facebook players pass through both untouched.
 */
#include "server/table/GuestNames.h"

#include <string_view>

namespace tp::server {
namespace {

// The client's blanks: the space and \t to \r.
bool IsBlank(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsOwnEntry(const nlohmann::json& entry, const std::string& playerId) {
    // An entry without a name is no match: ForViewer reads the name through a const reference,
    // where a missing key may not be indexed.
    if (!entry.is_object() || !entry.contains("name")) return false;
    auto id = entry.find("playerId");
    return id != entry.end() && id->is_string() && id->get_ref<const std::string&>() == playerId;
}

}  // namespace

std::string GuestNames::Shown(const PlayerInfo& player) {
    if (player.facebook) return player.name;
    std::string_view name = player.name;
    while (!name.empty() && IsBlank(static_cast<unsigned char>(name.front())))
        name.remove_prefix(1);
    // Whole UTF-8 characters only: continuation bytes stay with their lead byte.
    std::size_t end = 0;
    for (std::size_t taken = 0; end < name.size() && taken < SHOWN_CHARACTERS; ++taken) {
        ++end;
        // For the bytes C3 A9 (one character), A9 & C0 is 80, so A9 is taken along with C3.
        while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
            ++end;
    }
    return std::string(name.substr(0, end));
}

std::optional<nlohmann::json> GuestNames::ForViewer(const nlohmann::json& message, const PlayerInfo& viewer) {
    if (viewer.facebook) return std::nullopt;
    auto entries = message.find("response");
    if (entries == message.end() || !entries->is_array()) return std::nullopt;
    std::optional<nlohmann::json> own;
    for (std::size_t i = 0; i < entries->size(); ++i) {
        if (!IsOwnEntry((*entries)[i], viewer.playerId) || (*entries)[i]["name"] == viewer.name) continue;
        // The message is copied at the first entry that needs the name, so one without such an
        // entry costs no copy.
        if (!own) own = message;
        (*own)["response"][i]["name"] = viewer.name;
    }
    return own;
}

}  // namespace tp::server
