/*
 * Stands in for the ad service without loading or showing anything: calls are stored in one list
 * per kind, so the order within a kind is kept but not the order between kinds. Initialize, Load
 * and Show also replace the one remembered listener, and the test plays the service's part by
 * calling it.
 */
#pragma once

#include "platform/services/AdService.h"

#include <string>
#include <tuple>
#include <vector>

namespace tp {

// Test twin: records every call and keeps the last listener, through which the test sends the service's
// notifications (Listener()->OnAdLoaded(...)).
class ScriptedAdService : public AdService {
public:
    struct Consent {
        std::string category, key, value;
    };
    struct Init {
        std::string gameId;
        bool testMode = false;
    };

    // Takes no listener, so the remembered one stays as it was.
    void SetConsent(const std::string& category, const std::string& key, const std::string& value) override {
        consents_.push_back({category, key, value});
    }
    void Initialize(const std::string& gameId, bool testMode, std::weak_ptr<AdListener> listener) override {
        inits_.push_back({gameId, testMode});
        listener_ = std::move(listener);
    }
    void Load(const std::string& adUnitId, std::weak_ptr<AdListener> listener) override {
        loads_.push_back(adUnitId);
        listener_ = std::move(listener);
    }
    void Show(const std::string& adUnitId, std::weak_ptr<AdListener> listener) override {
        shows_.push_back(adUnitId);
        listener_ = std::move(listener);
    }

    // The listener of the last call; null once its owner dropped it.
    std::shared_ptr<AdListener> Listener() const { return listener_.lock(); }
    const std::vector<Consent>& Consents() const { return consents_; }
    const std::vector<Init>& Inits() const { return inits_; }
    const std::vector<std::string>& Loads() const { return loads_; }
    const std::vector<std::string>& Shows() const { return shows_; }
    // Forgets the calls but keeps the listener, so a test can clear the setup calls and still send
    // notifications.
    void ClearCalls() {
        consents_.clear();
        inits_.clear();
        loads_.clear();
        shows_.clear();
    }

private:
    // Weak, so this twin does not keep the listener alive; empty until the first Initialize, Load
    // or Show.
    std::weak_ptr<AdListener> listener_;
    std::vector<Consent> consents_;
    std::vector<Init> inits_;
    std::vector<std::string> loads_;
    std::vector<std::string> shows_;
};

}  // namespace tp
