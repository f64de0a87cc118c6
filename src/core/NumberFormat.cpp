/*
 * Turns integer chip amounts into display text by choosing a unit, dividing by it and handing the
 * quotient to NumberPattern with a matching pattern. The short form truncates to three digits
 * first, while the two table forms use the amount as given and fall back to full digits with
 * Indian commas. Thresholds are tested from the largest down, so the order of the branches selects
 * the unit.
 */
#include "core/NumberFormat.h"

#include "core/NumberPattern.h"

namespace tp {

namespace {

constexpr std::int64_t THOUSAND = 1'000;
constexpr std::int64_t LAKH = 100'000;
constexpr std::int64_t CRORE = 10'000'000;
constexpr std::int64_t LAKH_CRORE = 1'000'000'000'000;

std::string Scaled(std::int64_t num, std::int64_t divisor, std::string_view pattern, const NumberCulture& culture) {
    return NumberPattern::Format(static_cast<double>(num) / static_cast<double>(divisor), pattern, culture);
}

}  // namespace

std::int64_t NumberFormat::MaxThreeSignificantDigits(std::int64_t x) {
    if (x <= 0) {
        return x;
    }
    // The digit count in integers: a floating log10 rounds up just below powers of ten (999…9 would lose a digit).
    int d = 0;
    for (std::int64_t rest = x; rest >= 10; rest /= 10) {
        ++d;
    }
    // Here d is one less than the digit count, so 987654 gives d = 5, u = 1000 and the result
    // 987000. Below 1000 the loop does not run and the amount stays whole.
    std::int64_t u = 1;
    for (int i = 0; i < d - 2; ++i) {
        u *= 10;
    }
    return (x / u) * u;
}

std::string NumberFormat::IndianCommas(std::int64_t num) {
    if (num < 0) return NumberPattern::Group(std::to_string(num), {3, 2}, ",");
    // Amounts are formatted for every seat of every message: straight into one buffer, from the right.
    char out[32];
    char* at = out + sizeof out;
    int placed = 0;
    // The loop runs at least once so that 0 gives "0". A comma goes in ahead of the 4th, 6th, 8th
    // digit and so on from the right: 1234567 becomes 12,34,567.
    do {
        if (placed == 3 || (placed > 3 && (placed - 3) % 2 == 0)) *--at = ',';
        *--at = static_cast<char>('0' + num % 10);
        num /= 10;
        ++placed;
    } while (num > 0);
    return std::string(at, static_cast<std::size_t>(out + sizeof out - at));
}

std::string NumberFormat::FormatNumber(std::int64_t num) const {
    // Truncating first keeps rounding from reaching the next unit: 9,999,999 becomes 9,990,000 and
    // shows 99.9L, not 100.0L.
    std::int64_t n = MaxThreeSignificantDigits(num);
    if (n <= 0) {
        return "0";
    }
    if (n >= LAKH_CRORE) {
        return Scaled(n, LAKH_CRORE, "0.00L Cr", culture_);
    }
    if (n >= 1000 * CRORE) {
        return Scaled(n, CRORE, "#,#Cr", culture_);
    }
    if (n >= 10 * CRORE) {
        return Scaled(n, CRORE, "0.0Cr", culture_);
    }
    if (n >= CRORE) {
        return Scaled(n, CRORE, "0.00Cr", culture_);
    }
    if (n >= 10 * LAKH) {
        return Scaled(n, LAKH, "0.0L", culture_);
    }
    if (n >= LAKH) {
        return Scaled(n, LAKH, "0.00L", culture_);
    }
    if (n >= THOUSAND) {
        return Scaled(n, THOUSAND, "0.0K", culture_);
    }
    return NumberPattern::Format(static_cast<double>(n), "#,#", culture_);
}

std::string NumberFormat::FormatNumberOnTable(std::int64_t num) const {
    if (num <= 0) {
        return "0";
    }
    if (num >= LAKH_CRORE) {
        return Scaled(num, LAKH_CRORE, "0.00L Cr", culture_);
    }
    if (num >= 100 * CRORE) {
        return Scaled(num, CRORE, "#,#Cr", culture_);
    }
    return IndianCommas(num);
}

std::string NumberFormat::FormatNumberOnTableInfo(std::int64_t num) const {
    if (num <= 0) {
        return "0";
    }
    if (num >= LAKH_CRORE) {
        return Scaled(num, LAKH_CRORE, "0.00L Cr", culture_);
    }
    if (num >= 1000 * CRORE) {
        return Scaled(num, CRORE, "#,#Cr", culture_);
    }
    // Without truncation the pattern rounds instead: 19,960,000 is 1.996 crore and shows 2.0Cr.
    if (num >= CRORE) {
        return Scaled(num, CRORE, "0.0Cr", culture_);
    }
    return IndianCommas(num);
}

}  // namespace tp
