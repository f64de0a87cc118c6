#pragma once

#include <memory>
#include <string>

#include "platform/sdl/Backend.h"

namespace tp {

// The SDL2 back end: a resizable window (or an in-memory target), drawing with SDL_RenderGeometry, sprites from
// PNG (SDL_image), text with SDL_ttf and a text cache, input, and sound through SDL_mixer.
class SdlBackend : public Backend {
public:
    // nullptr with *error set when SDL cannot start.
    static std::unique_ptr<SdlBackend> Create(const BackendOptions& options, std::string* error);
    ~SdlBackend() override;

    Vec2 ScreenSize() const override;
    Events PumpEvents(InputSink& sink) override;
    void Present(const DrawList& list) override;
    bool SaveFrame(const std::string& path) override;
    AudioDevice& Audio() override;
    std::optional<Vec2> SpriteSize(std::string_view name) override;

    // Text textures kept for unchanged labels (for tests and benchmarks).
    std::size_t CachedTextCount() const;
    std::size_t TextRenders() const;

    struct Impl;

private:
    explicit SdlBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace tp
