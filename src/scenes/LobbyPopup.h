#pragma once

#include <string>

namespace tp {

class Node;
class OpenClosePopup;

// A popup of the lobby's canvases: opens and closes through its animator, with a close button at its panel's
// corner.
struct LobbyPopup {
    Node* root = nullptr;
    Node* panel = nullptr;
    OpenClosePopup* control = nullptr;

    static LobbyPopup Make(Node& canvas, const std::string& name, const std::string& title, float width, float height);
};

}  // namespace tp
