/*
 * Turns the plain hidden layer from LoadingScene::MakePopup into an animated popup: adds the
 * animator and its control, then a close button wired to that control.
 */
#include "scenes/LobbyPopup.h"

#include "lobby/OpenClosePopup.h"
#include "platform/engine/Node.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiFactory.h"
#include "scenes/LoadingScene.h"

namespace tp {

LobbyPopup LobbyPopup::Make(Node& canvas, const std::string& name, const std::string& title, float width,
                            float height) {
    Node* root = LoadingScene::MakePopup(canvas, name.c_str(), title.c_str(), width, height);
    // MakePopup returns the layer switched off; it must be active for its animator to run.
    root->SetActive(true);
    Animator::ConfigurePopup(*root->AddComponent<Animator>());
    auto* control = root->AddComponent<OpenClosePopup>();
    Node* panel = root->FindChild(name + "Panel");
    Button* close = UiFactory::MakeButton(*panel, name + "Close", "icon-close", "", {1, 1}, {-14, -14}, {52, 52});
    // The raw pointer is enough because the button lies below the node that owns the control.
    close->onClick.AddListener([control] { control->ClosePopup(); });
    return {root, panel, control};
}

}  // namespace tp
