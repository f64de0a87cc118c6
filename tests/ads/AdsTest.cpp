/*
 * Drives the advert classes from two sides: the tests act as the game calling the manager, and as
 * the advert service by calling the listener registered with it. A request goes from AdsManager
 * through VideoAdManager to the service, whose record of loads and shows is then checked. The
 * answer comes back through the listener, and a reward result reaches the callback only when the
 * engine steps. Build or BuildReady must therefore run before a test uses the listener, and a
 * frame must pass before rewards are read. The last test swaps the scripted service for one that
 * runs on engine time.
 */
#include "ads/AdsManager.h"
#include "ads/VideoAdManager.h"

#include "platform/engine/Engine.h"
#include "platform/services/ScriptedAdService.h"
#include "platform/services/ScriptedReachabilityService.h"
#include "platform/services/SimulatedAdService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tp {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr double FRAME = 1.0 / 60.0;

class AdsTest : public ::testing::Test {
protected:
    // Both components go on one node, and the manager is given the wrapper before the first step,
    // because that step runs Start. The service is handed over by address, so it must outlive the
    // components or have them destroyed first.
    void Build(AdService& service, bool isIOS = false) {
        AdsServices services;
        services.ads = &service;
        services.reachability = &reachability;
        services.isIOS = isIOS;
        // The line arrives as a view, so the log stores its own copy of the text.
        services.log = [this](std::string_view line) { log.emplace_back(line); };
        Node* node = engine.CreateNode("Ads");
        video = node->AddComponent<VideoAdManager>(services);
        ads = node->AddComponent<AdsManager>(services);
        ads->SetVideoAdManager(video);
        // Each call appends an entry, so a test can check how often the callback ran as well as
        // what it was told.
        ads->onRewardCompletCallback = [this](bool completed) { rewards.push_back(completed); };
        engine.Step(FRAME);  // Start: consent and initialisation
    }
    // Initialised, with both units loaded.
    void BuildReady() {
        // Plays the service's part by hand: completing initialisation requests both loads, then
        // both units report loaded. Clearing the calls at the end means a test's checks see only
        // the loads and shows it caused itself; the listener stays registered.
        Build(scripted);
        scripted.Listener()->OnInitializationComplete();
        scripted.Listener()->OnAdLoaded("Rewarded_Android");
        scripted.Listener()->OnAdLoaded("Interstitial_Android");
        scripted.ClearCalls();
    }

    // Members are destroyed in reverse order, so the engine and its components go before the
    // service, the reachability, the log and the rewards those components point to.
    ScriptedAdService scripted;
    ScriptedReachabilityService reachability;
    std::vector<std::string> log;
    std::vector<bool> rewards;
    Engine engine;
    VideoAdManager* video = nullptr;
    AdsManager* ads = nullptr;
};

TEST_F(AdsTest, StartGivesConsentInitialisesAndLoadsBothKinds) {
    Build(scripted);
    // Consent is given twice with the same key and value, under gdpr first and privacy second. The
    // count is an ASSERT because the next lines index into the list.
    ASSERT_EQ(scripted.Consents().size(), 2u);
    EXPECT_EQ(scripted.Consents()[0].category, "gdpr");
    EXPECT_EQ(scripted.Consents()[1].category, "privacy");
    for (const auto& c : scripted.Consents()) {
        EXPECT_EQ(c.key, "consent");
        EXPECT_EQ(c.value, "true");
    }
    ASSERT_EQ(scripted.Inits().size(), 1u);
    EXPECT_EQ(scripted.Inits()[0].gameId, "---Insert Android App id---");
    EXPECT_TRUE(scripted.Inits()[0].testMode);
    // Starting initialisation requests no advert; the loads wait for the service's completion
    // notice.
    EXPECT_THAT(scripted.Loads(), IsEmpty());

    scripted.Listener()->OnInitializationComplete();
    EXPECT_THAT(scripted.Loads(), ElementsAre("Rewarded_Android", "Interstitial_Android"));
    // A load that was only requested does not count as available. The two kinds have separate
    // flags, so the interstitial arriving first leaves the reward flag false.
    EXPECT_FALSE(ads->isRewardAdAvailable());
    scripted.Listener()->OnAdLoaded("Interstitial_Android");
    EXPECT_TRUE(video->is_interstitial_ready);
    EXPECT_FALSE(video->is_reward_ready);
    scripted.Listener()->OnAdLoaded("Rewarded_Android");
    EXPECT_TRUE(ads->isRewardAdAvailable());
}

TEST_F(AdsTest, IosPicksTheIosIds) {
    Build(scripted, true);
    EXPECT_EQ(scripted.Inits()[0].gameId, "---Insert iOS App id---");
    scripted.Listener()->OnInitializationComplete();
    EXPECT_THAT(scripted.Loads(), ElementsAre("Rewarded_iOS", "Interstitial_iOS"));
}

