#pragma once

#include "platform/ui/Text.h"

namespace tp {

// A text label that reads size and colour tags (see RichTextParser).
class RichText : public CloneableComponent<RichText, Text> {
public:
    bool SupportsRichText() const override { return true; }
    std::string_view TypeName() const override { return "RichText"; }
};

}  // namespace tp
