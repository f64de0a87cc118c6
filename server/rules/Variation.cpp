/*
 * Maps variations to their words and back; parsing compares against VariationName, so each
 * spelling is kept in one place.
 */
#include "server/rules/Variation.h"

namespace tp::server {

std::string VariationName(Variation variation) {
    switch (variation) {
        case Variation::Muflis:
            return "muflis";
        case Variation::AK47:
            return "AK47";
        case Variation::LowJoker:
            return "LowJoker";
        case Variation::HighJoker:
            return "HighJoker";
        case Variation::None:
            break;
    }
    return "";
}

std::optional<Variation> ParseVariation(const std::string& word) {
    // None is left out, so no word parses to it. The match is case-sensitive: "ak47" is refused.
    for (auto v : {Variation::Muflis, Variation::AK47, Variation::LowJoker, Variation::HighJoker}) {
        if (word == VariationName(v)) return v;
    }
    return std::nullopt;
}

}  // namespace tp::server
