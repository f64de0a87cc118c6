#pragma once

#include "platform/ui/Affine2.h"
#include "platform/ui/DrawList.h"

namespace tp {

class Engine;
class Image;
class SpriteCatalog;
class SpriteRenderer;
class Text;

// Reads the node tree and turns images, sprite renderers and labels into draw commands for a back end. It never
// changes what logic sees besides laying out rectangles.
class SceneDrawer {
public:
    // sprites may be nullptr (headless): sliced and aspect-kept images then draw plainly.
    static DrawList Build(Engine& engine, Vec2 screenPixels, SpriteCatalog* sprites);

    // Geometry helpers, public for tests.
    static void AddImage(DrawList& out, const Image& image, const Affine2& toScreen, float alpha,
                         SpriteCatalog* sprites);
    static void AddText(DrawList& out, const Text& text, const Affine2& toScreen, float alpha);
    static void AddSprite(DrawList& out, const SpriteRenderer& sprite, const Affine2& toScreen, float alpha);
};

}  // namespace tp
