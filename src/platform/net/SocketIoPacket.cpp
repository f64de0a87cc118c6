#include "platform/net/SocketIoPacket.h"

#include <array>

namespace tp {

namespace {

constexpr std::string_view EVENT_PREFIX = "42";

std::string EncodeArray(const nlohmann::json& array) {
    std::string frame(EVENT_PREFIX);
    frame += SocketIoPacket::Dump(array);
    return frame;
}

// A strict JSON checker (RFC 8259, as nlohmann parses it) that stores nothing: cheap enough for the network thread,
// which only has to know whether a frame is an event and what it is called. Iterative, so deep nesting cannot
// exhaust the stack.
class JsonChecker {
public:
    explicit JsonChecker(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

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
            if (!Value()) return false;
            if (first) payload = std::string_view(value, static_cast<std::size_t>(p_ - value));
        }
        SkipSpace();
        return p_ == end_;
    }

private:
    bool Value() {
        std::string open;  // the containers we are inside, '[' or '{'; short nesting needs no allocation
        for (;;) {
            SkipSpace();
            if (p_ == end_) return false;
            bool closed = false;  // a complete value was just read
            if (Take('{')) {
                SkipSpace();
                if (Take('}')) {
                    closed = true;
                } else {
                    if (!Key()) return false;
                    open.push_back('{');
                }
            } else if (Take('[')) {
                SkipSpace();
                if (Take(']')) closed = true;
                else open.push_back('[');
            } else {
                if (!Scalar()) return false;
                closed = true;
            }
            // After a value: close containers, or take the separator before the next value.
            while (closed) {
                if (open.empty()) return true;
                SkipSpace();
                char close = open.back() == '[' ? ']' : '}';
                if (Take(close)) {
                    open.pop_back();
                } else if (Take(',')) {
                    if (open.back() == '{' && !Key()) return false;
                    closed = false;
                } else {
                    return false;
                }
            }
        }
    }

    bool Key() {
        SkipSpace();
        bool escaped = false;
        if (!Take('"') || !String(escaped)) return false;
        SkipSpace();
        return Take(':');
    }

    bool Scalar() {
        char c = *p_;
        if (c == '"') {
            ++p_;
            bool escaped = false;
            return String(escaped);
        }
        if (c == 't') return Word("true");
        if (c == 'f') return Word("false");
        if (c == 'n') return Word("null");
        return Number();
    }

    bool Word(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
        p_ += word.size();
        return true;
    }

    bool Number() {
        Take('-');
        if (Take('0')) {
        } else if (!Digits()) {
            return false;
        }
        if (Take('.') && !Digits()) return false;
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (!Take('+')) Take('-');
            if (!Digits()) return false;
        }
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
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            char c = *p_++;
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) return -1;
            value = value * 16 + digit;
        }
        return value;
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
    if (!JsonChecker(data).EventArray(rawName, escaped, payload)) return std::nullopt;
    // rawName still has its quotes; only a name with escapes needs a real decode.
    std::string name;
    if (escaped) {
        auto decoded = nlohmann::json::parse(rawName, nullptr, false);
        if (!decoded.is_string()) return std::nullopt;
        name = decoded.get<std::string>();
    } else {
        name = rawName.substr(1, rawName.size() - 2);
    }
    if (IsReservedEventName(name)) return std::nullopt;
    if (payloadText) *payloadText = payload;
    return name;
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
