#pragma once

#include <string>
#include <vector>

namespace tp {

// The device's number culture as the platform reports it: decimal point, group separator and group sizes
// (counted from the decimal point leftwards; the last size repeats, a size of 0 ends grouping).
struct NumberCulture {
    std::string decimalSeparator = ".";
    std::string groupSeparator = ",";
    std::vector<int> groupSizes = {3};
};

}  // namespace tp
