#pragma once

#include <string>

#include "platform/ui/Key.h"
#include "platform/ui/Vec2.h"

namespace tp {

// Where a back end (or a test) delivers input: window pixels, y down.
class InputSink {
public:
    virtual ~InputSink() = default;
    virtual void PointerMove(Vec2 screen) = 0;
    virtual void PointerDown(Vec2 screen) = 0;
    virtual void PointerUp(Vec2 screen) = 0;
    virtual void KeyDown(Key key) = 0;
    virtual void TextInput(const std::string& utf8) = 0;
    virtual void SetScreenSize(Vec2 pixels) = 0;
};

}  // namespace tp
