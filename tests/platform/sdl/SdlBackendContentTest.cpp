#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/sdl/OffscreenTestBackend.h"
#include "presentation/AudioManager.h"

namespace tp {
namespace {

namespace fs = std::filesystem;

DrawCommand Label(const std::string& font, const std::string& text) {
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Text;
    cmd.font = font;
    cmd.runs = {{text, 64, Color::White()}};
    cmd.alignment = TextAnchor::MiddleLeft;
    cmd.boxSize = {1200, 160};
    cmd.boxToScreen = Affine2::Translation({20, 200});
    return cmd;
}

// The longest horizontal stretch of lit pixels in one row: Devanagari words hang from one unbroken headline.
// A saved frame as RGBA pixels, or null (a test failure) when it cannot be read.
SDL_Surface* LoadRgba(const fs::path& png) {
    SDL_Surface* loaded = IMG_Load(png.string().c_str());
    EXPECT_NE(loaded, nullptr) << IMG_GetError();
    if (!loaded) return nullptr;
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    return shot;
}

int LongestLitRun(const fs::path& png) {
    SDL_Surface* shot = LoadRgba(png);
    if (!shot) return 0;
    int longest = 0;
    for (int y = 0; y < shot->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(shot->pixels) + y * shot->pitch;
        int run = 0;
        for (int x = 0; x < shot->w; ++x) {
            run = row[x * 4] > 160 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    SDL_FreeSurface(shot);
    return longest;
}

// The first and last columns with a lit pixel, or {-1, -1} when none is.
std::pair<int, int> LitColumns(const fs::path& png) {
    SDL_Surface* shot = LoadRgba(png);
    if (!shot) return {-1, -1};
    std::pair<int, int> lit{-1, -1};
    for (int y = 0; y < shot->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(shot->pixels) + y * shot->pitch;
        for (int x = 0; x < shot->w; ++x) {
            if (row[x * 4] <= 160) continue;
            if (lit.first < 0 || x < lit.first) lit.first = x;
            lit.second = std::max(lit.second, x);
        }
    }
    SDL_FreeSurface(shot);
    return lit;
}

class HindiLabel : public ::testing::Test {
protected:
    fs::path Shot(const std::string& font, const std::string& text, const std::string& file) {
        DrawList list;
        list.clearColor = Color::Black();
        list.commands.push_back(Label(font, text));
        backend->Present(list);
        fs::path path = fs::path(TP_BINARY_DIR) / file;
        EXPECT_TRUE(backend->SaveFrame(path.string()));
        return path;
    }
    std::unique_ptr<SdlBackend> backend = testing::MakeOffscreenBackend();
};

TEST_F(HindiLabel, DrawsLegacyHindiAsShapedDevanagari) {
    ASSERT_TRUE(backend);
    ASSERT_TRUE(fs::exists(BackendOptions{}.devanagariFont)) << "a Devanagari font (fonts-lohit-deva) is needed";
    const std::string removed = "h$a idya gya -";  // हटा दिया गया ।
    int hindi = LongestLitRun(Shot("hindi", removed, "hindi-label.png"));
    int latin = LongestLitRun(Shot("english", removed, "hindi-label-latin.png"));
    int bold = LongestLitRun(Shot("hindi-bold", "bons", "hindi-label-bold.png"));
    EXPECT_GT(hindi, 60);   // the headline over हटा
    EXPECT_LT(latin, 45);   // no Latin glyph of that text is that wide
    EXPECT_GT(bold, 60);
    // Font and script are part of the text cache's key: the same text is cached once per face.
    DrawList both;
    both.commands = {Label("hindi", removed), Label("english", removed)};
    backend->Present(both);
    EXPECT_EQ(backend->CachedTextCount(), 3u);
}

// Conjuncts, reph and the moved ि of the shipped texts, stacked for a look at the shaping.
TEST_F(HindiLabel, ShippedTextsRenderWithTheirConjuncts) {
    ASSERT_TRUE(backend);
    DrawList list;
    list.clearColor = Color::Black();
    const char* texts[] = {"ne$vkR se kneK$ hae rha heW -", "ANy i%la@I ke Aane tk p{it+aa kre'",
                           "Agla gem jLdI xuä hoga -", "saerI ne$vkR meeeeN$eneNs me hW - plIj pUn kaeiXaXa kree - "};
    float y = 20;
    for (const char* t : texts) {
        DrawCommand cmd = Label("hindi", t);
        cmd.runs[0].size = 44;
        cmd.boxSize = {1240, 120};
        cmd.boxToScreen = Affine2::Translation({20, y});
        list.commands.push_back(cmd);
        y += 150;
    }
    backend->Present(list);
    fs::path path = fs::path(TP_BINARY_DIR) / "hindi-conjuncts.png";
    ASSERT_TRUE(backend->SaveFrame(path.string()));
    EXPECT_GT(LongestLitRun(path), 60);
    EXPECT_EQ(backend->CachedTextCount(), 4u);
}

void WritePng(const fs::path& path, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 40, 40, 255));
    ASSERT_EQ(IMG_SavePNG(s, path.string().c_str()), 0);
    SDL_FreeSurface(s);
}

class DataFolderSprites : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tp-sprites-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        backend = testing::MakeOffscreenBackend(false, dir.string());
        ASSERT_TRUE(backend);
    }
    void TearDown() override {
        backend.reset();
        fs::remove_all(dir);
    }
    void NextFrame() { backend->Present({}); }

