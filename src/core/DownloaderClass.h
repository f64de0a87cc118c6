#pragma once

#include <cstdint>
#include <string>

namespace tp {

// One entry of the picture list of the download screen, set where the scene is built (not a server record).
struct DownloaderClass {
    std::string imageID;
    std::string imageName;
    std::int32_t imageIndex = 0;
    std::string imgSprite;  // the decoded picture: the sprite name it is shown under (its cache key)
};

}  // namespace tp
