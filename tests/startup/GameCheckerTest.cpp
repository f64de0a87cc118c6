/*
 * Tests how the client watches its network: timed probes set a speed class and its icon, and a
 * lost network or table connection raises a reconnect notice. Enter makes the session through the
 * loading scene and then opens a scene with the watch on its canvas. Tests then answer probes,
 * switch reachability or flip the session's socket flag, and run at least a frame so that the
 * checker can react. What follows depends on the scene: a table logs in by itself, the lobby waits
 * for a tap, and the login and slots scenes just hide the notice.
 */
#include "StartupFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiFactory.h"
#include "scenes/LoadingScene.h"
#include "core/LoadingOverlay.h"
#include "startup/ConnectivityWatch.h"
#include "startup/GameChecker.h"
#include "startup/LoadLevel.h"
#include "startup/NetworkSpeedChecker.h"

namespace tp {
namespace {

// Quarter-second frames keep every clock value exact, so probe times compare exactly.
constexpr double FPS = 4.0;

class GameCheckerTest : public test::StartupFixture {
protected:
    GameCheckerTest() {
        // These scenes hold just what the tests need: the connectivity watch and a signal icon.
        // They are built when loaded, so the watch is made anew with each scene.
        for (const char* name : {"MainMenuScene", "TableScene", "SlotsScene", "LoginScene", "Gallery"}) {
            engine.Scenes().RegisterScene(name, [this](Engine& e) {
                Node* canvas = UiFactory::MakeCanvas(e, "WatchCanvas");
                ConnectivityWatch::AddTo(*canvas, LoadingScene::StartupServicesOf(context));
                Image* icon = UiFactory::MakeImage(*canvas, "Signal", "", {1, 1}, {-20, -20}, {40, 40});
                auto* speed = canvas->AddComponent<NetworkSpeedChecker>();
                speed->networkImage = icon->GetNode().Handle();
                // The order matters: SpriteIndex returns a position in this list, from 0 for the
                // fastest class to 3 for the slowest.
                speed->sprites = {"best", "good", "weak", "poor"};
            });
        }
    }
    void Enter(const std::string& scene) {
        // The session comes from the loading scene and is made on the first call only; later calls
        // keep it and just change the scene. LoadLevel is disabled so that the choice of the next
        // scene stays with this helper.
        if (GameManager::Instance == nullptr) {
            Load("LoadingScene");
            engine.FindObjectOfType<LoadLevel>()->SetEnabled(false);
        }
        Load(scene);
    }
    // Dereferences the static instance, so call Enter first.
    GameManager& Session() { return *GameManager::Instance; }
    GameChecker& Checker() { return *engine.FindObjectOfType<GameChecker>(); }
    bool ButtonUsable() const { return engine.Find("ReconnectButton")->GetComponent<Button>()->Interactable(); }
    std::string Icon() const { return engine.Find("Signal")->GetComponent<Image>()->sprite; }
    // Bound to the base fixture's config, which is already constructed when this member is
    // initialised.
    const std::string& probeUrl = config.probeUrl;
};

TEST_F(GameCheckerTest, SpeedClassesAndTheirIcons) {
    struct Case {
        double elapsed, speed;
        std::size_t icon;
    };
    // Upper bounds belong to the faster class: 1.0 second still gives 101, 2.0 gives 60 and 3.0
    // gives 30, while 3.25 falls to 10.
    for (Case c : {Case{0.0, 101, 0}, Case{0.8, 101, 0}, Case{1.0, 101, 0}, Case{1.5, 60, 1}, Case{2.0, 60, 1},
                   Case{2.5, 30, 2}, Case{3.0, 30, 2}, Case{3.25, 10, 3}}) {
        EXPECT_EQ(GameChecker::SpeedClass(c.elapsed), c.speed) << c.elapsed;
        EXPECT_EQ(NetworkSpeedChecker::SpriteIndex(c.speed), c.icon) << c.elapsed;
    }
    EXPECT_EQ(NetworkSpeedChecker::SpriteIndex(0), 3u) << "before the first probe";
}

TEST_F(GameCheckerTest, ProbesRunEverySecondsAndTheAnswerTimeSetsTheIcon) {
    Enter("MainMenuScene");
    EXPECT_EQ(Icon(), "poor");
    // The two runs bracket the first probe: nothing at 0.75 seconds, one request at 1.25. The
    // later runs add up to 6.25 and then 11 seconds, in line with probes at 1, 6 and 11.
    engine.RunFor(0.75, FPS);
    EXPECT_EQ(web.CountFor(probeUrl), 0u);
    engine.RunFor(0.5, FPS);
    ASSERT_EQ(web.CountFor(probeUrl), 1u) << "the first probe one second after start";
    engine.RunFor(0.75, FPS);
    web.Answer(0, "page");
    // One frame passes between the answer and the check so that the icon can follow the session's
    // speed.
    engine.RunFor(0.25, FPS);
    EXPECT_EQ(Session().internetSpeed, 101);
    EXPECT_EQ(Icon(), "best");
    engine.RunFor(4.0, FPS);
    ASSERT_EQ(web.CountFor(probeUrl), 2u) << "then every 5 seconds";
    // The answer comes between two and three seconds after the second probe, which gives class 30
    // and the "weak" icon.
    engine.RunFor(2.5, FPS);
    web.Answer(1, "page");
    engine.RunFor(0.25, FPS);
    EXPECT_EQ(Session().internetSpeed, 30);
    EXPECT_EQ(Icon(), "weak");
    engine.RunFor(2.0, FPS);
    ASSERT_EQ(web.CountFor(probeUrl), 3u);
    engine.RunFor(3.0, FPS);
    web.Answer(2, "page");
    EXPECT_EQ(Session().internetSpeed, 30) << "exactly 3 seconds is still the third class";
}

TEST_F(GameCheckerTest, AFailedProbeCountsAsOfflineUntilTheNextGoodOne) {
    Enter("MainMenuScene");
    engine.RunFor(1.0, FPS);
    ASSERT_EQ(web.sent.size(), 1u);
    // An empty body with status 0 and an error text is a probe that got no response. Reachability
    // is left unchanged, so the failed probe alone marks the session as offline.
    web.Answer(0, "", 0, "could not resolve host");
    engine.RunFor(0.25, FPS);
    EXPECT_FALSE(Session().isConnectedToInternet);
    EXPECT_TRUE(Shown("ReconnectPopup"));
    EXPECT_EQ(TextOf("ReconnectMessage"), "Please connect to Internet!");
    EXPECT_FALSE(ButtonUsable());
    EXPECT_TRUE(Session().canDoAutoLogin);
    // Probing goes on while offline, and the next good answer is what makes the button usable
    // again.
    engine.RunFor(5.0, FPS);
    ASSERT_EQ(web.sent.size(), 2u);
    web.Answer(1, "page");
    engine.RunFor(0.25, FPS);
    EXPECT_TRUE(Session().isConnectedToInternet);
    EXPECT_TRUE(Shown("ReconnectPopup")) << "in the lobby the notice waits for the player";
    EXPECT_TRUE(ButtonUsable());
    EXPECT_TRUE(relogins.empty());
    ASSERT_TRUE(driver.Click("ReconnectButton"));
    // The recorded value is the kind of login asked for. The session is no Facebook login here, so
    // it is false; the table test below sets that flag and gets true.
    EXPECT_EQ(relogins, (std::vector<bool>{false}));
    EXPECT_FALSE(Shown("ReconnectPopup"));
    EXPECT_FALSE(Session().canDoAutoLogin);
}

TEST_F(GameCheckerTest, AtATableTheLoginRunsByItselfOnceTheNetworkIsBack) {
    Enter("TableScene");
    Session().isFacebookLogin = true;
    // The socket flag and the overlay are switched on beforehand so that the checks below can see
    // the loss of network clear both.
    Session().isSocketConnectedToServer = true;
    GameManager::Instance->loadingCanvas->LoadingState(true, false);
    reachability.Set(NetworkReachability::NotReachable);
    engine.RunFor(0.25, FPS);
    EXPECT_TRUE(Shown("ReconnectPopup"));
    EXPECT_EQ(TextOf("ReconnectMessage"), "Please connect to Internet!");
    EXPECT_FALSE(Session().isSocketConnectedToServer);
    EXPECT_FALSE(Shown("LoadingBox"));
    EXPECT_TRUE(relogins.empty());
    reachability.Set(NetworkReachability::ReachableViaLocalAreaNetwork);
    engine.RunFor(0.25, FPS);
    EXPECT_EQ(relogins, (std::vector<bool>{true})) << "no tap needed at a table";
    EXPECT_FALSE(Shown("ReconnectPopup"));
    // A further second with the network up shows that the login is started once and not on every
    // frame.
    engine.RunFor(1.0, FPS);
    EXPECT_EQ(relogins.size(), 1u);
}

TEST_F(GameCheckerTest, ATableConnectionDropIsReportedOnlyAfterItWasSeenUp) {
    Enter("TableScene");
    engine.RunFor(2.0, FPS);
    EXPECT_FALSE(Shown("ReconnectPopup")) << "a connection that never came up is no drop";
    Session().isSocketConnectedToServer = true;
    // This frame lets the checker see the connection up and set canCheckForSocket. Without it the
    // drop below would look like a connection that never came up, which raises no notice.
    engine.RunFor(0.25, FPS);
    EXPECT_TRUE(Checker().canCheckForSocket);
    Session().isSocketConnectedToServer = false;
    engine.RunFor(0.25, FPS);
    EXPECT_TRUE(Shown("ReconnectPopup"));
    EXPECT_EQ(TextOf("ReconnectMessage"), "Connection failed from Server!");
    EXPECT_TRUE(ButtonUsable());
    EXPECT_TRUE(relogins.empty()) << "online all along: the player reconnects";
    ASSERT_TRUE(driver.Click("ReconnectButton"));
    // The network itself was never lost, so even at a table the login waits for the tap and then
    // runs once.
    EXPECT_EQ(relogins, (std::vector<bool>{false}));
}

TEST_F(GameCheckerTest, AtATableTheLostServerNoticeGoesWhenTheTableConnectsAgainByItself) {
    Enter("TableScene");
    Session().isSocketConnectedToServer = true;
    engine.RunFor(0.25, FPS);
    Session().isSocketConnectedToServer = false;
    engine.RunFor(0.25, FPS);
    ASSERT_TRUE(Shown("ReconnectPopup"));
    // Flipping the flag stands for the table reconnecting on its own. The notice goes without a
    // tap, and no login is started since the connection is already back.
    Session().isSocketConnectedToServer = true;
    engine.RunFor(0.25, FPS);
    EXPECT_FALSE(Shown("ReconnectPopup")) << "the connection is back; the notice said it failed";
    EXPECT_TRUE(relogins.empty());
    // The offline notice is not the table connection's to take back.
    reachability.Set(NetworkReachability::NotReachable);
    engine.RunFor(0.25, FPS);
    Session().isSocketConnectedToServer = true;
    engine.RunFor(0.1, FPS);
    EXPECT_TRUE(Shown("ReconnectPopup"));
    EXPECT_EQ(TextOf("ReconnectMessage"), "Please connect to Internet!");
}

TEST_F(GameCheckerTest, TheNoticeHidesInTheLoginAndSlotsScenesAndOtherScenesAreLeftAlone) {
    // The session and its popup are shared by the three passes. Gallery comes last because its
    // notice is expected to stay open, which would otherwise carry over into another case.
    for (const char* scene : {"LoginScene", "SlotsScene", "Gallery"}) {
        Enter(scene);
        reachability.Set(NetworkReachability::NotReachable);
        engine.RunFor(0.25, FPS);
        EXPECT_TRUE(Shown("ReconnectPopup")) << scene;
        reachability.Set(NetworkReachability::ReachableViaCarrierDataNetwork);
        engine.RunFor(0.25, FPS);
        // Reads as: still shown in Gallery, hidden in the other two. No login is started in any of
        // the three scenes.
        EXPECT_EQ(Shown("ReconnectPopup"), std::string(scene) == "Gallery") << scene;
        EXPECT_TRUE(relogins.empty()) << scene;
    }
}

}  // namespace
}  // namespace tp
