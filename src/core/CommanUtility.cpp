/*
 * Shortens amounts and seconds for display and reads values from JSON objects whose fields may be
 * missing or typed loosely. The readers share one path: Find locates the key, QuoteStripped turns
 * the value into bare text, and RecordMapper parses that text as a number where one is wanted. No
 * state is kept between calls.
 */
#include "core/CommanUtility.h"

#include "core/NumberPattern.h"
#include "core/RecordMapper.h"

#include <cmath>
#include <limits>

namespace tp {

namespace {

// The pointer refers into obj and lasts only as long as obj is alive and unchanged. A key whose
// value is null counts as present, so the caller's default is not used for it.
const nlohmann::json* Find(const nlohmann::json& obj, std::string_view key) {
    if (!obj.is_object()) {
        return nullptr;
    }
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// Makes the number 12 and the string "12" read alike, since both become the text 12. Text made of
// nothing but quotes becomes empty.
std::string QuoteStripped(const nlohmann::json& value) {
    std::string text = RecordMapper::Dump(value);
    std::size_t begin = text.find_first_not_of('"');
    if (begin == std::string::npos) {
        return {};
    }
    std::size_t end = text.find_last_not_of('"');
    return text.substr(begin, end - begin + 1);
}

}  // namespace

// Thresholds run from the largest down and the first match wins; bigger amounts of a unit keep one
// decimal, not two. 2,500,000 gives "2.5M" and 250,000,000 gives "250M".
std::string CommanUtility::FormatNumber(double v, const NumberCulture& culture) {
    if (v >= 1e10) {
        return NumberPattern::Format(v / 1e9, "0.#B", culture);
    }
    if (v >= 1e9) {
        return NumberPattern::Format(v / 1e9, "0.##B", culture);
    }
    if (v >= 1e8) {
        return NumberPattern::Format(v / 1e6, "0.#M", culture);
    }
    if (v >= 1e6) {
        return NumberPattern::Format(v / 1e6, "0.##M", culture);
    }
    return NumberPattern::Format(v, "#,0", culture);
}

// 125 seconds give 2 whole minutes and a remainder of 5, so "02 : 05".
std::string CommanUtility::TimerFormat(float t) {
    float m = std::floor(t / 60.0f);
    // Halves go to the even neighbour (the default rounding mode of nearbyint).
    float s = std::nearbyint(std::fmod(t, 60.0f));
    constexpr int FLOAT_DIGITS = NumberPattern::FLOAT_PRECISION;
    return NumberPattern::Format(m, "00", {}, FLOAT_DIGITS) + " : " + NumberPattern::Format(s, "00", {}, FLOAT_DIGITS);
}

std::string CommanUtility::checkSTRINGParseAndGetValue(const nlohmann::json& obj, std::string_view key,
                                                       const std::string& defVal) {
    const nlohmann::json* value = Find(obj, key);
    return value ? QuoteStripped(*value) : defVal;
}

std::int32_t CommanUtility::checkINTParseAndGetValue(const nlohmann::json& obj, std::string_view key,
                                                     std::int32_t defVal) {
    const nlohmann::json* value = Find(obj, key);
    if (!value) {
        return defVal;
    }
    // Parsing at 64 bits first lets 3000000000 be recognised as too large and become 0 instead of
    // wrapping in the cast.
    auto parsed = RecordMapper::ParseInt64(QuoteStripped(*value));
    if (!parsed || *parsed < std::numeric_limits<std::int32_t>::min() ||
        *parsed > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return static_cast<std::int32_t>(*parsed);
}

double CommanUtility::checkDOUBLEParseAndGetValue(const nlohmann::json& obj, std::string_view key, double defVal) {
    const nlohmann::json* value = Find(obj, key);
    return value ? RecordMapper::ParseDouble(QuoteStripped(*value)).value_or(0) : defVal;
}

nlohmann::json CommanUtility::checkJSONArr_ParseAndGetValue(const nlohmann::json& obj, std::string_view key) {
    const nlohmann::json* value = Find(obj, key);
    // The caller gets its own copy. A value that is present but not an array is returned as it is.
    return value ? *value : nlohmann::json::array();
}

}  // namespace tp
