#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/sdl/SdlClipboard.h"

namespace tp {
namespace {

// The real SDL clipboard on the offscreen video driver: nothing without SDL's video, a round trip while it is up.
TEST(SdlClipboard, CopiesOnlyWhileSdlVideoIsUp) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SdlClipboard clipboard;
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_FALSE(clipboard.SetText("too early"));
    EXPECT_EQ(clipboard.GetText(), "");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EXPECT_TRUE(clipboard.SetText("Hey! Install Teen Patti\nhttps://game.test/get"));
    EXPECT_EQ(clipboard.GetText(), "Hey! Install Teen Patti\nhttps://game.test/get");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_FALSE(clipboard.SetText("after the video closed"));
}

}  // namespace
}  // namespace tp
