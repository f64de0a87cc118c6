#pragma once

#include "core/NumberCulture.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace tp {

// Formatting and tolerant JSON readers of the Andar Bahar screens. Stateless; every operation is class-wide.
class CommanUtility {
public:
    // Short form with M (millions) and B (billions).
    static std::string FormatNumber(double v, const NumberCulture& culture = {});
    // "mm : ss" of a number of seconds; the rounded seconds are not carried into the minutes (59.5 → "00 : 60").
    static std::string TimerFormat(float t);

    // The JSON text of the key's value with every leading and trailing double quote removed, or defVal when the
    // object lacks the key.
    static std::string checkSTRINGParseAndGetValue(const nlohmann::json& obj, std::string_view key,
                                                   const std::string& defVal);
    // That text as a 32-bit integer (white space and a sign allowed); 0 when it is not one; defVal when absent.
    static std::int32_t checkINTParseAndGetValue(const nlohmann::json& obj, std::string_view key, std::int32_t defVal);
    // That text as a 64-bit float (decimal point and exponent allowed); 0 when it is not one; defVal when absent.
    static double checkDOUBLEParseAndGetValue(const nlohmann::json& obj, std::string_view key, double defVal);
    // The key's value, or a new empty array when absent.
    static nlohmann::json checkJSONArr_ParseAndGetValue(const nlohmann::json& obj, std::string_view key);
};

}  // namespace tp