    fs::path dir;
    std::unique_ptr<SdlBackend> backend;
};

TEST_F(DataFolderSprites, DownloadedPicturesAreSpritesAndReloadWhenRewritten) {
    WritePng(dir / "banner_1.png", 10, 20);
    EXPECT_EQ(backend->SpriteSize("banner_1"), Vec2(10, 20));
    EXPECT_EQ(backend->SpriteSize("heart-ace"), Vec2(160, 224));  // bundled sprites still come first

    // A re-download rewrites the file: seen by its time, or by its size within the same clock tick.
    auto written = fs::last_write_time(dir / "banner_1.png");
    WritePng(dir / "banner_1.png", 30, 40);
    fs::last_write_time(dir / "banner_1.png", written + std::chrono::seconds(5));
    EXPECT_EQ(backend->SpriteSize("banner_1"), Vec2(10, 20));  // checked once per frame
    NextFrame();
    EXPECT_EQ(backend->SpriteSize("banner_1"), Vec2(30, 40));
    written = fs::last_write_time(dir / "banner_1.png");
    WritePng(dir / "banner_1.png", 50, 60);
    fs::last_write_time(dir / "banner_1.png", written);
    NextFrame();
    EXPECT_EQ(backend->SpriteSize("banner_1"), Vec2(50, 60));

    // A picture asked for before its download arrives shows once it is there.
    EXPECT_FALSE(backend->SpriteSize("late"));
    WritePng(dir / "late.png", 7, 8);
    NextFrame();
    EXPECT_EQ(backend->SpriteSize("late"), Vec2(7, 8));
}

TEST_F(DataFolderSprites, RefusesPathLikeNames) {
    fs::create_directories(dir / "sub");
    WritePng(dir / "sub" / "x.png", 4, 4);
    WritePng(dir.parent_path() / ("tp-outside-" + std::to_string(::getpid()) + ".png"), 4, 4);
    EXPECT_FALSE(backend->SpriteSize("sub/x"));
    EXPECT_FALSE(backend->SpriteSize("sub\\x"));
    EXPECT_FALSE(backend->SpriteSize("../tp-outside-" + std::to_string(::getpid())));
    EXPECT_FALSE(backend->SpriteSize(""));
    fs::remove(dir.parent_path() / ("tp-outside-" + std::to_string(::getpid()) + ".png"));
}

// The sound player names its clips by file ("click.wav"); every one of them must reach a loaded sound.
TEST(SdlAudioClips, EveryDefaultSoundOfTheSoundPlayerPlays) {
    auto backend = testing::MakeOffscreenBackend(true);
    ASSERT_TRUE(backend);
    AudioDevice& audio = backend->Audio();
    ASSERT_TRUE(audio.HasDevice());
    auto sounds = AudioManager::DefaultSounds();
    ASSERT_FALSE(sounds.empty());
    for (const Sounds& s : sounds) {
        int channel = audio.Play(s.clip, 1.0f, 1.0f, false);
        EXPECT_GE(channel, 0) << s.clip;
        audio.StopAll();
    }
    EXPECT_GE(audio.Play("click", 1.0f, 1.0f, false), 0);  // the bare name still works
    EXPECT_EQ(audio.Play("../sounds/click.wav", 1.0f, 1.0f, false), -1);
    EXPECT_EQ(audio.Play(".wav", 1.0f, 1.0f, false), -1);
}

// The lit columns of one 30-pixel label in a 150x44 box at x 100..249.
std::pair<int, int> DrawInBox(SdlBackend& backend, const std::string& text, bool bestFit) {
    DrawCommand cmd = Label("english", text);
    cmd.runs[0].size = 30;
    cmd.boxSize = {150, 44};
    cmd.boxToScreen = Affine2::Translation({100, 100});
    cmd.bestFit = bestFit;
    cmd.minSize = 10;
    DrawList list;
    list.clearColor = Color::Black();
    list.commands.push_back(cmd);
    backend.Present(list);
    fs::path path = fs::path(TP_BINARY_DIR) / "best-fit.png";
    EXPECT_TRUE(backend.SaveFrame(path.string()));
    return LitColumns(path);
}

TEST(BestFitLabel, ShrinksOnlyWhatDoesNotFit) {
    auto backend = testing::MakeOffscreenBackend();
    ASSERT_TRUE(backend);
    auto spilled = DrawInBox(*backend, "50,00,00,000", false);
    EXPECT_GE(spilled.second, 250);
    auto fitted = DrawInBox(*backend, "50,00,00,000", true);
    EXPECT_GE(fitted.first, 100);
    EXPECT_LT(fitted.second, 250);
    EXPECT_GT(fitted.second - fitted.first, 100);  // shrunk to fit, not to nothing
    // A text that fits keeps its size.
    EXPECT_EQ(DrawInBox(*backend, "100", true), DrawInBox(*backend, "100", false));
}

}  // namespace
}  // namespace tp
