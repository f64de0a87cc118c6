#pragma once

namespace tp {

class Engine;

// A showcase of every widget and a few running tweens, at the 1280x720 reference size.
class WidgetGalleryScene {
public:
    static constexpr const char* NAME = "WidgetGallery";
    static void Build(Engine& engine);
};

}  // namespace tp
