#pragma once

#include <cstdint>
#include <string>

namespace tp {

// An entry of a scene's picture list: which picture it is and, once loaded, the sprite showing it (the picture
// cache's name for the file).
struct DownloaderClass {
    std::string imageID;
    std::string imageName;
    std::int32_t imageIndex = 0;
    std::string imgSprite;
};

}  // namespace tp
