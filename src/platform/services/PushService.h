#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tp {

enum class PushPermission { NotDetermined, Denied, Authorized };

struct PushNotification {
    std::string id;
    std::string body;
};

// The push-notification service. Every answer and handler call arrives on the main thread, never inside the
// call that caused it.
class PushService {
public:
    using OpenedHandler = std::function<void(const PushNotification&)>;
    using PermissionHandler = std::function<void(PushPermission current, PushPermission previous)>;
    using SubscriptionHandler = std::function<void(const std::string& current, const std::string& previous)>;
    // accepted, or an error text when the prompt itself failed.
    using PromptDone = std::function<void(bool accepted, const std::string& error)>;
    // The service's answer text (empty = nothing booked), or an error text when the post failed.
    using PostDone = std::function<void(const std::string& answer, const std::string& error)>;

    virtual ~PushService() = default;

    // False (with `error`) when the service cannot start.
    virtual bool Initialize(const std::string& appId, OpenedHandler onOpened, std::string* error) = 0;
    virtual void PromptForPermission(PromptDone done) = 0;
    virtual PushPermission Permission() const = 0;
    // This device's subscription id; empty until known.
    virtual std::string SubscriptionId() const = 0;
    virtual void SetPermissionChangedHandler(PermissionHandler handler) = 0;
    virtual void SetSubscriptionChangedHandler(SubscriptionHandler handler) = 0;
    // Books a notification from its options JSON: "contents" {"en": text}, "include_player_ids" [ids] and an
    // optional "send_after" in the universal full date-and-time form (UTC).
    virtual void PostNotification(const std::string& optionsJson, PostDone done) = 0;

    // "Monday, 15 June 2009 20:45:30" for a Unix time (UTC), and back; nullopt for any other text.
    static std::string FormatUniversalTime(std::int64_t unixSeconds);
    static std::optional<std::int64_t> ParseUniversalTime(const std::string& text);
};

}  // namespace tp
