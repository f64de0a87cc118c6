#include "platform/net/SocketIoPacket.h"

#include "platform/net/JsonTextScan.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <system_error>
#include <vector>

namespace tp {

namespace {

constexpr std::string_view EVENT_PREFIX = "42";

std::string EncodeArray(const nlohmann::json& array) {
    std::string frame(EVENT_PREFIX);
    frame += SocketIoPacket::Dump(array);
    return frame;
}

// A strict JSON reader (RFC 8259, as nlohmann parses it). Checking stores nothing, cheap enough for the network
// thread, which only has to know whether a frame is an event and what it is called; given a target, the same pass
// builds the tree, quicker than a general parse. Iterative, so deep nesting cannot exhaust the stack.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    // An array whose first element is a string, then the end of the text; the raw string lands in rawName.
    // The second element's text, if any, lands in payload.
    bool EventArray(std::string_view& rawName, bool& escaped, std::string_view& payload) {
        SkipSpace();
        if (!Take('[')) return false;
        SkipSpace();
        const char* start = p_;
        if (!Take('"') || !String(escaped)) return false;
        rawName = std::string_view(start, static_cast<std::size_t>(p_ - start));
        for (bool first = true;; first = false) {
            SkipSpace();
            if (Take(']')) break;
            if (!Take(',')) return false;
            SkipSpace();
            const char* value = p_;
            if (!Value(nullptr)) return false;
            if (first) payload = std::string_view(value, static_cast<std::size_t>(p_ - value));
        }
        SkipSpace();
        return p_ == end_;
    }

    // One value, then the end of the text, built into out.
    bool Document(nlohmann::json& out) {
        if (!Value(&out)) return false;
        SkipSpace();
        return p_ == end_;
    }

    // The text of a checked string without its quotes, escapes resolved.
    static std::string Unescape(std::string_view raw) {
        std::string text;
        text.reserve(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) {
            char c = raw[i];
            if (c != '\\') {
                text += c;
                continue;
            }
            c = raw[++i];
            switch (c) {
                case 'b': text += '\b'; break;
                case 'f': text += '\f'; break;
                case 'n': text += '\n'; break;
                case 'r': text += '\r'; break;
                case 't': text += '\t'; break;
                case 'u': {
                    auto code = static_cast<std::uint32_t>(HexAt(raw, i + 1));
                    i += 4;
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        auto low = static_cast<std::uint32_t>(HexAt(raw, i + 3));
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                        i += 6;
                    }
                    AppendUtf8(text, code);
                    break;
                }
                default: text += c;  // the quote, backslash or slash itself
            }
        }
        return text;
    }

private:
    // The containers we are inside, '[' or '{', with the node of each when building; short nesting allocates nothing.
    class Stack {
    public:
        bool Empty() const { return kinds_.empty(); }
        char Top() const { return kinds_.back(); }
        nlohmann::json* Node() const { return kinds_.size() <= INLINE ? inline_[kinds_.size() - 1] : deep_.back(); }
        void Push(char kind, nlohmann::json* node) {
            kinds_.push_back(kind);
            if (kinds_.size() <= INLINE) inline_[kinds_.size() - 1] = node;
            else deep_.push_back(node);
        }
        void Pop() {
            if (kinds_.size() > INLINE) deep_.pop_back();
            kinds_.pop_back();
        }

    private:
        static constexpr std::size_t INLINE = 15;
        std::string kinds_;
        std::array<nlohmann::json*, INLINE> inline_{};
        std::vector<nlohmann::json*> deep_;
    };

    // slot is where the value goes when building, or null when only checking.
    bool Value(nlohmann::json* slot) {
        bool build = slot != nullptr;
        Stack open;
        for (;;) {
            SkipSpace();
            if (p_ == end_) return false;
            bool closed = false;  // a complete value was just read
            if (Take('{')) {
                if (build) *slot = nlohmann::json::object();
                SkipSpace();
                if (Take('}')) {
                    closed = true;
                } else {
                    open.Push('{', slot);
                    if (!Key(open, slot)) return false;
                }
            } else if (Take('[')) {
                if (build) *slot = nlohmann::json::array();
                SkipSpace();
                if (Take(']')) {
                    closed = true;
                } else {
                    open.Push('[', slot);
                    if (build) slot = &slot->emplace_back();
                }
            } else {
                if (!Scalar(slot)) return false;
                closed = true;
            }
            // After a value: close containers, or take the separator before the next value.
            while (closed) {
                if (open.Empty()) return true;
                SkipSpace();
                char close = open.Top() == '[' ? ']' : '}';
                if (Take(close)) {
                    open.Pop();
                } else if (Take(',')) {
                    if (open.Top() == '{') {
                        if (!Key(open, slot)) return false;
                    } else if (build) {
                        slot = &open.Node()->emplace_back();
                    }
                    closed = false;
                } else {
                    return false;
                }
            }
        }
    }

