#pragma once

#include "core/NumberCulture.h"

#include <string>
#include <string_view>

namespace tp {

// Formats a number by a pattern: "0" a digit always shown, "#" a digit shown only when significant, "." the
// decimal point, "," between integer digit places turns on grouping; every other character is copied. The value
// is first taken to `precision` significant digits (15 for 64-bit floats, 7 for 32-bit ones, as the display
// does), then rounded to the digits the pattern shows, halves away from zero. Literal text may stand before the
// first and after the last digit place.
class NumberPattern {
public:
    static constexpr int DOUBLE_PRECISION = 15;
    static constexpr int FLOAT_PRECISION = 7;

    static std::string Format(double value, std::string_view pattern, const NumberCulture& culture = {},
                              int precision = DOUBLE_PRECISION);

    // Inserts `separator` into a run of decimal digits by the group sizes of a culture.
    static std::string Group(std::string_view digits, const std::vector<int>& groupSizes, std::string_view separator);
};

}  // namespace tp
