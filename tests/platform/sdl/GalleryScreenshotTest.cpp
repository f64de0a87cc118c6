#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/engine/Engine.h"
#include "platform/sdl/OffscreenTestBackend.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/SceneDrawer.h"
#include "platform/ui/UiTestDriver.h"
#include "scenes/WidgetGalleryScene.h"

namespace tp {
namespace {

struct Rgb {
    int r, g, b;
};

class GalleryScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        backend = testing::MakeOffscreenBackend();
        ASSERT_TRUE(backend);
        engine.Scenes().RegisterScene(WidgetGalleryScene::NAME, WidgetGalleryScene::Build);
        engine.Scenes().LoadScene(WidgetGalleryScene::NAME);
        engine.Step(0);
    }

    void Frame() { backend->Present(SceneDrawer::Build(engine, backend->ScreenSize(), backend.get())); }

    // Saves the frame through the back end and reads the file back.
    SDL_Surface* Shot() {
        path = std::filesystem::temp_directory_path() / ("gallery-" + std::to_string(::getpid()) + ".png");
        EXPECT_TRUE(backend->SaveFrame(path.string()));
        SDL_Surface* loaded = IMG_Load(path.string().c_str());
        EXPECT_NE(loaded, nullptr) << IMG_GetError();
        if (!loaded) return nullptr;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        return rgba;
    }

    static Rgb At(SDL_Surface* s, int x, int y) {
        const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }

    void TearDown() override {
        if (!path.empty()) std::filesystem::remove(path);
    }

    Engine engine;
    std::unique_ptr<SdlBackend> backend;
    std::filesystem::path path;
};

TEST_F(GalleryScreenshot, ShowsButtonsCardsAndFeltColoursWhereTheyBelong) {
    engine.RunFor(1.0);
    Frame();
    SDL_Surface* shot = Shot();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 1280);
    EXPECT_EQ(shot->h, 720);

    Rgb play = At(shot, 62, 196);  // left edge of the green Play button
    EXPECT_GT(play.g, play.r + 60);
    EXPECT_GT(play.g, play.b + 60);
    Rgb pack = At(shot, 238, 196);  // red Pack button
    EXPECT_GT(pack.r, pack.g + 80);
    Rgb heart = At(shot, 498, 214);  // the heart in the middle of the ace of hearts
    EXPECT_GT(heart.r, 180);
    EXPECT_LT(heart.g, 90);
    EXPECT_LT(heart.b, 90);
    Rgb face = At(shot, 470, 250);  // the card's white face below the heart
    EXPECT_GT(face.r, 220);
    EXPECT_GT(face.g, 220);
    Rgb spade = At(shot, 594, 202);  // the black spade above the king's letter
    EXPECT_LT(spade.r + spade.g + spade.b, 150);
    Rgb panel = At(shot, 700, 480);  // dark panel behind the tweens
    EXPECT_LT(panel.r, 60);
    EXPECT_LT(panel.g, 60);
    Rgb disabled = At(shot, 62, 264);  // the Show button is disabled: darker than the enabled blue
    Rgb popupButton = At(shot, 1002, 526);
    EXPECT_GT(popupButton.b, disabled.b + 40);
    SDL_FreeSurface(shot);
}

TEST_F(GalleryScreenshot, PopupOpensOverTheGalleryAndUnchangedLabelsAreNotRenderedAgain) {
    Frame();
    std::size_t renders = backend->TextRenders();
    Frame();
    EXPECT_EQ(backend->TextRenders(), renders);

    UiTestDriver driver(engine);
    ASSERT_TRUE(driver.Click("OpenPopupButton"));
    engine.RunFor(0.6);
    Frame();
    SDL_Surface* shot = Shot();
    ASSERT_NE(shot, nullptr);
    Rgb popup = At(shot, 640, 300);  // the light popup panel in the middle of the screen
    EXPECT_GT(popup.r, 200);
    EXPECT_GT(popup.g, 200);
    SDL_FreeSurface(shot);

    driver.Key(Key::Escape);
    engine.RunFor(0.5);
    Frame();
    shot = Shot();
    ASSERT_NE(shot, nullptr);
    Rgb behind = At(shot, 640, 300);
    EXPECT_LT(behind.r, 200);
    SDL_FreeSurface(shot);
}

}  // namespace
}  // namespace tp
