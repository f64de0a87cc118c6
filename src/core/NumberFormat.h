#pragma once

#include "core/NumberCulture.h"
#include "platform/engine/Component.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tp {

// Chip amounts in the Indian way: K thousands, L lakhs, Cr crores, L Cr lakh crores. A companion of the session
// object, reached as GameManager.format. Only the device culture is kept, for separators and group sizes.
class NumberFormat : public Component {
public:
    std::string_view TypeName() const override { return "NumberFormat"; }

    void SetCulture(NumberCulture culture) { culture_ = std::move(culture); }
    const NumberCulture& Culture() const { return culture_; }

    // Short form with at most three significant digits (seats, slots, store offers).
    std::string FormatNumber(std::int64_t num) const;
    // Full form with Indian commas (balances, pots).
    std::string FormatNumberOnTable(std::int64_t num) const;
    // Table-information form.
    std::string FormatNumberOnTableInfo(std::int64_t num) const;

    // The amount truncated to its three leading digits; not positive amounts stay as they are.
    static std::int64_t MaxThreeSignificantDigits(std::int64_t x);
    // Digits of a non-negative amount with commas 3, then 2 by 2 from the right, whatever the culture.
    static std::string IndianCommas(std::int64_t num);

private:
    NumberCulture culture_;
};

}  // namespace tp
