/*
 * Holds the payload of a player answer as one flat record and pairs each member with its JSON key.
 * PlayerData nests it under "response"; from there RecordMapper walks the list that Fields()
 * returns, looks each key up by exact name and converts the value to the member's type. A key the
 * answer lacks leaves the member at its initial value, so code reading a member must accept an
 * empty text, false or 0 as "not sent".
 */
#pragma once

#include "core/JsonRecord.h"
#include "core/SlotsDataResponse.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace tp {

// The payload of the player answers; each endpoint fills only the fields it knows.
struct PlayerDataResponse : JsonRecord<PlayerDataResponse> {
    std::string pinkyURL;
    std::string playerId;
    // Chip counts kept as text take either JSON form: a number 500 and a text "500" both end up as
    // "500", while null gives an empty text. Parse them before doing arithmetic.
    std::string chips;
    // The initializers on the flags and numbers are what a caller sees when the key is absent,
    // because the mapper then does not touch the member. A flag sent as text is true only for
    // "true" in any letter case, so the text "1" reads as false.
    bool sittingTable = false;
    bool isActive = false;
    bool hasCards = false;
    // A 0 here may be a sent 0, an absent key, text that is not a whole number, or a value outside
    // 32 bits such as 2147483648.
    std::int32_t position = 0;
    std::int32_t turn = 0;
    bool isBlind = false;
    // Anything but a JSON array leaves this empty. Inside an array an element that cannot be
    // converted becomes an empty text but keeps its place, so indexes still match the answer.
    std::vector<std::string> cards;
    std::string amount;
    std::string timer;
    // A JSON number 12.9 is cut to 12, but the text "12.9" gives 0, since text must be a whole
    // integer to count.
    std::int64_t totalAmount = 0;
    std::string msg;
    std::int32_t blind = 0;
    std::string chaalAmountLimit;
    std::string bootedAmountChips;
    std::string tableAmountLimit;
    std::string type;
    std::string forcesideshow;
    std::string join_number;
    std::string variation;
    std::string user_id;
    std::string facebook;
    std::string name;
    std::string uid;
    std::string tempname;
    std::string timediff;
    std::string lastbonus;
    std::string reward;
    std::string tbid;
    std::string host;
    std::string port;
    std::string proto;
    std::string winChips;
    std::string version;
    std::string seconds;
    std::string rank;
    std::string winAmount;
    std::string profile;
    std::string deviceId;
    std::string vip;
    std::string maxSlotChaalAmount;
    std::string vipDetail;
    std::string fbChips;
    std::string imageUrl;
    std::string promotionalURLString;
    std::string fbMultiMsg;
    // A record of its own, mapped through its own field list. It may arrive as an object or as
    // text holding one; otherwise its fields stay empty.
    SlotsDataResponse slotRewards;
    // RequestEnvelope searches the decrypted answer for this key's name to keep the token out of
    // the debug log, so the key must stay the same in both places.
    std::string sessionToken;  // the login's proof, sent back with every player-bound request

    // A member without an entry here is silently neither read nor written. Reading goes by key, so
    // the order of entries matters for writing, where it becomes the order of the JSON keys.
    static auto Fields() {
        // The tuple holds pointers to members rather than values, which lets one static list serve
        // any instance and both directions. Each entry keeps its member's type, and that type
        // selects the conversion.
        return std::make_tuple(
            Field("pinkyURL", &PlayerDataResponse::pinkyURL), Field("playerId", &PlayerDataResponse::playerId),
            Field("chips", &PlayerDataResponse::chips), Field("sittingTable", &PlayerDataResponse::sittingTable),
            Field("isActive", &PlayerDataResponse::isActive), Field("hasCards", &PlayerDataResponse::hasCards),
            Field("position", &PlayerDataResponse::position), Field("turn", &PlayerDataResponse::turn),
            Field("isBlind", &PlayerDataResponse::isBlind), Field("cards", &PlayerDataResponse::cards),
            Field("amount", &PlayerDataResponse::amount), Field("timer", &PlayerDataResponse::timer),
            Field("totalAmount", &PlayerDataResponse::totalAmount), Field("msg", &PlayerDataResponse::msg),
            Field("blind", &PlayerDataResponse::blind),
            Field("chaalAmountLimit", &PlayerDataResponse::chaalAmountLimit),
            Field("bootedAmountChips", &PlayerDataResponse::bootedAmountChips),
            Field("tableAmountLimit", &PlayerDataResponse::tableAmountLimit), Field("type", &PlayerDataResponse::type),
            Field("forcesideshow", &PlayerDataResponse::forcesideshow),
            Field("join_number", &PlayerDataResponse::join_number), Field("variation", &PlayerDataResponse::variation),
            Field("user_id", &PlayerDataResponse::user_id), Field("facebook", &PlayerDataResponse::facebook),
            Field("name", &PlayerDataResponse::name), Field("uid", &PlayerDataResponse::uid),
            Field("tempname", &PlayerDataResponse::tempname), Field("timediff", &PlayerDataResponse::timediff),
            Field("lastbonus", &PlayerDataResponse::lastbonus), Field("reward", &PlayerDataResponse::reward),
            Field("tbid", &PlayerDataResponse::tbid), Field("host", &PlayerDataResponse::host),
            Field("port", &PlayerDataResponse::port), Field("proto", &PlayerDataResponse::proto),
            Field("winChips", &PlayerDataResponse::winChips), Field("version", &PlayerDataResponse::version),
            Field("seconds", &PlayerDataResponse::seconds), Field("rank", &PlayerDataResponse::rank),
            Field("winAmount", &PlayerDataResponse::winAmount), Field("profile", &PlayerDataResponse::profile),
            Field("deviceId", &PlayerDataResponse::deviceId), Field("vip", &PlayerDataResponse::vip),
            Field("maxSlotChaalAmount", &PlayerDataResponse::maxSlotChaalAmount),
            Field("vipDetail", &PlayerDataResponse::vipDetail), Field("fbChips", &PlayerDataResponse::fbChips),
            Field("imageUrl", &PlayerDataResponse::imageUrl),
            Field("promotionalURLString", &PlayerDataResponse::promotionalURLString),
            Field("fbMultiMsg", &PlayerDataResponse::fbMultiMsg),
            Field("slotRewards", &PlayerDataResponse::slotRewards),
            Field("sessionToken", &PlayerDataResponse::sessionToken));
    }
};

}  // namespace tp
