/*
 * Holds one entry of a table message as a flat record in which different messages may fill
 * different members. Fields() binds JSON keys to members, and its order also numbers the bits of
 * present: Has() looks a key up in the name list built from Fields() and tests the bit at the same
 * index. A reader asks Has() first and then takes the member, since an empty member alone does not
 * tell a missing key from an empty value.
 */
#pragma once

#include "core/CardsArray.h"
#include "core/JsonRecord.h"

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace tp {

// One entry of a table message. Every value travels as text except the cards and MMmode.
struct TableResponseDataResponse : JsonRecord<TableResponseDataResponse> {
    // Bit numbers follow the position in Fields(), counted from 0: playerId is bit 0, cards is bit
    // 9 and MMmode is bit 46.
    std::string playerId;
    // Amounts stay text here, so arithmetic needs a conversion first; an empty string may mean a
    // missing key, which Has("chips") settles.
    std::string chips;
    std::string sittingTable;
    std::string isActive;
    std::string hasCards;
    std::string position;
    std::string turn;
    std::string dealer;
    std::string isBlind;
    // The one nested member: its elements are records of their own type, so a change to the shape
    // of a card belongs in CardsArray and not in this list.
    std::vector<CardsArray> cards;
    std::string amount;
    std::string timer;
    std::string maxTimer;
    std::string totalAmount;
    std::string msg;
    std::string blind;
    std::string chaalAmountLimit;
    std::string bootedAmountChips;
    std::string tableAmountLimit;
    std::string type;
    // Has() compares letter by letter with case, and the keys differ in style:
    // Has("forcesideshow") can be true, while Has("forceSideShow") is false for any message
    // because no field has that spelling.
    std::string forcesideshow;
    std::string rewardForceSideShow;
    std::string join_number;
    std::string variation;
    std::string user_id;
    std::string facebook;
    std::string name;
    std::string tempname;
    std::string timediff;
    std::string lastbonus;
    std::string reward;
    std::string private_table_code;
    std::string messages;
    std::string var_type;
    std::string preAmount;
    std::string firstPerson;
    std::string secondPerson;
    std::string itemNumber;
    std::string sideShow;
    std::string sstimer;
    std::string ssmaxTimer;
    std::string force;
    std::string maxBlind;
    std::string profile;
    std::string forceDeduct;
    std::string newVip;
    // Starts at 0 so that an entry without the key still holds a defined number; Has("MMmode")
    // tells a 0 that was sent from this default.
    std::int32_t MMmode = 0;
    // Which keys the message carried: a seat takes only the values its entry names.
    std::bitset<47> present;

    // True when the entry carried the key (a field name of this record).
    bool Has(std::string_view key) const;

    // A new key needs its Field here and both sizes raised from 47: FieldNames() returns an array
    // of exactly 47 names, so a 48th Field stops the build there, and a bitset left at 47 would
    // make test(47) throw std::out_of_range. The index links names to bits, so whatever sets
    // present has to count in this same order.
    static auto Fields() {
        return std::make_tuple(
            Field("playerId", &TableResponseDataResponse::playerId), Field("chips", &TableResponseDataResponse::chips),
            Field("sittingTable", &TableResponseDataResponse::sittingTable),
            Field("isActive", &TableResponseDataResponse::isActive),
            Field("hasCards", &TableResponseDataResponse::hasCards),
            Field("position", &TableResponseDataResponse::position), Field("turn", &TableResponseDataResponse::turn),
            Field("dealer", &TableResponseDataResponse::dealer), Field("isBlind", &TableResponseDataResponse::isBlind),
            Field("cards", &TableResponseDataResponse::cards), Field("amount", &TableResponseDataResponse::amount),
            Field("timer", &TableResponseDataResponse::timer), Field("maxTimer", &TableResponseDataResponse::maxTimer),
            Field("totalAmount", &TableResponseDataResponse::totalAmount),
            Field("msg", &TableResponseDataResponse::msg), Field("blind", &TableResponseDataResponse::blind),
            Field("chaalAmountLimit", &TableResponseDataResponse::chaalAmountLimit),
            Field("bootedAmountChips", &TableResponseDataResponse::bootedAmountChips),
            Field("tableAmountLimit", &TableResponseDataResponse::tableAmountLimit),
            Field("type", &TableResponseDataResponse::type),
            Field("forcesideshow", &TableResponseDataResponse::forcesideshow),
            Field("rewardForceSideShow", &TableResponseDataResponse::rewardForceSideShow),
            Field("join_number", &TableResponseDataResponse::join_number),
            Field("variation", &TableResponseDataResponse::variation),
            Field("user_id", &TableResponseDataResponse::user_id),
            Field("facebook", &TableResponseDataResponse::facebook), Field("name", &TableResponseDataResponse::name),
            Field("tempname", &TableResponseDataResponse::tempname),
            Field("timediff", &TableResponseDataResponse::timediff),
            Field("lastbonus", &TableResponseDataResponse::lastbonus),
            Field("reward", &TableResponseDataResponse::reward),
            Field("private_table_code", &TableResponseDataResponse::private_table_code),
            Field("messages", &TableResponseDataResponse::messages),
            Field("var_type", &TableResponseDataResponse::var_type),
            Field("preAmount", &TableResponseDataResponse::preAmount),
            Field("firstPerson", &TableResponseDataResponse::firstPerson),
            Field("secondPerson", &TableResponseDataResponse::secondPerson),
            Field("itemNumber", &TableResponseDataResponse::itemNumber),
            Field("sideShow", &TableResponseDataResponse::sideShow),
            Field("sstimer", &TableResponseDataResponse::sstimer),
            Field("ssmaxTimer", &TableResponseDataResponse::ssmaxTimer),
            Field("force", &TableResponseDataResponse::force), Field("maxBlind", &TableResponseDataResponse::maxBlind),
            Field("profile", &TableResponseDataResponse::profile),
            Field("forceDeduct", &TableResponseDataResponse::forceDeduct),
            Field("newVip", &TableResponseDataResponse::newVip), Field("MMmode", &TableResponseDataResponse::MMmode));
    }
};

}  // namespace tp
