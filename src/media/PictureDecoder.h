#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tp {

// Reads what the views need of a downloaded picture: that it is a PNG or a JPEG, and its size in pixels (for
// keeping the aspect ratio). The pixels themselves are decoded by the renderer when it draws the picture.
class PictureDecoder {
public:
    struct Picture {
        enum class Format { Png, Jpeg } format;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };

    // nullopt for bytes that are not a whole-looking PNG (signature and header chunk) or JPEG (start marker and
    // a frame header with its size).
    static std::optional<Picture> Decode(std::string_view bytes);
};

}  // namespace tp
