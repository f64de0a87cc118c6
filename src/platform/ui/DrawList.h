#pragma once

#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/ui/Affine2.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextRun.h"
#include "platform/ui/Vec2.h"

namespace tp {

struct DrawVertex {
    Vec2 position;  // window pixels, y down
    Vec2 uv;        // 0..1 over the sprite, v down
};

// One thing to draw: textured (or plain, with an empty sprite name) triangles, or a text box.
struct DrawCommand {
    enum class Kind { Triangles, Text };
    Kind kind = Kind::Triangles;
    Color color;  // multiplies the sprite or the text (alpha included)

    std::string sprite;
    std::vector<DrawVertex> vertices;  // three per triangle

    std::vector<TextRun> runs;  // sizes in box pixels
    std::string font;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    float lineSpacing = 1.0f;
    bool bestFit = false;  // shrink the runs, down to minSize, until the text fits the box
    float minSize = 0.0f;
    Vec2 boxSize;          // pixels of the box the text is laid out in
    Affine2 boxToScreen;   // from box pixels (origin top-left, y down) to window pixels
};

struct DrawList {
    Color clearColor = Color::FromBytes(16, 18, 28);
    std::vector<DrawCommand> commands;
};

}  // namespace tp
