/*
 * Answers a platform's calls with fixed values: no events, no sprite sizes, channel -1 for a clip,
 * false for a saved frame. Present reduces the draw list to its command count, which can be read
 * back afterwards.
 */
#pragma once

#include "platform/sdl/Backend.h"

namespace tp {

// No screen, no input, no sound: the headless app and the tests.
class NullBackend : public Backend {
public:
    explicit NullBackend(Vec2 screen = {1280, 720}) : screen_(screen) {}

    Vec2 ScreenSize() const override { return screen_; }
    Events PumpEvents(InputSink&) override { return {}; }
    void Present(const DrawList& list) override { lastCommandCount_ = list.commands.size(); }
    bool SaveFrame(const std::string&) override { return false; }
    AudioDevice& Audio() override { return audio_; }
    // Callers see the same answer as for a picture that cannot be found, so layout code must cope
    // with nullopt.
    std::optional<Vec2> SpriteSize(std::string_view) override { return std::nullopt; }

    std::size_t LastCommandCount() const { return lastCommandCount_; }

private:
    class SilentAudio : public AudioDevice {
    public:
        int Play(const std::string&, float, float, bool) override { return -1; }
        void Stop(int) override {}
        void StopAll() override {}
        bool IsPlaying(int) const override { return false; }
        bool HasDevice() const override { return false; }
    };

    Vec2 screen_;
    SilentAudio audio_;
    std::size_t lastCommandCount_ = 0;
};

}  // namespace tp
