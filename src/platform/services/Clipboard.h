#pragma once

#include <string>

namespace tp {

// The desktop's text clipboard.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // False when the text could not be placed (no clipboard available).
    virtual bool SetText(const std::string& text) = 0;
    // The clipboard's text; empty when there is none or it cannot be read.
    virtual std::string GetText() const = 0;
};

}  // namespace tp
