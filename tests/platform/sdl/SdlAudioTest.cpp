/*
 * Checks sound through the SDL back end and the null back end, using the calls Play, Stop,
 * IsPlaying and HasDevice. With the dummy driver Play hands out a channel number of 0 or more,
 * while -1 means that nothing was played. The case without a card points ALSA at its own
 * configuration first, then creates the back end while file descriptor 2 is being captured.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/sdl/NullBackend.h"
#include "platform/sdl/OffscreenTestBackend.h"

namespace tp {
namespace {

// What runs writes to file descriptor 2, where C libraries print.
std::string StderrOf(const std::function<void()>& run) {
    // Text still buffered has to leave before descriptor 2 is redirected, or it would count as
    // output of run.
    std::fflush(stderr);
    FILE* capture = std::tmpfile();
    if (!capture) return "cannot capture";
    // Keeps a second descriptor on the real stderr, so that it can be put back after dup2 replaces
    // descriptor 2.
    int saved = dup(2);
    dup2(fileno(capture), 2);
    run();
    // Flushed while descriptor 2 still leads to the capture file; after the restore this text
    // would be missing from the result.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    std::rewind(capture);
    for (int c = std::fgetc(capture); c != EOF; c = std::fgetc(capture)) text.push_back(static_cast<char>(c));
    std::fclose(capture);
    return text;
}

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

// No sound card: ALSA's default device names a card that is not there, which ALSA itself reports line by line.
// The player reads one line that sounds are off, and the game goes on silent.
TEST(SdlAudio, WithoutASoundCardOneLineSaysSoundsAreOff) {
    auto config = std::filesystem::temp_directory_path() / ("tp-no-card-" + std::to_string(getpid()) + ".conf");
    std::ofstream(config) << "pcm.!default { type hw card \"NoSuchCard\" }\n";
    // Has to be set before the back end is created, because ALSA reads its configuration when the
    // device is opened.
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    std::unique_ptr<SdlBackend> backend;
    std::string printed = StderrOf([&] { backend = testing::MakeOffscreenBackend(true, {}, "alsa"); });
    std::filesystem::remove(config);
    ASSERT_TRUE(backend);
    EXPECT_FALSE(backend->Audio().HasDevice());
    EXPECT_EQ(backend->Audio().Play("click", 1, 1, false), -1);
    // Searching backwards from position 0 can match only at the very start, so 0 means the prefix
    // is there.
    EXPECT_EQ(printed.rfind("sounds are off: ", 0), 0u) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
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
