#pragma once

#include "platform/engine/Component.h"

#include <string_view>
#include <vector>

namespace tp {

class Button;

// The buttons of one item window, locked together after a send and unlocked when the window opens again.
class GetButtonList : public Component {
public:
    std::vector<Button*> buttons;  // scene data

    void DisableButtons();
    void EnableButtons();

    std::string_view TypeName() const override { return "GetButtonList"; }
};

}  // namespace tp
