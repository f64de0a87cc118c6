#pragma once

#include <optional>
#include <string>

namespace tp::server {

// The game variation of a variation table ("var_type"); None on every other table.
enum class Variation { None, Muflis, AK47, LowJoker, HighJoker };

// "muflis", "AK47", "LowJoker", "HighJoker"; empty for None.
std::string VariationName(Variation variation);
// Only the four variation words; anything else is no variation.
std::optional<Variation> ParseVariation(const std::string& word);

}  // namespace tp::server