    // A member's key and colon; when building, slot becomes the member (a repeated key keeps its last value).
    bool Key(const Stack& open, nlohmann::json*& slot) {
        SkipSpace();
        bool escaped = false;
        const char* start = p_;
        if (!Take('"') || !String(escaped)) return false;
        if (slot) {
            std::string_view raw(start + 1, static_cast<std::size_t>(p_ - start - 2));
            auto& members = open.Node()->get_ref<nlohmann::json::object_t&>();
            slot = &(escaped ? members[Unescape(raw)] : members[std::string(raw)]);
        }
        SkipSpace();
        return Take(':');
    }

    bool Scalar(nlohmann::json* slot) {
        char c = *p_;
        if (c == '"') {
            const char* start = ++p_;
            bool escaped = false;
            if (!String(escaped)) return false;
            if (slot) {
                std::string_view raw(start, static_cast<std::size_t>(p_ - start - 1));
                *slot = escaped ? Unescape(raw) : std::string(raw);
            }
            return true;
        }
        if (c == 't') return Word("true", slot, true);
        if (c == 'f') return Word("false", slot, false);
        if (c == 'n') return Word("null", slot, nullptr);
        return Number(slot);
    }

    template <class T>
    bool Word(std::string_view word, nlohmann::json* slot, T value) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
        p_ += word.size();
        if (slot) *slot = value;
        return true;
    }

    bool Number(nlohmann::json* slot) {
        const char* start = p_;
        Take('-');
        if (Take('0')) {
        } else if (!Digits()) {
            return false;
        }
        bool integer = true;
        if (Take('.')) {
            integer = false;
            if (!Digits()) return false;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            integer = false;
            ++p_;
            if (!Take('+')) Take('-');
            if (!Digits()) return false;
        }
        std::string_view text(start, static_cast<std::size_t>(p_ - start));
        if (integer && *start == '-') {
            std::int64_t value = 0;
            if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc()) {
                if (slot) *slot = value;
                return true;
            }
        } else if (integer) {
            std::uint64_t value = 0;
            if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc()) {
                if (slot) *slot = value;
                return true;
            }
        }
        // As nlohmann reads numbers: an integer too large for 64 bits becomes a double.
        double value = 0;
        if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) {
            // Beyond a double's range: an overflow is not a number it can hold, a tiny value reads as zero or
            // subnormal; the library itself decides, on this rare path.
            auto parsed = nlohmann::json::parse(text, nullptr, false);
            if (!parsed.is_number()) return false;
            if (slot) *slot = std::move(parsed);
            return true;
        }
        if (slot) *slot = value;
        return true;
    }

    bool Digits() {
        const char* start = p_;
        while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        return p_ != start;
    }

    // After the opening quote, through the closing one.
    bool String(bool& escaped) {
        while (p_ != end_) {
            p_ = JsonTextScan::SkipPlain(p_, end_, true);
            if (p_ == end_) break;
            auto c = static_cast<unsigned char>(*p_++);
            if (c == '"') return true;
            if (c < 0x20) return false;
            if (c == '\\') {
                escaped = true;
                if (!Escape()) return false;
            } else if (c >= 0x80 && !Utf8(c)) {
                return false;
            }
        }
        return false;
    }

    bool Escape() {
        if (p_ == end_) return false;
        char c = *p_++;
        if (c != 'u') return std::string_view("\"\\/bfnrt").find(c) != std::string_view::npos;
        int unit = Hex4();
        if (unit < 0) return false;
        if (unit >= 0xDC00 && unit <= 0xDFFF) return false;  // a low surrogate must follow a high one
        if (unit < 0xD800 || unit > 0xDBFF) return true;
        if (!Take('\\') || !Take('u')) return false;
        int low = Hex4();
        return low >= 0xDC00 && low <= 0xDFFF;
    }

    int Hex4() {
        if (end_ - p_ < 4) return -1;
        int value = HexAt(std::string_view(p_, 4), 0);
        p_ += 4;
        return value;
    }

    // The four hex digits at text[at], or -1.
    static int HexAt(std::string_view text, std::size_t at) {
        int value = 0;
        for (std::size_t i = at; i < at + 4; ++i) {
            char c = text[i];
            int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
            if (digit < 0) return -1;
            value = value * 16 + digit;
        }
        return value;
    }

    static void AppendUtf8(std::string& text, std::uint32_t code) {
        if (code < 0x80) {
            text += static_cast<char>(code);
        } else if (code < 0x800) {
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            text += static_cast<char>(0xE0 | (code >> 12));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (code >> 18));
            text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // The rest of a multi-byte UTF-8 sequence whose lead byte was lead (the well-formed ranges of RFC 3629).
    bool Utf8(unsigned char lead) {
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        int follow = 0;
        if (lead >= 0xC2 && lead <= 0xDF) follow = 1;
        else if (lead == 0xE0) follow = 2, low = 0xA0;
        else if (lead == 0xED) follow = 2, high = 0x9F;
        else if (lead >= 0xE1 && lead <= 0xEF) follow = 2;
        else if (lead == 0xF0) follow = 3, low = 0x90;
        else if (lead == 0xF4) follow = 3, high = 0x8F;
        else if (lead >= 0xF1 && lead <= 0xF3) follow = 3;
        else return false;
        for (int i = 0; i < follow; ++i, low = 0x80, high = 0xBF) {
            if (p_ == end_) return false;
            auto c = static_cast<unsigned char>(*p_++);
            if (c < low || c > high) return false;
        }
        return true;
    }

    void SkipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
    }

    bool Take(char c) {
        if (p_ == end_ || *p_ != c) return false;
        ++p_;
        return true;
    }

    const char* p_;
    const char* end_;
};

}  // namespace

