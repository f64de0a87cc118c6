#pragma once

#include "platform/services/AdService.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace tp {

class Engine;

// The desktop stand-in for the phone's ad service. Initialisation and loads complete after a short delay on the
// engine clock; a shown advert plays for advertLength seconds and then ends by itself as completed. After
// closableAfter seconds the player may close it, which ends it as skipped (completed once it has played to its
// end). The app draws Showing() as a full-window advert with its countdown and close button. Notifications to a
// listener whose owner is gone are dropped, and nothing is delivered after the service is destroyed.
class SimulatedAdService : public AdService {
public:
    struct Options {
        double initializeDelay = 0.5;
        double loadDelay = 1.0;
        // The initialisation fails ("INTERNAL_ERROR"); nothing can be loaded.
        bool failInitialization = false;
        // Ad units that never fill ("NO_FILL").
        std::set<std::string> noFillUnits;
        double advertLength = 8.0;
        double closableAfter = 3.0;
    };

    explicit SimulatedAdService(Engine& engine);
    SimulatedAdService(Engine& engine, Options options);
    ~SimulatedAdService() override;

    void SetConsent(const std::string& category, const std::string& key, const std::string& value) override;
    void Initialize(const std::string& gameId, bool testMode, std::weak_ptr<AdListener> listener) override;
    void Load(const std::string& adUnitId, std::weak_ptr<AdListener> listener) override;
    void Show(const std::string& adUnitId, std::weak_ptr<AdListener> listener) override;

    // The ad unit on screen, if any.
    std::optional<std::string> Showing() const;
    // Seconds until the advert on screen ends by itself (0 when none shows).
    double SecondsLeft() const;
    // The advert on screen may be closed now.
    bool CanClose() const;
    // The advert on screen plays to its end (completed) at once; false when none shows.
    bool WatchToEnd();
    // The player closes the advert on screen: skipped before its end; false when none shows or it may not be
    // closed yet.
    bool CloseEarly();
    // The player taps the advert.
    bool Click();

    bool IsInitialized() const { return initialized_; }
    bool IsLoaded(const std::string& adUnitId) const { return loaded_.count(adUnitId) != 0; }
    std::optional<std::string> Consent(const std::string& category, const std::string& key) const;

private:
    bool Finish(AdShowCompletionState state);
    void Later(double delay, std::function<void()> fn);

    Engine& engine_;
    Options options_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::map<std::pair<std::string, std::string>, std::string> consents_;
    bool initialized_ = false;
    std::set<std::string> loaded_;
    std::optional<std::string> showing_;
    double showStarted_ = 0.0;
    int showNumber_ = 0;  // tells the end of one show from the next
    std::weak_ptr<AdListener> showListener_;
};

}  // namespace tp
