#pragma once

#include <optional>
#include <string>

#include "Raster.h"

namespace tp::art {

// Renders short captions (card ranks, button labels) with a Debian font through SDL_ttf; a caption in Devanagari
// with the Devanagari font, shaped as Devanagari (conjuncts, vowel signs), when one is given.
class Glyphs {
public:
    explicit Glyphs(std::string fontPath, std::string devanagariFontPath = {});
    ~Glyphs();
    Glyphs(const Glyphs&) = delete;
    Glyphs& operator=(const Glyphs&) = delete;

    bool Ok() const { return ok_; }
    std::optional<Raster> Render(const std::string& text, int pixelSize, Rgba colour) const;

private:
    std::string fontPath_;
    std::string devanagariFontPath_;
    bool ok_ = false;
};

}  // namespace tp::art
