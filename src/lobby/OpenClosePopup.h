#pragma once

#include "platform/engine/Component.h"

#include <functional>
#include <string>

namespace tp {

class Animator;

// Every popup opens and closes through the "isopen" flag of the animator on its object, with the sounds "click"
// and "close-popup"; closing may show an interstitial advert three times in ten.
class OpenClosePopup : public Component {
public:
    Animator* anim = nullptr;  // found when created
    bool isAdOnClose = false;  // scene data

    // Draws 0..9 for the advert on close; the lobby's random source when set.
    std::function<int(int lo, int hi)> random;
    // Opens this app's store page (OpenStore).
    std::function<void()> openStorePage;

    void OpenPopup();
    void ClosePopup();
    void OpenStore();
    bool IsOpen() const;

    std::string_view TypeName() const override { return "OpenClosePopup"; }

protected:
    void Awake() override;
};

}  // namespace tp
