/*
 * Builds a sign-in popup as a dimmer node with one panel child and drives it through the panel
 * animator's "isopen" flag. Make returns it inactive with the panel at zero scale. Open activates
 * the dimmer and raises the flag; Close lowers the flag and leaves hiding the dimmer to a delayed
 * call. Both use the same call name, so a reopening can cancel a hide that is still pending.
 */
#include "signin/LoginPopup.h"

#include "core/GameManager.h"
#include "platform/engine/Node.h"
#include "platform/engine/Vec3.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"

namespace tp {

namespace {

constexpr const char* HIDE_CALL = "HideDimmer";

Animator* PanelAnimator(const LoginPopup& popup) {
    Node* panel = popup.Panel();
    return panel ? panel->GetComponent<Animator>() : nullptr;
}

}  // namespace

LoginPopup* LoginPopup::Make(Node& canvas, const std::string& name, const std::string& title, Vec2 size,
                             const std::string& panelSprite, Color titleColor) {
    using F = UiFactory;
    Image* dimmer = F::MakeImage(canvas, name, "white", {0.5f, 0.5f}, {0, 0}, {0, 0});
    dimmer->GetNode().GetComponent<RectTransform>()->Stretch();
    dimmer->color = Color{0, 0, 0, 0.62f};
    Node& root = dimmer->GetNode();
    Image* panel = F::MakeImage(root, name + "Panel", panelSprite, {0.5f, 0.5f}, {0, 0}, size, 28);
    Node& p = panel->GetNode();
    Animator::ConfigurePopup(*p.AddComponent<Animator>());
    p.SetLocalScale(Vec3::Zero());
    Text* heading = F::MakeLabel(p, name + "Title", title, 34, {0.5f, 1}, {0, -26}, {size.x - 60, 48},
                                 TextAnchor::MiddleCenter, titleColor);
    heading->font = "english-bold";
    auto* popup = root.AddComponent<LoginPopup>();
    root.SetActive(false);
    return popup;
}

// Relies on Make adding the panel as the dimmer's first child; other content belongs under the
// panel or after it.
Node* LoginPopup::Panel() const {
    return GetNode().Child(0);
}

void LoginPopup::PlaySound(const char* sound) const {
    GameManager* session = GameManager::Instance;
    if (session != nullptr && session->Services().playSound) session->Services().playSound(sound);
}

void LoginPopup::Open() {
    // Without this, the hide scheduled by a Close less than CLOSE_SECONDS earlier would switch the
    // reopened popup off.
    CancelInvoke(HIDE_CALL);
    PlaySound("click");
    GetNode().SetActive(true);
    if (Animator* animator = PanelAnimator(*this)) animator->SetBool("isopen", true);
}

void LoginPopup::Close() {
    if (!GetNode().ActiveSelf()) return;
    PlaySound("close-popup");
    if (Animator* animator = PanelAnimator(*this)) animator->SetBool("isopen", false);
    Invoke(HIDE_CALL, CLOSE_SECONDS, [this] { GetNode().SetActive(false); });
}

bool LoginPopup::IsOpen() const {
    Animator* animator = PanelAnimator(*this);
    // Close lowers the flag at once while the dimmer stays active for another 0.2 s, so the active
    // state alone would still report a closing popup as open.
    return GetNode().ActiveInHierarchy() && animator != nullptr && animator->GetBool("isopen");
}

}  // namespace tp
