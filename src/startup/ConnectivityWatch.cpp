/*
 * Builds the connection widgets in code and wires their node handles into the components that
 * drive them. AddTo nests message and button in a panel and the panel in the dimmed shade, so
 * switching the shade node shows or hides the whole notice. AddSignalIcon is independent of it.
 */
#include "startup/ConnectivityWatch.h"

#include "platform/engine/ComponentHandle.h"
#include "platform/engine/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"
#include "startup/GameChecker.h"
#include "startup/NetworkSpeedChecker.h"

namespace tp {

GameChecker* ConnectivityWatch::AddTo(Node& canvas, const StartupServices& services) {
    using F = UiFactory;
    constexpr Vec2 CENTER{0.5f, 0.5f};
    Image* shade = F::MakeImage(canvas, "ReconnectPopup", "white", CENTER, {0, 0}, {1280, 720});
    shade->color = Color{0, 0, 0, 0.6f};
    Node& popup = shade->GetNode();
    Image* panel = F::MakeImage(popup, "ReconnectPanel", "panel", CENTER, {0, 0}, {560, 300}, 28);
    Text* message = F::MakeLabel(panel->GetNode(), "ReconnectMessage", "", 30, CENTER, {0, 50}, {480, 120},
                                 TextAnchor::MiddleCenter);
    Button* button = F::MakeButton(panel->GetNode(), "ReconnectButton", "button-green", "Reconnect", CENTER,
                                   {0, -80}, {240, 70});
    auto* checker = canvas.AddComponent<GameChecker>(services);
    checker->reconnectPopup = popup.Handle();
    checker->messageOnPopup = message->GetNode().Handle();
    checker->reconnectingButton = button->GetNode().Handle();
    // The listener holds a handle instead of the pointer, so a click after the checker is gone
    // does nothing.
    button->onClick.AddListener([self = ComponentHandle<GameChecker>(checker)] {
        if (auto* c = self.Get()) c->ReconnectButtonClicker();
    });
    // The notice starts hidden; GameChecker activates it when the connection fails.
    popup.SetActive(false);
    return checker;
}

NetworkSpeedChecker* ConnectivityWatch::AddSignalIcon(Node& parent, Vec2 anchor, Vec2 position, float size) {
    Image* icon = UiFactory::MakeImage(parent, "NetworkSignal", "signal-1", anchor, position, {size, size});
    icon->raycastTarget = false;
    auto* speed = icon->GetNode().AddComponent<NetworkSpeedChecker>();
    speed->networkImage = icon->GetNode().Handle();
    // The sprites are listed from signal-4 down to signal-1, and the icon starts with the last of
    // them.
    speed->sprites = {"signal-4", "signal-3", "signal-2", "signal-1"};
    return speed;
}

}  // namespace tp
