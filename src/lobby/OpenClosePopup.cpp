/*
 * Flips one animator flag to open or close a popup, and the same flag answers whether it is open,
 * so no second state can disagree with the animator.
 */
#include "lobby/OpenClosePopup.h"

#include "ads/AdsManager.h"
#include "lobby/LobbyKit.h"
#include "platform/engine/Node.h"
#include "platform/ui/Animator.h"


namespace tp {

void OpenClosePopup::Awake() { anim = GetNode().GetComponent<Animator>(); }

void OpenClosePopup::OpenPopup() {
    LobbyKit::Play("click");
    if (anim != nullptr) anim->SetBool("isopen", true);
}

void OpenClosePopup::ClosePopup() {
    LobbyKit::Play("close-popup");
    if (anim != nullptr) anim->SetBool("isopen", false);
    if (!isAdOnClose) return;
    // Of the ten values 0 to 9, only 7, 8 and 9 pass. The draw comes before the check for the
    // manager, so a closing popup with adverts uses up one number either way.
    if (LobbyKit::Draw(random, 0, 9) >= 7 && AdsManager::Inst != nullptr) AdsManager::Inst->showInterstitialAd();
}

void OpenClosePopup::OpenStore() {
    if (openStorePage) openStorePage();
}

bool OpenClosePopup::IsOpen() const { return anim != nullptr && anim->GetBool("isopen"); }

}  // namespace tp
