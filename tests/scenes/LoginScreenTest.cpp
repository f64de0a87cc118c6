#include "signin/SignInFixture.h"

#include "core/SettingsKeys.h"
#include "platform/sdl/OffscreenTestBackend.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/SceneDrawer.h"
#include "startup/LocalizationManager.h"

namespace tp::test {
namespace {

// The login scene holds its panel back until the keyed texts are ready, with a waiting panel in its place.
class LoginScreenTest : public SignInFixture {
protected:
    LoginScreenTest() { context.shippedDataDir = std::string(TP_SOURCE_DIR) + "/assets/data"; }
};

TEST_F(LoginScreenTest, TextsNotReadyKeepTheWaitingPanelUntilTheyAre) {
    CreateSession();
    Node* node = engine.CreateNode("LocalizationManager");
    auto* texts = node->AddComponent<LocalizationManager>();  // no load attempt has finished yet
    OpenLogin();
    EXPECT_TRUE(Shown("LocalisedScreen"));
    EXPECT_FALSE(Shown("LoginPanel"));
    EXPECT_FALSE(driver.Click("GuestButton"));
    Frames(30);
    EXPECT_FALSE(Shown("LoginPanel"));
    if (auto backend = tp::testing::MakeOffscreenBackend()) {  // saved for review
        backend->Present(SceneDrawer::Build(engine, backend->ScreenSize(), backend.get()));
        EXPECT_TRUE(backend->SaveFrame(std::string(TP_BINARY_DIR) + "/tests/scenes/login-waiting-for-texts.png"));
    }

    texts->isReady = true;
    Frames(1);
    EXPECT_FALSE(Shown("LocalisedScreen"));
    EXPECT_TRUE(Shown("LoginPanel"));
    ASSERT_TRUE(driver.Click("GuestButton"));
    EXPECT_FALSE(LoginRequests().empty());
}

TEST_F(LoginScreenTest, OpenedDirectlyItReadsTheStoredLanguageAndShowsAtOnce) {
    settings->SetInt(SettingsKeys::LANGUAGE, 1);
    OpenLogin();
    ASSERT_NE(LocalizationManager::instance, nullptr);
    EXPECT_TRUE(LocalizationManager::instance->isHindi);
    EXPECT_EQ(LocalizationManager::instance->GetLocalizedValue("chaal"), "cal");
    // Shown in the scene's first frame: the guest login is there to tap.
    EXPECT_TRUE(Shown("LoginPanel"));
    EXPECT_FALSE(Shown("LocalisedScreen"));
    ASSERT_TRUE(driver.Click("GuestButton"));
    Frames(10);
    // Reading the texts here does not open the login scene a second time.
    EXPECT_EQ(scenes, std::vector<std::string>{"LoginScene"});
}

}  // namespace
}  // namespace tp::test
