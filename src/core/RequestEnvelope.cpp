/*
 * Carries a request from plain payload to mapped answer. Sending adds the session token, has the
 * payload encrypted and hands the request to the transport with a completion that separates
 * failures from bodies; a body is then decrypted, checked for a session refusal and mapped to its
 * record. The transport, address and cipher are borrowed pointers that must be bound before the
 * first send and stay valid while requests run. Without a bound session the token is empty.
 */
#include "core/RequestEnvelope.h"

#include "core/EncDec.h"
#include "core/RecordMapper.h"
#include "core/URL.h"

namespace tp {

// Values are written as JSON text even when they hold digits. A repeated key keeps its first
// position but takes the last value.
std::string RequestEnvelope::Payload(std::initializer_list<std::pair<std::string_view, std::string_view>> keys) {
    nlohmann::ordered_json obj = nlohmann::ordered_json::object();
    for (const auto& [key, value] : keys) {
        obj[std::string(key)] = std::string(value);
    }
    return RecordMapper::Dump(obj);
}

bool RequestEnvelope::IsSessionRefusal(std::string_view plainAnswer) {
    auto answer = nlohmann::json::parse(plainAnswer, nullptr, false);
    // Text that does not parse is not an object, and testing that first matters because value()
    // throws on other JSON types.
    return answer.is_object() && answer.value("status", "") == "error" &&
           answer.value("popupMessageTitle", "") == SESSION_REFUSED_TITLE;
}

std::string RequestEnvelope::WithSessionToken(std::string_view payload, std::string_view token) {
    auto obj = nlohmann::ordered_json::parse(payload, nullptr, false);
    // An empty payload does not parse as an object and so passes through untouched. With token
    // "abc", {"playerId":"7"} becomes {"playerId":"7","sessionToken":"abc"}, the new key going
    // last.
    if (token.empty() || !obj.is_object() || !obj.contains("playerId") || obj.contains("sessionToken")) {
        return std::string(payload);
    }
    obj["sessionToken"] = std::string(token);
    return RecordMapper::Dump(obj);
}

void RequestEnvelope::LogFailure(std::string_view api, std::string_view what) {
    URL::LogError("Request " + std::string(api) + " failed: " + std::string(what));
}

std::optional<std::string> RequestEnvelope::DecryptAnswer(std::string_view api, std::string_view body) const {
    if (security_ == nullptr) {
        LogFailure(api, "no payload cipher");
        return std::nullopt;
    }
    auto plain = security_->Decrypt(body);
    if (!plain) {
        LogFailure(api, plain.error);
        return std::nullopt;
    }
    // The search runs over the raw text, so an answer holding the quoted name at any depth is
    // withheld from the log as a whole.
    if (plain->find("\"sessionToken\"") == std::string::npos) {
        URL::DebugPrint(std::string(api) + " : " + *plain);
    } else {
        URL::DebugPrint(std::string(api) + " : an answer with a session token (not logged)");
    }
    return std::move(plain.text);
}

// Logs in every case, then runs one handler at most: the caller's replaces the default rather than
// adding to it.
void RequestEnvelope::Fail(std::string_view api, const std::string& error, const ErrorHandler& onError) const {
    LogFailure(api, error);
    if (onError) {
        onError(error);
    } else if (defaultOnError_) {
        defaultOnError_(error);
    }
}

ApiTransport::Completion RequestEnvelope::Complete(std::string api, ErrorHandler onError, BodyHandler onBody) {
    // A weak reference, so a pending request does not itself keep the marker alive. The completion
    // and the body handler both use the captured this, which is why expiry is tested before
    // anything else.
    std::weak_ptr<int> alive = alive_;
    return [this, alive, api = std::move(api), onError = std::move(onError),
            onBody = std::move(onBody)](const HttpResponse& response) {
        if (alive.expired()) {
            return;
        }
        if (!response.Succeeded()) {
            // With no transport error text the status is reported instead, for example "HTTP 500".
            Fail(api, response.error.empty() ? "HTTP " + std::to_string(response.statusCode) : response.error, onError);
            return;
        }
        onBody(response.body);
    };
}

// A request that cannot be built still ends through its error handler, so whatever waits for it (the loading
// overlay, say) is released.
bool RequestEnvelope::Send(std::string_view api, std::string_view payload, ErrorHandler onError, BodyHandler onBody) {
    if (transport_ == nullptr || url_ == nullptr || security_ == nullptr) {
        Fail(api, "no transport, server address or cipher", onError);
        return false;
    }
    // Call copied the token for the answer handler just before this, so a refusal can be matched
    // to the token that went out.
    const std::string token = SessionToken();
    // The login names its account by the sign-in id and is what makes a token in the first place.
    auto address = url_->CALLAPI(
        api, api == URL::USER_LOGIN_API ? std::string(payload) : WithSessionToken(payload, token), *security_);
    if (!address) {
        Fail(api, "the request could not be built", onError);
        return false;
    }
    // onError is moved only here, since the failure paths above still need it.
    transport_->Get(std::move(*address), Complete(std::string(api), std::move(onError), std::move(onBody)));
    return true;
}

bool RequestEnvelope::PostPurchase(std::string_view api, std::string_view playerId, std::string_view packageName,
                                   std::string_view amount, std::string_view orderId,
                                   std::function<void(const TableResponseData&)> onAnswer, ErrorHandler onError) {
    if (transport_ == nullptr || url_ == nullptr || security_ == nullptr) {
        Fail(api, "no transport, server address or cipher", onError);
        return false;
    }
    // One copy serves both the payload and the answer handler, so a refusal reports exactly the
    // token sent even if a login replaces it meanwhile.
    const std::string token = SessionToken();
    // The token is placed directly instead of through WithSessionToken, so the key is present even
    // when the token is empty.
    auto playerData = security_->Encrypt(
        Payload({{"playerId", playerId}, {"package_name", packageName}, {"amount", amount}, {"sessionToken", token}}));
    if (!playerData) {
        Fail(api, playerData.error, onError);
        return false;
    }
    ApiTransport::Fields fields = {{"playerData", *playerData}, {"order_id", std::string(orderId)}};
    transport_->PostForm(
        url_->CALLAPI(api), fields,
        Complete(std::string(api), std::move(onError), MapTo<TableResponseData>(api, std::move(onAnswer), token)));
    // True means only that the request was handed over; its outcome arrives through the handlers.
    return true;
}

}  // namespace tp
