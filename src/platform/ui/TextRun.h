#pragma once

#include <string>

#include "platform/engine/Color.h"

namespace tp {

// A stretch of text drawn in one size and colour.
struct TextRun {
    std::string text;  // UTF-8
    float size = 0.0f;
    Color color;

    bool operator==(const TextRun&) const = default;
};

}  // namespace tp
