#include "core/TableResponseDataResponse.h"

#include <array>

namespace tp {

namespace {

// Field names in declaration order, built once from the field list.
const std::array<std::string_view, 47>& FieldNames() {
    static const auto names =
        std::apply([](const auto&... field) { return std::array<std::string_view, sizeof...(field)>{field.name...}; },
                   TableResponseDataResponse::Fields());
    return names;
}

}  // namespace

bool TableResponseDataResponse::Has(std::string_view key) const {
    const auto& names = FieldNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The first letter rules out nearly every other name before the text is compared.
        if (names[i].size() == key.size() && !key.empty() && names[i][0] == key[0] && names[i] == key) {
            return present.test(i);
        }
    }
    return false;
}

}  // namespace tp
