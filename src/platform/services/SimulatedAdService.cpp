/*
 * Plays the part of an ad network on the engine clock: initialisation, loading and the natural end
 * of an advert are timed calls queued through Later, and their outcomes go to the caller's
 * listener. A unit has to be loaded once initialisation is done, and each show uses up that load.
 * One advert at a time is on screen; whether it runs out, is watched to the end or is closed
 * early, it ends through Finish.
 */
#include "platform/services/SimulatedAdService.h"

#include "platform/engine/Engine.h"

#include <algorithm>
#include <utility>

namespace tp {

namespace {
// Runs fn with the listener if its owner still holds it.
template <class F>
void Notify(const std::weak_ptr<AdListener>& listener, F&& fn) {
    // The locked pointer keeps the listener alive for the whole call, even if its owner lets go of
    // it meanwhile.
    if (auto l = listener.lock()) fn(*l);
}
}  // namespace

SimulatedAdService::SimulatedAdService(Engine& engine) : SimulatedAdService(engine, Options{}) {}

SimulatedAdService::SimulatedAdService(Engine& engine, Options options)
    : engine_(engine), options_(std::move(options)) {}

// The pending timed calls hold only a weak token, so they do nothing once the service is gone.
SimulatedAdService::~SimulatedAdService() = default;

void SimulatedAdService::Later(double delay, std::function<void()> fn) {
    std::weak_ptr<int> alive = alive_;
    engine_.TimedCalls().Add(nullptr, "SimulatedAdService", delay, 0.0, false, [alive, fn = std::move(fn)] {
        // The check has to come before fn, because functions passed in capture this and would
        // otherwise touch a destroyed service.
        if (!alive.expired()) fn();
    });
}

void SimulatedAdService::SetConsent(const std::string& category, const std::string& key, const std::string& value) {
    consents_[{category, key}] = value;
}

std::optional<std::string> SimulatedAdService::Consent(const std::string& category, const std::string& key) const {
    auto it = consents_.find({category, key});
    if (it == consents_.end()) return std::nullopt;
    return it->second;
}

void SimulatedAdService::Initialize(const std::string& gameId, bool testMode, std::weak_ptr<AdListener> listener) {
    (void)testMode;
    if (initialized_) {
        Later(0.0, [listener] { Notify(listener, [](AdListener& l) { l.OnInitializationComplete(); }); });
        return;
    }
    Later(options_.initializeDelay, [this, gameId, listener] {
        if (options_.failInitialization || gameId.empty()) {
            Notify(listener, [&](AdListener& l) {
                l.OnInitializationFailed("INTERNAL_ERROR", gameId.empty() ? "no game id" : "initialization refused");
            });
            return;
        }
        initialized_ = true;
        Notify(listener, [](AdListener& l) { l.OnInitializationComplete(); });
    });
}

void SimulatedAdService::Load(const std::string& adUnitId, std::weak_ptr<AdListener> listener) {
    Later(options_.loadDelay, [this, adUnitId, listener] {
        // Initialisation is tested when the delay runs out, not when Load is called. With the
        // default delays, a load requested together with Initialize is judged at 1.0 s, after
        // initialisation ended at 0.5 s.
        if (!initialized_) {
            Notify(listener, [&](AdListener& l) { l.OnAdFailedToLoad(adUnitId, "INITIALIZE_FAILED", "not initialized"); });
        } else if (options_.noFillUnits.count(adUnitId) != 0) {
            Notify(listener, [&](AdListener& l) { l.OnAdFailedToLoad(adUnitId, "NO_FILL", "no advert to show"); });
        } else {
            loaded_.insert(adUnitId);
            Notify(listener, [&](AdListener& l) { l.OnAdLoaded(adUnitId); });
        }
    });
}

void SimulatedAdService::Show(const std::string& adUnitId, std::weak_ptr<AdListener> listener) {
    if (showing_) {
        Notify(listener, [&](AdListener& l) { l.OnShowFailure(adUnitId, "ALREADY_SHOWING", "an advert is on screen"); });
        return;
    }
    // Erasing both checks for a load and spends it, so showing the same unit again needs another
    // Load.
    if (loaded_.erase(adUnitId) == 0) {
        Notify(listener, [&](AdListener& l) { l.OnShowFailure(adUnitId, "NOT_READY", "advert not loaded"); });
        return;
    }
    showing_ = adUnitId;
    showListener_ = listener;
    showStarted_ = engine_.GetClock().Time();
    // If advert 1 is closed at 4 s and advert 2 starts at 5 s, the first timer still fires at 8 s;
    // its number 1 no longer matches 2, so advert 2 plays on.
    const int number = ++showNumber_;
    Later(options_.advertLength, [this, number] {
        if (showing_ && showNumber_ == number) Finish(AdShowCompletionState::Completed);
    });
    Notify(listener, [&](AdListener& l) { l.OnShowStart(adUnitId); });
}

double SimulatedAdService::SecondsLeft() const {
    if (!showing_) return 0.0;
    return std::max(0.0, options_.advertLength - (engine_.GetClock().Time() - showStarted_));
}

bool SimulatedAdService::CanClose() const {
    // The small tolerance keeps rounding in the subtraction from refusing a close at exactly
    // closableAfter.
    return showing_ && engine_.GetClock().Time() - showStarted_ >= options_.closableAfter - 1e-9;
}

std::optional<std::string> SimulatedAdService::Showing() const { return showing_; }

// Clears the show and takes the listener out before notifying, so OnShowComplete can start another
// advert: with showing_ still set, Show would answer ALREADY_SHOWING.
bool SimulatedAdService::Finish(AdShowCompletionState state) {
    if (!showing_) return false;
    const std::string unit = *showing_;
    showing_.reset();
    auto listener = std::exchange(showListener_, {});
    Notify(listener, [&](AdListener& l) { l.OnShowComplete(unit, state); });
    return true;
}

bool SimulatedAdService::WatchToEnd() { return Finish(AdShowCompletionState::Completed); }

bool SimulatedAdService::CloseEarly() {
    if (!CanClose()) return false;
    // Closed 5 s into an 8 s advert, 3 s are left and it counts as skipped; if the length has
    // passed but the timer has not fired yet, it counts as completed.
    return Finish(SecondsLeft() > 0.0 ? AdShowCompletionState::Skipped : AdShowCompletionState::Completed);
}

bool SimulatedAdService::Click() {
    if (!showing_) return false;
    // Copied because the listener may end the advert during the callback, which resets showing_.
    const std::string unit = *showing_;
    Notify(showListener_, [&](AdListener& l) { l.OnShowClick(unit); });
    return true;
}

}  // namespace tp
