#include <gtest/gtest.h>

#include "platform/sdl/NullBackend.h"
#include "platform/sdl/OffscreenTestBackend.h"

namespace tp {
namespace {

std::unique_ptr<SdlBackend> OffscreenWithSound() { return testing::MakeOffscreenBackend(true); }

TEST(SdlAudio, PlaysNamedClipsAtAnyPitchAndStopsThem) {
    auto backend = OffscreenWithSound();
    ASSERT_TRUE(backend);
    AudioDevice& audio = backend->Audio();
    ASSERT_TRUE(audio.HasDevice());
    int click = audio.Play("click", 1.0f, 1.0f, false);
    ASSERT_GE(click, 0);
    EXPECT_TRUE(audio.IsPlaying(click));
    int tick = audio.Play("timer-tick-tok", 0.5f, 1.5f, true);
    ASSERT_GE(tick, 0);
    EXPECT_NE(tick, click);
    audio.Stop(tick);
    EXPECT_FALSE(audio.IsPlaying(tick));
    audio.StopAll();
    EXPECT_FALSE(audio.IsPlaying(click));
}

TEST(SdlAudio, UnknownOrPathLikeNamesPlayNothing) {
    auto backend = OffscreenWithSound();
    ASSERT_TRUE(backend);
    for (const char* name : {"no-such-sound", "../sounds/click", "/etc/passwd", ""})
        EXPECT_EQ(backend->Audio().Play(name, 1, 1, false), -1) << name;
    EXPECT_FALSE(backend->SpriteSize("../sprites/chip"));
    ASSERT_TRUE(backend->SpriteSize("heart-ace"));
    EXPECT_EQ(*backend->SpriteSize("heart-ace"), Vec2(160, 224));
}

TEST(NullBackendAudio, IsSilentAndSafe) {
    NullBackend backend;
    EXPECT_FALSE(backend.Audio().HasDevice());
    EXPECT_EQ(backend.Audio().Play("click", 1, 1, false), -1);
    backend.Audio().Stop(-1);
    EXPECT_FALSE(backend.SaveFrame("/tmp/never.png"));
}

}  // namespace
}  // namespace tp
