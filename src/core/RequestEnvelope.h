#pragma once

#include "core/ApiTransport.h"
#include "core/TableResponseData.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tp {

class EncDec;
class URL;

// One call to a server endpoint: the payload JSON travels AES-encrypted in the query of an HTTPS GET, the answer
// body is one Base64 ciphertext that is decrypted and mapped onto its record. A transport failure or an HTTP error
// status goes to the error handler (the caller's, else the default one); an answer that does not decrypt or map
// ends with a log line and nothing else. Every payload that names a player ("playerId") carries the session's
// "sessionToken" too (the login itself excepted), and an answer refusing that token goes to the session-ended
// handler instead of the caller.
class RequestEnvelope {
public:
    using ErrorHandler = std::function<void(const std::string& error)>;

    RequestEnvelope() = default;
    RequestEnvelope(ApiTransport* transport, const URL* url, const EncDec* security)
        : transport_(transport), url_(url), security_(security) {}

    void Bind(ApiTransport* transport, const URL* url, const EncDec* security) {
        transport_ = transport;
        url_ = url;
        security_ = security;
    }
    void SetDefaultErrorHandler(ErrorHandler handler) { defaultOnError_ = std::move(handler); }
    // The session's token (observed, never owned) and what a refusal of it does; the handler hears the token the
    // refused request carried, which a later login may have replaced already.
    using SessionHandler = std::function<void(const std::string& refusedToken)>;
    void BindSession(const std::string* sessionToken, SessionHandler onSessionEnded) {
        sessionToken_ = sessionToken;
        onSessionEnded_ = std::move(onSessionEnded);
    }

    // The server's refusal of a missing, wrong, replaced or expired session token: an "error" with this title.
    static constexpr std::string_view SESSION_REFUSED_TITLE = "Session Expired";
    static bool IsSessionRefusal(std::string_view plainAnswer);
    // The payload with "sessionToken" added when it names a player and has none; unchanged otherwise.
    static std::string WithSessionToken(std::string_view payload, std::string_view token);

    // A compact JSON object of text values, keys in the given order.
    static std::string Payload(std::initializer_list<std::pair<std::string_view, std::string_view>> keys);

    // Sends the request; false (logged, and the error handler run) when it could not be sent: no transport,
    // address or cipher, or a payload that does not encrypt. An empty payload sends the bare address.
    template <class Record>
    bool Call(std::string_view api, std::string_view payload, std::function<void(const Record&)> onAnswer,
              ErrorHandler onError = {}) {
        return Send(api, payload, std::move(onError), MapTo<Record>(api, std::move(onAnswer), SessionToken()));
    }

    // The purchase report: a form POST of "playerData" (the encrypted JSON of playerId, package_name and amount)
    // and "order_id" (unencrypted), answered with a table record.
    bool PostPurchase(std::string_view api, std::string_view playerId, std::string_view packageName,
                      std::string_view amount, std::string_view orderId,
                      std::function<void(const TableResponseData&)> onAnswer, ErrorHandler onError = {});

    // The plain JSON of an answer body, logged for debugging; nullopt (logged) when it does not decrypt.
    std::optional<std::string> DecryptAnswer(std::string_view api, std::string_view body) const;

private:
    using BodyHandler = std::function<void(const std::string& body)>;

    template <class Record>
    BodyHandler MapTo(std::string_view api, std::function<void(const Record&)> onAnswer, std::string sent) const {
        return [this, api = std::string(api), onAnswer = std::move(onAnswer),
                sent = std::move(sent)](const std::string& body) {
            auto plain = DecryptAnswer(api, body);
            if (!plain) {
                return;
            }
            if (IsSessionRefusal(*plain) && onSessionEnded_) {
                onSessionEnded_(sent);
                return;
            }
            auto record = Record::CreateFromJSON(*plain);
            if (!record) {
                LogFailure(api, "the answer is not a JSON object");
            } else if (onAnswer) {
                onAnswer(*record);
            }
        };
    }
    bool Send(std::string_view api, std::string_view payload, ErrorHandler onError, BodyHandler onBody);
    ApiTransport::Completion Complete(std::string api, ErrorHandler onError, BodyHandler onBody);
    static void LogFailure(std::string_view api, std::string_view what);
    void Fail(std::string_view api, const std::string& error, const ErrorHandler& onError) const;

    ApiTransport* transport_ = nullptr;
    const URL* url_ = nullptr;
    const EncDec* security_ = nullptr;
    ErrorHandler defaultOnError_;
    std::string SessionToken() const { return sessionToken_ != nullptr ? *sessionToken_ : std::string(); }

    const std::string* sessionToken_ = nullptr;
    SessionHandler onSessionEnded_;
    // Completions that arrive after the envelope is gone do nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tp
