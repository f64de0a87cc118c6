/*
 * Carries the table's traffic over a Socket.IO client, turning its events into plain text and its
 * states into a connected flag. An incoming payload arrives as raw JSON text, DataOf takes the
 * "data" value out of it, and the handler receives that text. State changes pass through a filter
 * that reports only switches between connected and not connected. Outgoing bodies are parsed
 * first, so the client is given a JSON value rather than a string.
 */
#include "table/SocketIoTableSocket.h"

#include "platform/net/SocketIoPacket.h"

#include <nlohmann/json.hpp>

#include <cstring>

namespace tp {

namespace {

constexpr const char* TABLE_RESPONSE = "tableResponse";

// Closing still counts as connected, so a step from Open to Closing reports no change.
bool CountsAsConnected(SocketIoClient::State state) {
    return state == SocketIoClient::State::Open || state == SocketIoClient::State::Closing;
}

// The first '"' or '\\' from `from`: two straight scans, since a Base64 text has neither until its end.
std::size_t NextQuoteOrEscape(std::string_view text, std::size_t from) {
    const char* begin = text.data() + from;
    const std::size_t left = text.size() - from;
    const void* quote = std::memchr(begin, '"', left);
    const std::size_t quoteAt =
        quote != nullptr ? static_cast<std::size_t>(static_cast<const char*>(quote) - begin) : left;
    // Searching only up to the quote is enough to find whichever comes first, and keeps the second
    // scan from running past it.
    const void* escape = std::memchr(begin, '\\', quoteAt);
    if (escape != nullptr) return from + static_cast<std::size_t>(static_cast<const char*>(escape) - begin);
    return quote != nullptr ? from + quoteAt : std::string_view::npos;
}

}  // namespace

SocketIoTableSocket::SocketIoTableSocket(MainThreadQueue& queue, SocketIoClient::Settings settings) {
    // The table reads its messages itself: the client checks them and hands over the text.
    settings.textEvents.emplace_back(TABLE_RESPONSE);
    // The event name must be added above, before the settings are moved into the client.
    client_ = std::make_unique<SocketIoClient>(queue, std::move(settings));
    client_->OnStateChange([this](SocketIoClient::State state) {
        const bool connected = CountsAsConnected(state);
        if (connected == wasConnected_) return;
        wasConnected_ = connected;
        if (onState_) onState_(connected);
    });
}

SocketIoTableSocket::~SocketIoTableSocket() = default;

bool SocketIoTableSocket::Connect(const std::string& url) {
    closed_ = false;
    return client_->Connect(url);
}

void SocketIoTableSocket::OnTableResponse(ResponseHandler handler) {
    // The extracted text is a temporary that lives until the handler returns.
    client_->OnText(TABLE_RESPONSE, [handler = std::move(handler)](std::string_view payloadText) {
        if (handler) handler(DataOf(payloadText));
    });
}

std::string SocketIoTableSocket::DataOf(std::string_view text) {
    // The usual form: {"data":"<Base64, maybe in quotes>"} with nothing else; any other form takes the general way.
    auto skip = [&](std::size_t i) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
            ++i;
        return i;
    };
    constexpr std::string_view KEY = "\"data\"";
    std::size_t i = skip(0);
    if (i < text.size() && text[i] == '{') {
        i = skip(i + 1);
        if (text.compare(i, KEY.size(), KEY) == 0) {
            i = skip(i + KEY.size());
            if (i < text.size() && text[i] == ':') {
                i = skip(i + 1);
                if (i < text.size() && text[i] == '"') {
                    std::string value;
                    // Unescaping only shortens the text, so the remaining input length is an upper
                    // bound and the appends never reallocate.
                    value.reserve(text.size() - i);
                    std::size_t j = i + 1;
                    bool plain = true;
                    for (;;) {
                        // For {"data":"\"QUI=\""} the scan stops at each backslash and adds the
                        // quote after it, then stops at the bare closing quote, leaving the six
                        // characters "QUI=" with their quotes.
                        const std::size_t stop = NextQuoteOrEscape(text, j);
                        if (stop == std::string_view::npos) {
                            j = text.size();
                            break;
                        }
                        value.append(text.substr(j, stop - j));
                        j = stop;
                        if (text[j] == '"') break;
                        // Quotes and slashes are all a Base64 text in quotes can hold.
                        const char next = j + 1 < text.size() ? text[j + 1] : '\0';
                        if (next != '"' && next != '\\' && next != '/') {
                            plain = false;
                            break;
                        }
                        value += next;
                        j += 2;
                    }
                    if (plain && j < text.size()) {
                        const std::size_t end = skip(j + 1);
                        // The object must end right here; a further key or trailing text also goes
                        // to the parser.
                        if (end < text.size() && text[end] == '}' && skip(end + 1) == text.size()) return value;
                    }
                }
            }
        }
    }
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // yields an empty string.
    auto payload = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (!payload.is_object()) return {};
    auto it = payload.find("data");
    if (it == payload.end()) return {};
    return it->is_string() ? it->get<std::string>() : SocketIoPacket::Dump(*it);
}

void SocketIoTableSocket::OnConnectionChange(StateHandler handler) {
    onState_ = std::move(handler);
}

bool SocketIoTableSocket::IsConnected() const {
    return !closed_ && CountsAsConnected(client_->GetState());
}

void SocketIoTableSocket::Emit(const std::string& name) {
    client_->Emit(name);
}

void SocketIoTableSocket::Emit(const std::string& name, std::string_view body) {
    auto payload = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    // A body that is not valid JSON, an empty one included, is dropped silently.
    if (payload.is_discarded()) return;
    client_->Emit(name, payload);
}

void SocketIoTableSocket::Close() {
    client_->Close();
    closed_ = true;
    // Left true, this would make the filter swallow the next Open after a new Connect.
    wasConnected_ = false;
}

}  // namespace tp
