#pragma once

#include "core/JsonRecord.h"

#include <nlohmann/json.hpp>

#include <string>
#include <tuple>

namespace tp {

// One card of a hand. Its picture is named type + "-" + rank.
struct CardsArray : JsonRecord<CardsArray> {
    std::string rank;
    std::string type;  // the suit word
    // A card object of a variation game may carry the key "var": the card is that game's joker. Only the key's
    // presence counts.
    bool var = false;

    std::string CardName() const { return type + "-" + rank; }

    static auto Fields() { return std::make_tuple(Field("rank", &CardsArray::rank), Field("type", &CardsArray::type)); }

    void ReadExtra(const nlohmann::json& obj) { var = obj.contains("var"); }
    void WriteExtra(nlohmann::ordered_json& obj) const {
        if (var) {
            obj["var"] = "1";
        }
    }
};

}  // namespace tp
