/*
 * Drives toasts and dialogs through their services and checks what appears on top of a loaded
 * scene. The fixture hands one engine to both services and to the click driver, and creates the
 * overlay before the scene is loaded. Each test then asks a service to show something, runs the
 * engine for a moment so the overlay can catch up, and reads the result back from named nodes. The
 * last test renders both kinds of message to an image file.
 */
#include "app/ServiceOverlay.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/services/DesktopDialogService.h"
#include "platform/services/DesktopToastService.h"
#include "platform/sdl/OffscreenTestBackend.h"
#include "platform/ui/SceneDrawer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTestDriver.h"
#include "scenes/WidgetGalleryScene.h"

namespace tp {
namespace {

class Overlay : public ::testing::Test {
protected:
    Overlay() : toasts(engine.GetClock()), dialogs(engine.Queue()), driver(engine) {
        ServiceOverlay::Create(engine, &toasts, &dialogs);
        engine.Scenes().RegisterScene(WidgetGalleryScene::NAME, WidgetGalleryScene::Build);
        engine.Scenes().LoadScene(WidgetGalleryScene::NAME);
        engine.Step(1 / 60.0);
    }

    std::string TextOf(const char* node) { return engine.Find(node)->GetComponent<Text>()->GetText(); }

    // The engine must stay declared first: the three members below are constructed from it, and
    // reverse destruction order lets it outlive them.
    Engine engine;
    DesktopToastService toasts;
    DesktopDialogService dialogs;
    UiTestDriver driver;
};

TEST_F(Overlay, ToastShowsItsTextWhileItLasts) {
    // The lookup must succeed even while the toast is hidden, because its result is dereferenced
    // to ask for the active flag.
    EXPECT_FALSE(engine.Find("Toast")->ActiveSelf());
    toasts.Show("Oh Snap! Something went wrong :(", 2.0);
    engine.RunFor(0.1);
    EXPECT_TRUE(engine.Find("Toast")->ActiveSelf());
    EXPECT_EQ(TextOf("ToastText"), "Oh Snap! Something went wrong :(");
    // Total running time is now 2.1 s, just past the requested 2.0 s.
    engine.RunFor(2.0);
    EXPECT_FALSE(engine.Find("Toast")->ActiveSelf());
}

TEST_F(Overlay, DialogTakesClicksAndItsButtonsRunTheirActions) {
    int clicksBelow = 0;
    engine.Find("PlayButton")->GetComponent<Button>()->onClick.AddListener([&] { ++clicksBelow; });
    std::vector<std::string> pressed;
    dialogs.ShowConfirm("Notice.", "Continue?", "Yes", "No", [&] { pressed.push_back("yes"); },
                        [&] { pressed.push_back("no"); });
    engine.RunFor(0.1);
    EXPECT_EQ(TextOf("DialogTitle"), "Notice.");
    // Buttons are numbered from zero, so the second label, "No", belongs to button 1.
    EXPECT_EQ(TextOf("DialogButton1Text"), "No");

    driver.Click("PlayButton");  // covered by the dimmer
    EXPECT_EQ(clicksBelow, 0);

    ASSERT_TRUE(driver.Click("DialogButton1"));
    engine.RunFor(0.1);
    EXPECT_EQ(pressed, (std::vector<std::string>{"no"}));
    EXPECT_FALSE(engine.Find("DialogDimmer")->ActiveSelf());
    // The same click now counts, which proves that the earlier zero came from the dialog and not
    // from a dead listener.
    driver.Click("PlayButton");
    EXPECT_EQ(clicksBelow, 1);

    // A one-button dialog: its button sits alone, the second is hidden; the overlay survives scene changes.
    engine.Scenes().LoadScene(WidgetGalleryScene::NAME);
    dialogs.ShowInfo("Maintenance", "Back soon", "OK", [&] { pressed.push_back("ok"); });
    engine.RunFor(0.1);
    EXPECT_FALSE(engine.Find("DialogButton1")->ActiveSelf());
    EXPECT_EQ(TextOf("DialogButton0Text"), "OK");
    driver.Click("DialogButton0");
    engine.RunFor(0.1);
    EXPECT_EQ(pressed.back(), "ok");
}

TEST_F(Overlay, DialogAndToastDrawOverTheSceneOffScreen) {
    auto backend = testing::MakeOffscreenBackend();
    ASSERT_TRUE(backend);
    dialogs.ShowConfirm("Notice.", "You will need to restart the app if you switch languages. Continue?", "Yes",
                        "No", nullptr, nullptr);
    // Three seconds outlast the 0.1 s run below, so the toast is still up when the frame is built.
    toasts.Show("Saved", 3.0);
    engine.RunFor(0.1);
    backend->Present(SceneDrawer::Build(engine, backend->ScreenSize(), backend.get()));
    // Kept in the build tree for a look.
    EXPECT_TRUE(backend->SaveFrame(TP_BINARY_DIR "/tests/app/dialog.png"));
}

}  // namespace
}  // namespace tp
