#pragma once

#include "platform/engine/Component.h"

#include <string>

namespace tp {

// A label whose text comes from the keyed texts when it starts (not refreshed later).
class LocalizedText : public Component {
public:
    std::string key;    // scene data
    bool bold = false;  // scene data: the bold face of the language's font

    std::string_view TypeName() const override { return "LocalizedText"; }

protected:
    void Start() override;
};

}  // namespace tp
