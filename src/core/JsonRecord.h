#pragma once

#include "core/RecordMapper.h"

#include <optional>
#include <string>
#include <string_view>

namespace tp {

// Gives a record its class-wide CreateFromJSON and its compact ToJSON.
template <class T>
struct JsonRecord {
    // nullopt when the text is not one JSON object.
    static std::optional<T> CreateFromJSON(std::string_view text) { return RecordMapper::FromText<T>(text); }
    // Every field, in declaration order, compact.
    std::string ToJSON() const { return RecordMapper::Dump(RecordMapper::ToObject(static_cast<const T&>(*this))); }
};

}  // namespace tp
