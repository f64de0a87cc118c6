/*
 * Plays the push service from memory: the app's calls fill public records and queues of waiting
 * callbacks, and the test drives the other side. AnswerPrompt and AnswerPost release one callback
 * each, oldest first, while the Change methods and OpenNotification call the stored handlers at
 * once, inside the test's own call.
 */
#pragma once

#include "platform/services/PushService.h"

#include <utility>
#include <vector>

namespace tp {

// Test twin: records what the app asks; the prompt and each post wait until the test answers them, and the
// test fires permission and subscription changes and opened notifications itself.
class ScriptedPushService : public PushService {
public:
    bool Initialize(const std::string& appId, OpenedHandler onOpened, std::string* error) override {
        // Recorded before the failure check, so failed attempts appear in the list too.
        initializedWith.push_back(appId);
        if (!initializeError.empty()) {
            if (error) *error = initializeError;
            return false;
        }
        // Reached only on success; a failed Initialize does not store its handler.
        onOpened_ = std::move(onOpened);
        return true;
    }
    // Answering the prompt does not alter permission; a test that wants both also calls
    // ChangePermission.
    void PromptForPermission(PromptDone done) override { prompts_.push_back(std::move(done)); }
    PushPermission Permission() const override { return permission; }
    std::string SubscriptionId() const override { return subscriptionId; }
    void SetPermissionChangedHandler(PermissionHandler handler) override { onPermission_ = std::move(handler); }
    void SetSubscriptionChangedHandler(SubscriptionHandler handler) override { onSubscription_ = std::move(handler); }
    void PostNotification(const std::string& optionsJson, PostDone done) override {
        posted.push_back(optionsJson);
        posts_.push_back(std::move(done));
    }

    // Answers the oldest waiting prompt; false when none waits.
    bool AnswerPrompt(bool accepted, const std::string& error = {}) { return AnswerOldest(prompts_, accepted, error); }
    // Answers the oldest waiting post; false when none waits.
    bool AnswerPost(const std::string& answer, const std::string& error = {}) { return AnswerOldest(posts_, answer, error); }
    void ChangePermission(PushPermission current) {
        // The new value is stored before the handler runs, so a handler that reads Permission()
        // already sees it. The handler is also called when the value stays the same.
        const PushPermission previous = std::exchange(permission, current);
        if (onPermission_) onPermission_(current, previous);
    }
    void ChangeSubscription(const std::string& current) {
        // Same order as in ChangePermission: SubscriptionId() returns the new id while the handler
        // runs.
        const std::string previous = std::exchange(subscriptionId, current);
        if (onSubscription_) onSubscription_(current, previous);
    }
    void OpenNotification(const PushNotification& notification) {
        if (onOpened_) onOpened_(notification);
    }
    bool HasPermissionHandler() const { return static_cast<bool>(onPermission_); }
    bool HasSubscriptionHandler() const { return static_cast<bool>(onSubscription_); }

    std::string initializeError;  // non-empty makes Initialize fail
    // Assigning this or subscriptionId directly sets a starting state without calling a handler.
    PushPermission permission = PushPermission::NotDetermined;
    std::string subscriptionId;
    std::vector<std::string> initializedWith;
    std::vector<std::string> posted;

private:
    // Shared by prompts, whose value is a bool, and posts, whose value is the answer text. An
    // empty callback is skipped but still counts as answered.
    template <typename Callback, typename Value>
    static bool AnswerOldest(std::vector<Callback>& waiting, const Value& value, const std::string& error) {
        if (waiting.empty()) return false;
        // Taken out of the queue before it is called, so the callback may prompt or post again
        // without disturbing the vector.
        Callback done = std::move(waiting.front());
        waiting.erase(waiting.begin());
        if (done) done(value, error);
        return true;
    }

    OpenedHandler onOpened_;
    PermissionHandler onPermission_;
    SubscriptionHandler onSubscription_;
    std::vector<PromptDone> prompts_;
    std::vector<PostDone> posts_;
};

}  // namespace tp
