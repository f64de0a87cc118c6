/*
 * Books notifications addressed to this device, keeps them in a JSON file and shows them as toasts
 * once their time has come. Initialize loads the permission, subscription id and pending list and
 * must come first: before it, a prompt or a post is answered with an error. PromptForPermission
 * creates the subscription id that PostNotification looks for among the recipients; Tick moves due
 * entries from pending_ to delivered_, where Open finds them. Callbacks go through the main-thread
 * queue.
 */
#include "platform/services/LocalPushService.h"

#include "platform/engine/Clock.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/services/StoredDeviceIdService.h"
#include "platform/services/ToastService.h"
#include "platform/storage/DataFolder.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

using nlohmann::json;

const char* PermissionName(PushPermission permission) {
    switch (permission) {
        case PushPermission::Authorized: return "authorized";
        case PushPermission::Denied: return "denied";
        case PushPermission::NotDetermined: break;
    }
    return "not_determined";
}

PushPermission PermissionFromName(const std::string& name) {
    if (name == "authorized") return PushPermission::Authorized;
    if (name == "denied") return PushPermission::Denied;
    return PushPermission::NotDetermined;
}

std::optional<json> ReadJson(const DataFolder& folder, const char* name) {
    // A missing file and invalid JSON look the same to the caller.
    const auto text = folder.ReadAll(name);
    if (!text) return std::nullopt;
    json value = json::parse(*text, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

}  // namespace

LocalPushService::LocalPushService(DataFolder& folder, MainThreadQueue& queue, ToastService& toasts, const Clock& clock,
                                   std::int64_t wallClockAtStart)
    : folder_(folder), queue_(queue), toasts_(toasts), clock_(clock), wallClockAtStart_(wallClockAtStart) {}

// Whole seconds at start plus the engine's seconds: 1000 at start and 2.5 elapsed give 1002.5,
// comparable with the stored due times.
double LocalPushService::Now() const { return static_cast<double>(wallClockAtStart_) + clock_.RealtimeSinceStartup(); }

bool LocalPushService::Initialize(const std::string& appId, OpenedHandler onOpened, std::string* error) {
    if (appId.empty()) {
        if (error) *error = "push app id is missing";
        return false;
    }
    appId_ = appId;
    onOpened_ = std::move(onOpened);
    LoadState();
    initialized_ = true;
    return true;
}

void LocalPushService::LoadState() {
    if (const auto state = ReadJson(folder_, STATE_FILE); state && state->is_object()) {
        permission_ = PermissionFromName(state->value("permission", ""));
        subscriptionId_ = state->value("subscription_id", "");
    }
    // Cleared first so that a second Initialize replaces the list instead of doubling it.
    pending_.clear();
    if (const auto list = ReadJson(folder_, PENDING_FILE); list && list->is_array()) {
        for (const auto& entry : *list) {
            // An entry without a whole-number due time is skipped without losing the rest; the
            // next SavePending writes the file without it.
            if (!entry.is_object() || !entry.contains("due") || !entry["due"].is_number_integer()) continue;
            pending_.push_back({{entry.value("id", ""), entry.value("body", "")}, entry["due"].get<std::int64_t>()});
        }
    }
}

void LocalPushService::SaveState() const {
    const json state = {{"app_id", appId_}, {"permission", PermissionName(permission_)}, {"subscription_id", subscriptionId_}};
    folder_.WriteAll(STATE_FILE, state.dump());
}

void LocalPushService::SavePending() const {
    json list = json::array();
    for (const auto& entry : pending_) {
        list.push_back({{"id", entry.notification.id}, {"body", entry.notification.body}, {"due", entry.due}});
    }
    folder_.WriteAll(PENDING_FILE, list.dump(-1, ' ', false, json::error_handler_t::replace));
}

void LocalPushService::PromptForPermission(PromptDone done) {
    if (!initialized_) {
        if (done) queue_.Post([done = std::move(done)] { done(false, "push service not initialised"); });
        return;
    }
    const PushPermission previous = permission_;
    // A decision already made is only reported; the change handlers do not run again.
    if (previous != PushPermission::NotDetermined) {
        if (done) queue_.Post([done = std::move(done), accepted = previous == PushPermission::Authorized] { done(accepted, ""); });
        return;
    }
    // The desktop user always accepts; the subscription comes with the first acceptance and is kept.
    permission_ = PushPermission::Authorized;
    const std::string previousId = subscriptionId_;
    if (subscriptionId_.empty()) subscriptionId_ = StoredDeviceIdService::NewIdentifier();
    SaveState();
    // done belongs to the caller and runs even if the service is gone; the alive_ check after it
    // guards the member access, also when done itself destroys the service. The handlers are read
    // here, so one set after the prompt but before the queue drains still runs.
    queue_.Post([this, alive = std::weak_ptr<int>(alive_), done = std::move(done), previous, previousId] {
        if (done) done(true, "");
        if (alive.expired()) return;
        if (onPermission_) onPermission_(permission_, previous);
        if (onSubscription_ && previousId != subscriptionId_) onSubscription_(subscriptionId_, previousId);
    });
}

void LocalPushService::PostNotification(const std::string& optionsJson, PostDone done) {
    // Captures done by reference and moves it out when posting, so it can deliver one answer only
    // and must not outlive PostNotification.
    auto answer = [this, &done](std::string text, std::string error) {
        if (done) queue_.Post([done = std::move(done), text = std::move(text), error = std::move(error)] { done(text, error); });
    };
    if (!initialized_) return answer("", "push service not initialised");
    const json options = json::parse(optionsJson, nullptr, false);
    if (options.is_discarded() || !options.is_object()) return answer("", "notification options are not a JSON object");
    const auto contents = options.find("contents");
    if (contents == options.end() || !contents->is_object() || contents->empty() || !contents->begin()->is_string()) {
        return answer("", "notification options have no contents");
    }
    // Prefers the "en" text; otherwise takes the first key in nlohmann::json's sorted order, so
    // "de" wins over "fr".
    const std::string body = contents->contains("en") && (*contents)["en"].is_string() ? (*contents)["en"].get<std::string>()
                                                                                      : contents->begin()->get<std::string>();
    // Rounding down makes an immediate notice due at once: at 1000.7 it gets 1000, which the next
    // Tick finds passed.
    std::int64_t due = static_cast<std::int64_t>(std::floor(Now()));
    if (const auto sendAfter = options.find("send_after"); sendAfter != options.end()) {
        const auto parsed = sendAfter->is_string() ? ParseUniversalTime(sendAfter->get<std::string>()) : std::nullopt;
        if (!parsed) return answer("", "send_after is not a date and time");
        due = *parsed;
    }
    // Like the real service, a notice goes only to subscribed devices; none here means nothing is booked.
    const auto players = options.find("include_player_ids");
    const bool forThisDevice = !subscriptionId_.empty() && players != options.end() && players->is_array() &&
                               std::find(players->begin(), players->end(), json(subscriptionId_)) != players->end();
    // Both strings empty tell the caller there was neither an error nor a booking.
    if (!forThisDevice) return answer("", "");
    const std::string id = StoredDeviceIdService::NewIdentifier();
    pending_.push_back({{id, body}, due});
    SavePending();
    answer(json{{"id", id}, {"recipients", 1}}.dump(), "");
}

void LocalPushService::Tick() {
    const double now = Now();
    std::vector<PushNotification> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (static_cast<double>(it->due) <= now) {
            due.push_back(std::move(it->notification));
            // erase returns the element after the removed one, so the iterator is advanced
            // separately only when an entry stays.
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    if (due.empty()) return;
    // Written before the toasts appear, so that a shown entry is not loaded again by the next run.
    SavePending();
    for (auto& notification : due) {
        toasts_.Show(notification.body, NOTICE_SECONDS);
        delivered_.push_back(std::move(notification));
    }
}

bool LocalPushService::Open(const std::string& notificationId) {
    const auto found = std::find_if(delivered_.begin(), delivered_.end(),
                                    [&](const PushNotification& n) { return n.id == notificationId; });
    if (found == delivered_.end()) return false;
    // Copies of the handler and the notification travel in the closure, so it does not touch the
    // service when it runs; the entry stays in delivered_ and can be opened again.
    if (onOpened_) queue_.Post([handler = onOpened_, notification = *found] { handler(notification); });
    return true;
}

}  // namespace tp
