#pragma once

#include "platform/engine/Component.h"

#include <string_view>

namespace tp {

class Animator;
class GetButtonList;

// Sits on an item window: every time the window opens (its node becomes active, or its popup's "isopen" flag turns
// on) the window's buttons are usable again.
class EnableButtonsOnOpen : public Component {
public:
    GetButtonList* list = nullptr;  // scene data
    Animator* popup = nullptr;      // scene data; optional

    std::string_view TypeName() const override { return "EnableButtonsOnOpen"; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    bool wasOpen_ = false;
};

}  // namespace tp