TEST_F(AdsTest, FailuresAreLoggedAndLoadNothing) {
    Build(scripted);
    scripted.Listener()->OnInitializationFailed("INTERNAL_ERROR", "down");
    EXPECT_THAT(scripted.Loads(), IsEmpty());
    // A load can still be asked for directly after the failed initialisation. Its failure is
    // logged as unit, error and message joined by dashes, and the reward flag stays false.
    video->LoadRewardAd();
    scripted.Listener()->OnAdFailedToLoad("Rewarded_Android", "NO_FILL", "none left");
    EXPECT_THAT(log, Contains("Error loading Ad Unit: Rewarded_Android - NO_FILL - none left"));
    EXPECT_FALSE(ads->isRewardAdAvailable());
}

TEST_F(AdsTest, InterstitialNeedsANetworkAndALoadedAdvert) {
    Build(scripted);
    scripted.Listener()->OnInitializationComplete();
    scripted.ClearCalls();
    // Not loaded: false, and a load starts.
    EXPECT_FALSE(ads->showInterstitialAd());
    EXPECT_THAT(scripted.Loads(), ElementsAre("Interstitial_Android"));
    EXPECT_THAT(scripted.Shows(), IsEmpty());
    scripted.Listener()->OnAdLoaded("Interstitial_Android");

    // The advert is loaded by now, so this refusal comes from the network alone. Carrier data then
    // counts as a network, and the same advert is shown without a new load notice.
    reachability.Set(NetworkReachability::NotReachable);
    EXPECT_FALSE(ads->showInterstitialAd());
    EXPECT_THAT(scripted.Shows(), IsEmpty());

    reachability.Set(NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_TRUE(ads->showInterstitialAd());
    EXPECT_THAT(scripted.Shows(), ElementsAre("Interstitial_Android"));
    EXPECT_THAT(log, Contains("Showing Ad: Interstitial_Android"));
    scripted.ClearCalls();
    // A skipped interstitial requests no replacement, while a completed one does. The calls were
    // cleared just before, so the list shows the effect of each notification by itself.
    scripted.Listener()->OnShowComplete("Interstitial_Android", AdShowCompletionState::Skipped);
    EXPECT_THAT(scripted.Loads(), IsEmpty());
    scripted.Listener()->OnShowComplete("Interstitial_Android", AdShowCompletionState::Completed);
    EXPECT_THAT(scripted.Loads(), ElementsAre("Interstitial_Android"));
    engine.Step(FRAME);
    EXPECT_THAT(rewards, IsEmpty());  // an interstitial is no rewarded video
}

TEST_F(AdsTest, RewardedVideoClosedEarlyReportsFalseOnTheNextFrameAndKeepsItsAdvert) {
    BuildReady();
    ads->showRewardAd();
    EXPECT_THAT(scripted.Shows(), ElementsAre("Rewarded_Android"));
    scripted.Listener()->OnShowComplete("Rewarded_Android", AdShowCompletionState::Skipped);
    EXPECT_THAT(rewards, IsEmpty());  // never inside the notification
    engine.Step(FRAME);
    EXPECT_THAT(rewards, ElementsAre(false));
    // Closing early leaves the ready flag set and asks for no new load, unlike a completed video,
    // which clears the flag and loads at once.
    EXPECT_THAT(scripted.Loads(), IsEmpty());
    EXPECT_TRUE(ads->isRewardAdAvailable());
    engine.Step(FRAME);
    EXPECT_THAT(rewards, ElementsAre(false));  // once
}

TEST_F(AdsTest, RewardedVideoWatchedToTheEndRewardsAndLoadsTheNext) {
    BuildReady();
    ads->showRewardAd();
    scripted.Listener()->OnShowComplete("Rewarded_Android", AdShowCompletionState::Completed);
    // The flag drops and the next load is requested inside the notification, before a frame
    // passes; only the reward waits for the step.
    EXPECT_THAT(scripted.Loads(), ElementsAre("Rewarded_Android"));
    EXPECT_FALSE(ads->isRewardAdAvailable());
    engine.Step(FRAME);
    EXPECT_THAT(rewards, ElementsAre(true));
}

TEST_F(AdsTest, TwoCompletionsInOneFrameMakeOneCallWithTheLaterResult) {
    BuildReady();
    ads->showRewardAd();
    // The pending result acts as one slot, not a queue: Completed stores true, Skipped replaces it
    // with false before the frame, and the callback gets false. The second step shows that nothing
    // is left over.
    scripted.Listener()->OnShowComplete("Rewarded_Android", AdShowCompletionState::Completed);
    scripted.Listener()->OnShowComplete("Rewarded_Android", AdShowCompletionState::Skipped);
    engine.Step(FRAME);
    engine.Step(FRAME);
    EXPECT_THAT(rewards, ElementsAre(false));
}

TEST_F(AdsTest, UnloadedOrFailedRewardedVideosCallNothing) {
    Build(scripted);
    scripted.Listener()->OnInitializationComplete();
    scripted.ClearCalls();
    ads->showRewardAd();  // nothing loaded: a load instead of a show
    EXPECT_THAT(scripted.Shows(), IsEmpty());
    EXPECT_THAT(scripted.Loads(), ElementsAre("Rewarded_Android"));
    scripted.Listener()->OnAdLoaded("Rewarded_Android");
    ads->showRewardAd();
    // A failed show reports neither true nor false, but it does request a fresh load. The loads
    // are not cleared after the first attempt, so the final list holds two entries: one from the
    // show without an advert and one from this failure.
    scripted.Listener()->OnShowFailure("Rewarded_Android", "VIDEO_PLAYER_ERROR", "broken");
    engine.Step(FRAME);
    EXPECT_THAT(rewards, IsEmpty());
    EXPECT_THAT(log, Contains("Error showing Ad Unit Rewarded_Android: VIDEO_PLAYER_ERROR - broken"));
    EXPECT_THAT(scripted.Loads(), ElementsAre("Rewarded_Android", "Rewarded_Android"));
}

TEST_F(AdsTest, WithoutAWrapperNothingIsAttempted) {
    Build(scripted);
    // Only the wrapper goes; the manager stays registered as Inst. The step lets the destruction
    // take effect before the manager is asked for anything.
    engine.Destroy(video);
    engine.Step(FRAME);
    EXPECT_FALSE(ads->showInterstitialAd());
    EXPECT_FALSE(ads->isRewardAdAvailable());
    ads->showRewardAd();
    EXPECT_THAT(scripted.Shows(), IsEmpty());
    // The service's listener went with the wrapper.
    EXPECT_EQ(scripted.Listener(), nullptr);
    EXPECT_EQ(AdsManager::Inst, ads);
}

TEST_F(AdsTest, SimulatedServicePlaysWholeRoundsOnTheEngineClock) {
    // This service is a local and dies before the fixture's engine, so the node that points to it
    // has to be destroyed within the test, as happens at the end.
    SimulatedAdService simulated(engine);
    Build(simulated);
    // Initialisation ends between about 0.4 and 0.6 seconds and the loads finish within a further
    // 1.1, so the checks sit on either side of each moment instead of on an exact frame.
    engine.RunFor(0.4);
    EXPECT_FALSE(simulated.IsInitialized());
    engine.RunFor(0.2);
    EXPECT_TRUE(simulated.IsInitialized());
    EXPECT_EQ(simulated.Consent("privacy", "consent"), "true");
    EXPECT_FALSE(ads->isRewardAdAvailable());
    engine.RunFor(1.1);
    ASSERT_TRUE(ads->isRewardAdAvailable());

    ads->showRewardAd();
    EXPECT_EQ(simulated.Showing(), "Rewarded_Android");
    EXPECT_DOUBLE_EQ(simulated.SecondsLeft(), 8.0);
    EXPECT_FALSE(simulated.CloseEarly()) << "not closable during the first seconds";
    // Three seconds in, the advert may be closed. Closing counts as skipped, so the next frame
    // reports false.
    engine.RunFor(3.0);
    EXPECT_TRUE(simulated.CanClose());
    ASSERT_TRUE(simulated.CloseEarly());
    engine.Step(FRAME);
    EXPECT_THAT(rewards, ElementsAre(false));
    // The used advert is gone from the service although the flag stays set: the next show fails, which loads a
    // fresh one rather than leaving the video button dead.
    ads->showRewardAd();
    // The failure is handled inside the call: the flag is already false here, and the replacement
    // is ready 1.1 seconds later.
    EXPECT_FALSE(simulated.Showing().has_value());
    EXPECT_FALSE(ads->isRewardAdAvailable());
    engine.RunFor(1.1);
    EXPECT_TRUE(ads->isRewardAdAvailable());
    ads->showRewardAd();
    ASSERT_TRUE(simulated.WatchToEnd());
    engine.Step(FRAME);
    EXPECT_THAT(rewards, ElementsAre(false, true));

    // Left alone, an advert ends by itself as watched to the end.
    EXPECT_TRUE(ads->showInterstitialAd());
    // The advert lasts eight seconds: still up at 7.9, gone at 8.1. Ending by itself counts as
    // completed, so a new interstitial is loaded 1.1 seconds after that.
    engine.RunFor(7.9);
    EXPECT_EQ(simulated.Showing(), "Interstitial_Android");
    engine.RunFor(0.2);
    EXPECT_FALSE(simulated.Showing().has_value());
    engine.RunFor(1.1);
    EXPECT_TRUE(video->is_interstitial_ready);
    ads->showRewardAd();
    ASSERT_TRUE(simulated.Showing().has_value());
    engine.RunFor(8.0);
    EXPECT_THAT(rewards, ElementsAre(false, true, true));

    // Pending notifications after the manager is gone reach nobody.
    video->LoadRewardAd();
    engine.Destroy(engine.Find("Ads"));
    // Longer than the 1.1 seconds a load needs, so the request made just before the destruction
    // would have been answered in this time.
    engine.RunFor(1.5);
    EXPECT_EQ(AdsManager::Inst, nullptr);
}

}  // namespace
}  // namespace tp
