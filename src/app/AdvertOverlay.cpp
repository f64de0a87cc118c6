/*
 * Draws the running test advert as a card over the window and keeps it in step with the ad
 * service. Awake builds the card once and hides it; LateUpdate then polls the service each frame,
 * shows or hides the card and refreshes its texts and close button.
 */
#include "app/AdvertOverlay.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/services/SimulatedAdService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"

namespace tp {
namespace {

// Looks the label up afresh through its handle, does nothing if it is gone, and sets the text only
// when it differs, since this runs every frame.
void SetLabel(const NodeHandle& handle, const std::string& text) {
    Node* node = handle.Get();
    Text* label = node ? node->GetComponent<Text>() : nullptr;
    if (label != nullptr && label->GetText() != text) label->SetText(text);
}

}  // namespace

AdvertOverlay* AdvertOverlay::Create(Engine& engine, SimulatedAdService* ads) {
    Engine::BuildScope scope(engine);
    Node* canvas = UiFactory::MakeCanvas(engine, "AdvertCanvas", SORTING_ORDER);
    engine.DontDestroyOnLoad(canvas);
    return canvas->AddComponent<AdvertOverlay>(ads);
}

void AdvertOverlay::Awake() {
    using F = UiFactory;
    constexpr Vec2 CENTER{0.5f, 0.5f};
    Image* card = F::MakeImage(GetNode(), "AdvertCard", "white", CENTER, {0, 0}, {0, 0});
    card->GetNode().GetComponent<RectTransform>()->Stretch();
    card->color = Color::FromBytes(14, 20, 40);
    Node& c = card->GetNode();
    Image* glow = F::MakeImage(c, "AdvertGlow", "glow", CENTER, {0, 30}, {760, 520});
    glow->color = Color(0.35f, 0.75f, 1.0f, 0.45f);
    // The decoration is no click target, so clicks on it fall to the card beneath.
    glow->raycastTarget = false;
    F::MakeImage(c, "AdvertChip", "chip", CENTER, {0, 90}, {170, 170})->raycastTarget = false;
    Text* title = F::MakeLabel(c, "AdvertTitle", "Test advert", 64, CENTER, {0, -50}, {900, 80},
                               TextAnchor::MiddleCenter, Color::FromBytes(242, 193, 78));
    title->font = "english-bold";
    Text* unit = F::MakeLabel(c, "AdvertUnit", "", 26, CENTER, {0, -110}, {900, 40}, TextAnchor::MiddleCenter,
                              Color::FromBytes(200, 210, 230));
    Text* countdown = F::MakeLabel(c, "AdvertCountdown", "", 30, {0.5f, 0}, {0, 60}, {700, 44},
                                   TextAnchor::MiddleCenter, Color::White());
    Button* close = F::MakeButton(c, "AdvertClose", "icon-close", "", {1, 1}, {-24, -24}, {64, 64});
    close->onClick.AddListener([this] {
        if (ads_ != nullptr) ads_->CloseEarly();
    });
    // Handles are kept in place of pointers, so LateUpdate can tell when a node no longer exists.
    card_ = c.Handle();
    unit_ = unit->GetNode().Handle();
    countdown_ = countdown->GetNode().Handle();
    close_ = close->GetNode().Handle();
    c.SetActive(false);
}

void AdvertOverlay::LateUpdate() {
    Node* card = card_.Get();
    if (card == nullptr) return;
    auto showing = ads_ != nullptr ? ads_->Showing() : std::nullopt;
    // This component sits on the canvas, not on the card, so hiding the card does not stop the
    // polling that must show it again.
    card->SetActive(showing.has_value());
    if (!showing) return;
    SetLabel(unit_, *showing);
    // Rounds up, so 2.3 s reads as 3. The small subtraction keeps a rounding error such as
    // 3.0000000001 from reading as 4.
    const int left = static_cast<int>(std::ceil(ads_->SecondsLeft() - 1e-9));
    SetLabel(countdown_, "Ends in " + std::to_string(left) + " s");
    if (Node* close = close_.Get()) {
        if (auto* button = close->GetComponent<Button>()) button->SetInteractable(ads_->CanClose());
    }
}

}  // namespace tp
