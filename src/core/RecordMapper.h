#pragma once

#include <nlohmann/json.hpp>

#include <bitset>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace tp {

// One mapped field of a record: its JSON key and the member it fills.
template <class T, class M>
struct RecordField {
    const char* name;
    M T::*member;
};

template <class T, class M>
constexpr RecordField<T, M> Field(const char* name, M T::*member) {
    return {name, member};
}

// A record lists its fields, in declaration order, from a class-wide Fields().
template <class T>
concept MappedRecord = requires {
    T::Fields();
};

// Maps JSON onto plain records by exact key name and back. Absent keys leave the empty value; a value of another
// JSON type than the field's is converted where the meaning is plain (a number sent as text, a flag sent as
// "true") and otherwise gives the empty value. Nothing here throws.
class RecordMapper {
public:
    // The text must be one JSON object; anything else gives nullopt.
    template <MappedRecord T>
    static std::optional<T> FromText(std::string_view text) {
        try {
            auto root = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
            if (root.is_discarded() || !root.is_object()) {
                return std::nullopt;
            }
            return FromObject<T>(root);
        } catch (...) {
            return std::nullopt;
        }
    }

    // A value that is not an object (nor text holding one) gives a record of empty fields.
    template <MappedRecord T>
    static T FromObject(const nlohmann::json& value) {
        T record{};
        if (value.is_string()) {
            auto inner = nlohmann::json::parse(value.get_ref<const std::string&>(), nullptr, false);
            if (!inner.is_discarded() && inner.is_object()) {
                ReadFields(inner, record);
            }
            return record;
        }
        if (value.is_object()) {
            ReadFields(value, record);
        }
        return record;
    }

    template <MappedRecord T>
    static nlohmann::ordered_json ToObject(const T& record) {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        std::apply([&](const auto&... field) { (Write(out[field.name], record.*(field.member)), ...); }, T::Fields());
        if constexpr (requires(nlohmann::ordered_json & o) { record.WriteExtra(o); }) {
            record.WriteExtra(out);
        }
        return out;
    }

    // Compact text (no white space between tokens); text that is not valid UTF-8 is replaced, never thrown on.
    static std::string Dump(const nlohmann::ordered_json& value);
    static std::string Dump(const nlohmann::json& value);

    // Field conversions, usable on their own for loose JSON.
    static std::string ReadString(const nlohmann::json& value);
    static bool ReadBool(const nlohmann::json& value);
    static std::int64_t ReadInt64(const nlohmann::json& value);
    static std::int32_t ReadInt32(const nlohmann::json& value);
    // Whole text as a decimal integer (white space around and a sign allowed); nullopt when it is not one.
    static std::optional<std::int64_t> ParseInt64(std::string_view text);
    // Whole text as a finite decimal number (white space, sign, decimal point and exponent allowed).
    static std::optional<double> ParseDouble(std::string_view text);

private:
    template <class T>
    static void ReadFields(const nlohmann::json& obj, T& record) {
        ReadEach(obj, record, T::Fields(), std::make_index_sequence<std::tuple_size_v<decltype(T::Fields())>>{});
        if constexpr (requires(const nlohmann::json& o) { record.ReadExtra(o); }) {
            record.ReadExtra(obj);
        }
    }

    template <class T, class Tuple, std::size_t... I>
    static void ReadEach(const nlohmann::json& obj, T& record, const Tuple& fields, std::index_sequence<I...>) {
        (ReadOne<I>(obj, record, std::get<I>(fields)), ...);
    }

    template <std::size_t I, class T, class F>
    static void ReadOne(const nlohmann::json& obj, T& record, const F& field) {
        auto it = obj.find(field.name);
        if (it == obj.end()) {
            return;
        }
        Read(*it, record.*(field.member));
        // Records that must tell an absent key from an empty value keep a bit per field.
        if constexpr (requires { record.present.set(I); }) {
            record.present.set(I);
        }
    }

    static void Read(const nlohmann::json& v, std::string& out) { out = ReadString(v); }
    static void Read(const nlohmann::json& v, bool& out) { out = ReadBool(v); }
    static void Read(const nlohmann::json& v, std::int32_t& out) { out = ReadInt32(v); }
    static void Read(const nlohmann::json& v, std::int64_t& out) { out = ReadInt64(v); }
    template <MappedRecord R>
    static void Read(const nlohmann::json& v, R& out) {
        out = FromObject<R>(v);
    }
    template <class E>
    static void Read(const nlohmann::json& v, std::vector<E>& out) {
        out.clear();
        if (!v.is_array()) {
            return;
        }
        out.resize(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            Read(v[i], out[i]);
        }
    }

    static void Write(nlohmann::ordered_json& out, const std::string& v) { out = v; }
    static void Write(nlohmann::ordered_json& out, bool v) { out = v; }
    static void Write(nlohmann::ordered_json& out, std::int32_t v) { out = v; }
    static void Write(nlohmann::ordered_json& out, std::int64_t v) { out = v; }
    template <MappedRecord R>
    static void Write(nlohmann::ordered_json& out, const R& v) {
        out = ToObject(v);
    }
    template <class E>
    static void Write(nlohmann::ordered_json& out, const std::vector<E>& v) {
        out = nlohmann::ordered_json::array();
        for (const auto& e : v) {
            Write(out.emplace_back(), e);
        }
    }
};

}  // namespace tp
