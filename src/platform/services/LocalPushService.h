#pragma once

#include "platform/services/PushService.h"

#include <memory>
#include <vector>

namespace tp {

class Clock;
class DataFolder;
class MainThreadQueue;
class ToastService;

// The desktop's push service: a local notification scheduler. The permission prompt is granted, the
// subscription id is made once and kept, and booked notifications wait in the data folder (JSON) until due,
// when Tick shows them as a toast-like notice. "Now" is the wall time at start plus the engine's real time, so
// tests on the virtual clock are exact and notifications booked in an earlier run come due in a later one.
class LocalPushService : public PushService {
public:
    static constexpr const char* STATE_FILE = "push-state.json";
    static constexpr const char* PENDING_FILE = "push-pending.json";
    static constexpr double NOTICE_SECONDS = 4.0;

    LocalPushService(DataFolder& folder, MainThreadQueue& queue, ToastService& toasts, const Clock& clock,
                     std::int64_t wallClockAtStart);

    bool Initialize(const std::string& appId, OpenedHandler onOpened, std::string* error) override;
    void PromptForPermission(PromptDone done) override;
    PushPermission Permission() const override { return permission_; }
    std::string SubscriptionId() const override { return subscriptionId_; }
    void SetPermissionChangedHandler(PermissionHandler handler) override { onPermission_ = std::move(handler); }
    void SetSubscriptionChangedHandler(SubscriptionHandler handler) override { onSubscription_ = std::move(handler); }
    void PostNotification(const std::string& optionsJson, PostDone done) override;

    // Shows every notification that is due; call once per frame.
    void Tick();
    // Notifications booked and not yet shown, and those shown in this run (oldest first).
    std::size_t PendingCount() const { return pending_.size(); }
    const std::vector<PushNotification>& Delivered() const { return delivered_; }
    // The player taps a shown notice: the opened handler receives it. False for an unknown id.
    bool Open(const std::string& notificationId);

    double Now() const;

private:
    struct Pending {
        PushNotification notification;
        std::int64_t due = 0;
    };
    void LoadState();
    void SaveState() const;
    void SavePending() const;

    DataFolder& folder_;
    MainThreadQueue& queue_;
    ToastService& toasts_;
    const Clock& clock_;
    std::int64_t wallClockAtStart_;
    bool initialized_ = false;
    std::string appId_;
    OpenedHandler onOpened_;
    PermissionHandler onPermission_;
    SubscriptionHandler onSubscription_;
    PushPermission permission_ = PushPermission::NotDetermined;
    std::string subscriptionId_;
    std::vector<Pending> pending_;
    std::vector<PushNotification> delivered_;
    // Posted continuations check it, so a service destroyed before the queue drains is never touched.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tp
