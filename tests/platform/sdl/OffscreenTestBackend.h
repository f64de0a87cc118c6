#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/sdl/SdlBackend.h"

namespace tp::testing {

// The SDL back end drawing into memory with the generated assets of this build; sound on the dummy driver unless
// another is named.
inline std::unique_ptr<SdlBackend> MakeOffscreenBackend(bool audio = false, const std::string& dataDir = {},
                                                        const char* audioDriver = "dummy") {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", audioDriver, 1);
    BackendOptions options;
    options.offscreen = true;
    options.audio = audio;
    options.assetDir = TP_BINARY_DIR "/assets";
    options.dataDir = dataDir;
    std::string error;
    auto backend = SdlBackend::Create(options, &error);
    EXPECT_TRUE(backend) << error;
    return backend;
}

}  // namespace tp::testing
