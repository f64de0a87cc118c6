#pragma once

#include <string>
#include <string_view>

namespace tp {

class Image;
struct PresentationServices;

// The shared half of the two settings switches: reading the stored value into the button picture, and flipping
// it. Flip returns the new state (true = on).
struct SwitchSetting {
    static void ShowStored(const PresentationServices& services, std::string_view key, Image* image,
                           const std::string& onSprite, const std::string& offSprite);
    static bool Flip(const PresentationServices& services, std::string_view key, std::string_view logPrefix,
                     Image* image, const std::string& onSprite, const std::string& offSprite);
};

}  // namespace tp
