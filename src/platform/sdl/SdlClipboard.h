#pragma once

#include "platform/services/Clipboard.h"

namespace tp {

// The desktop clipboard through SDL. It works while SDL's video is up (the SDL back end opened a screen, offscreen
// included); without it nothing is copied and SetText says so.
class SdlClipboard : public Clipboard {
public:
    bool SetText(const std::string& text) override;
    std::string GetText() const override;
};

}  // namespace tp
