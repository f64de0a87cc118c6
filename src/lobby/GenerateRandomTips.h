#pragma once

#include "platform/engine/Component.h"

#include <array>
#include <functional>
#include <string>

namespace tp {

class Text;

// A label that shows one of five fixed tips, drawn anew each time it becomes visible. The tips come from the loaded
// language file by their keys when it has them; the scene's English tips otherwise.
class GenerateRandomTips : public Component {
public:
    Text* tipText = nullptr;
    std::array<std::string, 5> tipMessages;
    std::array<std::string, 5> tipKeys{"lobby_tip_0", "lobby_tip_1", "lobby_tip_2", "lobby_tip_3", "lobby_tip_4"};
    // A uniform integer in [lo, hi]; a seeded engine when empty.
    std::function<int(int lo, int hi)> random;

    std::string_view TypeName() const override { return "GenerateRandomTips"; }

protected:
    void Awake() override;
    void OnEnable() override;
};

}  // namespace tp
