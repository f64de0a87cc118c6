/*
 * Converts loosely typed JSON values into the fixed types of record fields, and JSON trees into
 * compact text. The mapping templates in the header choose a reader by the member's type; the
 * readers here switch on the JSON type actually received and fall back to an empty text, false or
 * 0. Numbers sent as text pass through one strict parser that accepts the whole text or nothing.
 * No state is kept between calls.
 */
#include "core/RecordMapper.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace tp {

namespace {

// Returns a view into the caller's characters, so it must not outlive them. The casts to unsigned
// char are needed because isspace is undefined for negative char values, which UTF-8 bytes can be.
std::string_view TrimSpace(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// The size check comes first so that b[i] stays in range.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// A template because json and ordered_json are distinct types with the same dump call.
template <class J>
std::string DumpCompact(const J& value) {
    try {
        // The replace handler puts U+FFFD where the bytes are not UTF-8; the default handler would
        // throw there.
        return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (...) {
        // An empty result can only mean failure, since even an empty JSON text dumps as two
        // quotes.
        return {};
    }
}

// from_chars over the whole trimmed text, with the leading "+" it does not take itself.
template <class N>
std::optional<N> ParseWhole(std::string_view text) {
    text = TrimSpace(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without this check "+-5" would lose its plus and then parse as -5.
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    N value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Comparing the end pointer rejects trailing characters: "12abc" stops after "12" and gives
    // nullopt. Overflow is reported through ec, and a lone "+" is caught as empty text.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::string RecordMapper::Dump(const nlohmann::ordered_json& value) {
    return DumpCompact(value);
}

std::string RecordMapper::Dump(const nlohmann::json& value) {
    return DumpCompact(value);
}

std::optional<std::int64_t> RecordMapper::ParseInt64(std::string_view text) {
    return ParseWhole<std::int64_t>(text);
}

std::optional<double> RecordMapper::ParseDouble(std::string_view text) {
    auto value = ParseWhole<double>(text);
    // from_chars also accepts "inf" and "nan" for a double, so those are filtered out here.
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

std::string RecordMapper::ReadString(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::string:
            return value.get_ref<const std::string&>();
        case nlohmann::json::value_t::number_integer:
            return std::to_string(value.get<std::int64_t>());
        // The JSON parser stores non-negative integers as unsigned and negative ones as signed, so
        // both cases occur in ordinary answers.
        case nlohmann::json::value_t::number_unsigned:
            return std::to_string(value.get<std::uint64_t>());
        case nlohmann::json::value_t::number_float:
        case nlohmann::json::value_t::boolean:
            return DumpCompact(value);
        // Null, arrays and objects have no plain text form.
        default:
            return {};
    }
}

bool RecordMapper::ReadBool(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::boolean:
            return value.get<bool>();
        case nlohmann::json::value_t::string:
            return EqualsNoCase(TrimSpace(value.get_ref<const std::string&>()), "true");
        case nlohmann::json::value_t::number_integer:
            return value.get<std::int64_t>() != 0;
        case nlohmann::json::value_t::number_unsigned:
            return value.get<std::uint64_t>() != 0;
        default:
            return false;
    }
}

std::int64_t RecordMapper::ReadInt64(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::number_integer:
            return value.get<std::int64_t>();
        case nlohmann::json::value_t::number_unsigned: {
            // A value above the signed maximum gives 0, because a cast would turn
            // 9223372036854775808 into a negative amount.
            auto u = value.get<std::uint64_t>();
            return u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                       ? static_cast<std::int64_t>(u)
                       : 0;
        }
        case nlohmann::json::value_t::number_float: {
            // Out of range (or not finite) is no amount at all; converting it would be undefined.
            double d = value.get<double>();
            // The largest int64, 2^63 - 1, has no exact double and would round up to 2^63, hence
            // the strict comparison with 2^63 itself. The cast then cuts toward zero: 12.9 gives
            // 12 and -12.9 gives -12.
            constexpr double LIMIT = 9223372036854775808.0;  // 2^63
            return std::isfinite(d) && d > -LIMIT && d < LIMIT ? static_cast<std::int64_t>(d) : 0;
        }
        case nlohmann::json::value_t::string:
            return ParseInt64(value.get_ref<const std::string&>()).value_or(0);
        case nlohmann::json::value_t::boolean:
            return value.get<bool>() ? 1 : 0;
        default:
            return 0;
    }
}

std::int32_t RecordMapper::ReadInt32(const nlohmann::json& value) {
    // Reading wide first makes the range check possible: 3000000000 gives 0 instead of wrapping to
    // -1294967296.
    std::int64_t wide = ReadInt64(value);
    if (wide < std::numeric_limits<std::int32_t>::min() || wide > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return static_cast<std::int32_t>(wide);
}

}  // namespace tp
