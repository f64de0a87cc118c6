#pragma once

#include <optional>
#include <string>

#include "platform/sdl/AudioDevice.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/InputSink.h"
#include "platform/ui/SpriteCatalog.h"

namespace tp {

struct BackendOptions {
    int width = 1280;
    int height = 720;
    std::string title = "Teen Patti";
    // Draws into memory instead of a window (screenshots, machines without a display).
    bool offscreen = false;
    std::string assetDir;  // holds sprites/*.png and sounds/*.wav
    std::string fontDir = "/usr/share/fonts/truetype/dejavu";
    // Draws the "hindi" fonts' texts (legacy 8-bit Devanagari) as Unicode Devanagari; without it they fall back
    // to a DejaVu face.
    std::string devanagariFont = "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf";
    // The app's data folder: downloaded pictures k + ".png", drawn as sprite k when sprites/ has no such name.
    std::string dataDir;
    bool audio = true;
};

// What the app needs from a platform: a screen to draw the node tree's draw list on, input, sound. The window
// app uses the SDL one; tests and CI use NullBackend.
class Backend : public SpriteCatalog {
public:
    struct Events {
        bool quitRequested = false;
        std::optional<bool> paused;  // set when the app went to the background (true) or came back (false)
    };

    virtual Vec2 ScreenSize() const = 0;
    // Delivers pending input to the sink.
    virtual Events PumpEvents(InputSink& sink) = 0;
    virtual void Present(const DrawList& list) = 0;
    // The last presented frame as PNG.
    virtual bool SaveFrame(const std::string& path) = 0;
    virtual AudioDevice& Audio() = 0;
};

}  // namespace tp