std::string SocketIoPacket::EncodeEvent(std::string_view name) {
    return EncodeArray(nlohmann::json::array({std::string(name)}));
}

std::string SocketIoPacket::EncodeEvent(std::string_view name, const nlohmann::json& payload) {
    return EncodeArray(nlohmann::json::array({std::string(name), payload}));
}

std::optional<SocketIoPacket::Event> SocketIoPacket::DecodeEvent(std::string_view frame) {
    if (frame.substr(0, EVENT_PREFIX.size()) != EVENT_PREFIX) return std::nullopt;
    auto data = frame.substr(EVENT_PREFIX.size());
    // Only a bare array: an acknowledgement id or a namespace before it is not part of this protocol.
    if (data.empty() || data.front() != '[') return std::nullopt;
    auto parsed = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array() || parsed.empty() || !parsed[0].is_string()) return std::nullopt;
    Event event;
    event.name = parsed[0].get<std::string>();
    if (IsReservedEventName(event.name)) return std::nullopt;
    if (parsed.size() > 1) event.payload = std::move(parsed[1]);
    return event;
}

std::optional<std::string> SocketIoPacket::DecodeEventName(std::string_view frame, std::string_view* payloadText) {
    if (frame.substr(0, EVENT_PREFIX.size()) != EVENT_PREFIX) return std::nullopt;
    auto data = frame.substr(EVENT_PREFIX.size());
    if (data.empty() || data.front() != '[') return std::nullopt;
    std::string_view rawName;
    std::string_view payload;
    bool escaped = false;
    if (!JsonReader(data).EventArray(rawName, escaped, payload)) return std::nullopt;
    // rawName still has its quotes; only a name with escapes needs decoding.
    rawName = rawName.substr(1, rawName.size() - 2);
    std::string name = escaped ? JsonReader::Unescape(rawName) : std::string(rawName);
    if (IsReservedEventName(name)) return std::nullopt;
    if (payloadText) *payloadText = payload;
    return name;
}

nlohmann::json SocketIoPacket::ParseCheckedPayload(std::string_view payloadText) {
    nlohmann::json value;
    if (!JsonReader(payloadText).Document(value)) return nlohmann::json(nlohmann::json::value_t::discarded);
    return value;
}

bool SocketIoPacket::IsReservedEventName(std::string_view name) {
    static constexpr std::array<std::string_view, 6> RESERVED = {
        "connect", "connect_error", "disconnect", "disconnecting", "newListener", "removeListener"};
    for (auto reserved : RESERVED) {
        if (name == reserved) return true;
    }
    return false;
}

std::string SocketIoPacket::Dump(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tp
