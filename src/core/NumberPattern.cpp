/*
 * Formats a double in three stages: Parse splits the pattern into literal text and digit counts,
 * Digits produces rounded decimal digits as text, and Format pads, groups and joins them. Rounding
 * works on decimal text rather than on the binary value, so noise beyond the requested precision
 * cannot tip a half the wrong way. The sign is kept apart until the end, because Digits takes only
 * a magnitude.
 */
#include "core/NumberPattern.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tp {

namespace {

// What Parse extracts: "0.00L Cr" gives an empty prefix, the suffix "L Cr", one integer digit, two
// fraction digits both required and allowed, and no grouping.
struct ParsedPattern {
    std::string prefix;
    std::string suffix;
    int minInteger = 0;   // integer digits always shown
    int minFraction = 0;  // fraction digits always shown
    int maxFraction = 0;  // fraction digits shown at most
    bool grouping = false;
};

bool IsDigitPlace(char c) {
    return c == '0' || c == '#';
}

ParsedPattern Parse(std::string_view pattern) {
    ParsedPattern p;
    std::size_t first = pattern.find_first_of("0#.");
    // With no digit place the whole pattern is literal text, and Format appends any nonzero
    // rounded integer after it.
    if (first == std::string_view::npos) {
        p.prefix = std::string(pattern);
        return p;
    }
    std::size_t last = pattern.find_last_of("0#.");
    p.prefix = std::string(pattern.substr(0, first));
    p.suffix = std::string(pattern.substr(last + 1));
    std::string_view body = pattern.substr(first, last - first + 1);
    std::size_t point = body.find('.');
    std::string_view integer = body.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view{} : body.substr(point + 1);

    bool seenZero = false;
    bool seenPlace = false;
    for (std::size_t i = 0; i < integer.size(); ++i) {
        char c = integer[i];
        if (c == '0') {
            seenZero = true;
        }
        if (IsDigitPlace(c)) {
            seenPlace = true;
            // From the first "0" on, every integer place is mandatory, even a "#" after it.
            if (seenZero) {
                ++p.minInteger;
            }
        } else if (c == ',' && seenPlace && i + 1 < integer.size() && IsDigitPlace(integer[i + 1])) {
            p.grouping = true;
        }
    }
    int places = 0;
    for (char c : fraction) {
        if (IsDigitPlace(c)) {
            ++places;
            if (c == '0') {
                // The last "0" sets the minimum, so "0.0#" requires one fraction digit and allows
                // two, while "0.#0" requires both.
                p.minFraction = places;
            }
        }
    }
    p.maxFraction = places;
    return p;
}

// The value's decimal digits, taken to `precision` significant digits and then rounded half away from zero at
// `fractionDigits` decimals: returns the integer digits (no leading zeros, possibly empty) and exactly
// `fractionDigits` fraction digits.
void Digits(double magnitude, int precision, int fractionDigits, std::string& integer, std::string& fraction) {
    integer.clear();
    fraction.assign(static_cast<std::size_t>(fractionDigits), '0');
    // Zero, infinity and NaN all leave the integer part empty and the fraction all zeros, so they
    // print alike.
    if (magnitude == 0.0 || !std::isfinite(magnitude)) {
        return;
    }
    // The same text as printf's "%.*e", without the locale and stream work of printf.
    char buf[64];
    // Scientific precision counts only digits after the point, hence precision - 1. One byte of
    // the buffer is held back for the terminator written below.
    const auto written =
        precision >= 1 ? std::to_chars(buf, buf + sizeof buf - 1, magnitude, std::chars_format::scientific, precision - 1)
                       : std::to_chars_result{buf, std::errc::invalid_argument};
    if (written.ec == std::errc()) {
        *written.ptr = '\0';
    } else {
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, magnitude);
    }
    // buf: d.ddddde[+-]xx
    std::string mantissa;
    const char* c = buf;
    for (; *c != 'e'; ++c) {
        if (*c != '.') {
            mantissa.push_back(*c);
        }
    }
    // For 12.3 the exponent is +01, so two mantissa digits stand before the point.
    int pointPos = std::atoi(c + 1) + 1;  // how many mantissa digits stand before the decimal point
    std::string intDigits;
    std::string fracDigits;
    // Values below 1 need zeros between the point and the mantissa: 0.05 has pointPos -1 and
    // yields the fraction "05" followed by zeros.
    if (pointPos <= 0) {
        fracDigits = std::string(static_cast<std::size_t>(-pointPos), '0') + mantissa;
    } else if (pointPos >= static_cast<int>(mantissa.size())) {
        intDigits = mantissa + std::string(static_cast<std::size_t>(pointPos) - mantissa.size(), '0');
    } else {
        intDigits = mantissa.substr(0, static_cast<std::size_t>(pointPos));
        fracDigits = mantissa.substr(static_cast<std::size_t>(pointPos));
    }
    // Keeps one digit beyond those shown, padding with zeros if needed, so the rounding test below
    // always has a digit to read.
    fracDigits.resize(static_cast<std::size_t>(fractionDigits) + 1, '0');
    // Halves away from zero: the first dropped digit alone decides.
    bool roundUp = fracDigits[static_cast<std::size_t>(fractionDigits)] >= '5';
    fracDigits.resize(static_cast<std::size_t>(fractionDigits));
    std::string all = intDigits + fracDigits;
    if (roundUp) {
        // The carry runs over integer and fraction digits as one string: 9.96 at one decimal
        // starts as "99", turns into "00", then gains a leading 1 and ends as 10.0.
        int i = static_cast<int>(all.size()) - 1;
        for (; i >= 0; --i) {
            if (all[i] == '9') {
                all[i] = '0';
            } else {
                ++all[i];
                break;
            }
        }
        if (i < 0) {
            all.insert(all.begin(), '1');
        }
    }
    // Splits from the right, since a carry can lengthen the integer part but the fraction length
    // is fixed.
    integer = all.substr(0, all.size() - fracDigits.size());
    fraction = all.substr(all.size() - fracDigits.size());
    std::size_t nonZero = integer.find_first_not_of('0');
    integer = nonZero == std::string::npos ? std::string{} : integer.substr(nonZero);
}

}  // namespace

