/*
 * Plays the loading scene to three states with scripted answers and writes each one as a PNG drawn
 * without a visible window. Save turns the engine's current state into a draw list, presents it
 * and stores the frame, so the scene must be stepped to the wanted state first. The look itself is
 * not compared; texts and popups are asserted separately.
 */
#include "StartupFixture.h"

#include "platform/sdl/SdlBackend.h"
#include "platform/ui/SceneDrawer.h"
#include "platform/sdl/OffscreenTestBackend.h"

namespace tp {
namespace {

using nlohmann::json;

// The loading screen drawn by the SDL back end at its states that matter for the eye: downloading, the
// maintenance countdown, the upgrade notice. Each frame is saved for review and must be written.
class LoadingScreenshotTest : public test::StartupFixture {
protected:
    void Save(const std::string& name) {
        // The event system and the draw list get the same size, that of the back end, so that both
        // work with one screen.
        engine.System<EventSystem>().SetScreenSize(backend->ScreenSize());
        backend->Present(SceneDrawer::Build(engine, backend->ScreenSize(), backend.get()));
        EXPECT_TRUE(backend->SaveFrame(std::string(TP_BINARY_DIR) + "/tests/startup/" + name + ".png"));
    }
    std::unique_ptr<SdlBackend> backend = testing::MakeOffscreenBackend();
};

TEST_F(LoadingScreenshotTest, DownloadingMaintenanceAndUpgrade) {
    // Save uses the back end without a check, so the test must end here if none could be made.
    ASSERT_TRUE(backend);
    Load("LoadingScene");
    AnswerApi("getGameImages", {{"status", "success"},
                                {"response", {{{"image_key", "a"}, {"image_name", "a"}, {"image_url", "https://i.test/a.png"}},
                                              {{"image_key", "b"}, {"image_name", "b"}, {"image_url", "https://i.test/b.png"}}}}});
    // The first download goes out in this frame; at(0) below would throw without it.
    engine.Step(test::FRAME);
    web.sent.at(0).operation->progress = 0.62f;
    engine.Step(test::FRAME);
    Save("loading-download");
    web.Answer(0, "a");
    engine.Step(test::FRAME);
    web.Answer(1, "b");
    AnswerApi("getVersion", {{"status", "success"}, {"response", {{"version", "1.0"}}}});
    AnswerApi("getMmode", {{"status", "success"}, {"response", {{"seconds", "5025"}}}});
    engine.RunFor(0.5);
    Save("loading-maintenance");
    // 5025 s is 1 h, 23 min and 45 s. Half a second later 5024.5 is left, which shows as 44s.
    EXPECT_EQ(TextOf("MaintenanceText"), "\n\n<size=130><#FFFF00FF>01h : 23m : 44s</color></size>");
}

TEST_F(LoadingScreenshotTest, UpgradeNotice) {
    ASSERT_TRUE(backend);
    Load("LoadingScene");
    AnswerApi("getGameImages", {{"status", "success"}, {"response", json::array()}});
    // An empty picture list sends the version check at once, so no frame is needed before this
    // answer.
    AnswerApi("getVersion", {{"status", "success"}, {"response", {{"version", "2.0"}}}});
    engine.RunFor(0.5);
    Save("loading-upgrade");
    EXPECT_TRUE(Shown("UpgradePopup"));
}

}  // namespace
}  // namespace tp
