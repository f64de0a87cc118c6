#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/ui/Vec2.h"

#include <string>

namespace tp {

class Node;

// A popup of the sign-in screens: a dimmer over the whole canvas (taking the clicks below it) that holds a panel
// whose animator flag "isopen" grows it in and shrinks it away. The dimmer is hidden once the panel has closed.
// Opening plays "click", closing "close-popup".
class LoginPopup : public Component {
public:
    // The panel's closing animation, after which the dimmer goes.
    static constexpr double CLOSE_SECONDS = 0.2;
    static constexpr Color TITLE{242 / 255.0f, 193 / 255.0f, 78 / 255.0f};

    // Builds the dimmer (named name) with its panel (name + "Panel") and a title (name + "Title"); hidden.
    static LoginPopup* Make(Node& canvas, const std::string& name, const std::string& title, Vec2 size,
                            const std::string& panelSprite = "panel", Color titleColor = TITLE);

    std::string_view TypeName() const override { return "LoginPopup"; }

    Node* Panel() const;
    void Open();
    void Close();
    // Open and not closing.
    bool IsOpen() const;

private:
    void PlaySound(const char* sound) const;
};

}  // namespace tp
