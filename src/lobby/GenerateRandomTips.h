#pragma once

#include "platform/engine/Component.h"

#include <array>
#include <functional>
#include <string>

namespace tp {

class Text;

// A label that shows one of five fixed tips, drawn anew each time it becomes visible.
class GenerateRandomTips : public Component {
public:
    Text* tipText = nullptr;
    std::array<std::string, 5> tipMessages;
    // A uniform integer in [lo, hi]; a seeded engine when empty.
    std::function<int(int lo, int hi)> random;

    std::string_view TypeName() const override { return "GenerateRandomTips"; }

protected:
    void Awake() override;
    void OnEnable() override;
};

}  // namespace tp