std::string NumberPattern::Group(std::string_view digits, const std::vector<int>& groupSizes,
                                 std::string_view separator) {
    if (groupSizes.empty() || groupSizes.front() <= 0) {
        return std::string(digits);
    }
    std::string out;
    std::size_t end = digits.size();
    std::size_t sizeIndex = 0;
    std::vector<std::string_view> groups;
    while (end > 0) {
        // Past the end of the list the last size repeats, so sizes 3 and 2 cut 1234567 into 567,
        // 34 and 12.
        int size = groupSizes[std::min(sizeIndex, groupSizes.size() - 1)];
        // A size of 0 takes all remaining digits as one group. Stopping when the size equals what
        // is left avoids a leading separator.
        if (size <= 0 || static_cast<std::size_t>(size) >= end) {
            groups.push_back(digits.substr(0, end));
            break;
        }
        groups.push_back(digits.substr(end - static_cast<std::size_t>(size), static_cast<std::size_t>(size)));
        end -= static_cast<std::size_t>(size);
        ++sizeIndex;
    }
    // Groups were collected from the right, so they are written in reverse.
    for (std::size_t i = groups.size(); i-- > 0;) {
        out.append(groups[i]);
        if (i > 0) {
            out.append(separator);
        }
    }
    return out;
}

std::string NumberPattern::Format(double value, std::string_view pattern, const NumberCulture& culture, int precision) {
    ParsedPattern p = Parse(pattern);
    std::string integer;
    std::string fraction;
    Digits(std::fabs(value), precision, p.maxFraction, integer, fraction);
    // Drops trailing zeros only down to the required count: 1.50 under "0.0#" becomes 1.5.
    while (static_cast<int>(fraction.size()) > p.minFraction && !fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
    }
    // Judged on the rounded digits, so -0.04 under "0.0" prints 0.0 without a minus.
    bool nonZero =
        integer.find_first_not_of('0') != std::string::npos || fraction.find_first_not_of('0') != std::string::npos;
    // Padding comes before grouping so that added zeros are grouped too.
    while (static_cast<int>(integer.size()) < p.minInteger) {
        integer.insert(integer.begin(), '0');
    }
    if (p.grouping) {
        integer = Group(integer, culture.groupSizes, culture.groupSeparator);
    }
    std::string out;
    // The minus goes ahead of the literal prefix, not next to the digits.
    if (value < 0 && nonZero) {
        out.push_back('-');
    }
    out += p.prefix;
    out += integer;
    // With no fraction digits left the decimal separator is omitted too: 2 under "0.#" prints 2.
    if (!fraction.empty()) {
        out += culture.decimalSeparator;
        out += fraction;
    }
    out += p.suffix;
    return out;
}

}  // namespace tp
