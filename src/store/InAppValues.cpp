#include "store/InAppValues.h"

#include "core/GameManager.h"
#include "core/URL.h"
#include "lobby/LobbyKit.h"
#include "lobby/OpenClosePopup.h"
#include "platform/engine/ComponentHandle.h"
#include "platform/engine/Node.h"
#include "platform/ui/Text.h"
#include "store/BuyDeals.h"
#include "store/InAppBuyer.h"

namespace tp {

void InAppValues::Start() {
    for (InAppBuyer* slot : inAppObjects) {
        if (slot != nullptr) slot->GetNode().SetActive(false);
    }
}

void InAppValues::PackageListing() {
    GameManager* session = GameManager::Instance;
    if (session == nullptr) return;
    LobbyKit::Loading(true);
    ComponentHandle<InAppValues> self(this);
    session->Api().Call<DealsData>(
        URL::PACKAGE_LISTING, "",
        [self](const DealsData& answer) {
            if (InAppValues* me = self.Get()) me->OnPackages(answer);
        },
        LobbyKit::TransportFailure("packageListing", true));
}

void InAppValues::OnPackages(const DealsData& answer) {
    if (!answer.IsSuccess()) return;
    if (answer.response.size() <= inAppObjects.size()) {
        for (std::size_t i = 0; i < answer.response.size(); ++i) {
            InAppBuyer* slot = inAppObjects[i];
            if (slot == nullptr) continue;
            const auto& entry = answer.response[i];
            slot->packageName = entry.productid_android;
            if (slot->chipsText != nullptr) {
                slot->chipsText->SetText(LobbyKit::FormatNumberOnTable(LobbyKit::ToInt64(entry.chips)));
            }
            if (slot->discountText != nullptr) slot->discountText->SetText(entry.discount);
            slot->DisplayOffers(entry.promoType);
            slot->GetNode().SetActive(true);
        }
    }
    if (inAppGO != nullptr) inAppGO->OpenPopup();
    LobbyKit::Loading(false);
}

void InAppValues::DealsListing() {
    GameManager* session = GameManager::Instance;
    if (session == nullptr) return;
    ComponentHandle<InAppValues> self(this);
    session->Api().Call<DealsData>(
        URL::DEALS_LISTING_API, RequestEnvelope::Payload({{"playerId", session->localPlayerID}}),
        [self](const DealsData& answer) {
            if (InAppValues* me = self.Get()) me->OnDeal(answer);
        },
        LobbyKit::TransportFailure("dealsListing"));
}

const std::string* InAppValues::DealPrice(const std::string& productId) const {
    const std::pair<const char*, const std::string*> deals[] = {
        {deal1, &deal1Price},         {deal2, &deal2Price},         {deal3, &deal3Price},
        {deal1_vip, &deal1Price_VIP}, {deal2_vip, &deal2Price_VIP}, {deal3_vip, &deal3Price_VIP}};
    for (const auto& [id, price] : deals) {
        if (productId == id) return price;
    }
    return nullptr;
}

void InAppValues::OnDeal(const DealsData& answer) {
    if (!answer.IsSuccess()) return;
    if (!answer.response.empty()) {
        const auto& deal = answer.response.front();
        if (dealsChipsText != nullptr) dealsChipsText->SetText(LobbyKit::FormatNumberOnTable(LobbyKit::ToInt64(deal.chips)));
        if (dealsForceText != nullptr) dealsForceText->SetText(LobbyKit::FormatNumber(LobbyKit::ToInt64(deal.forcesideshow)));
        if (buyDeals != nullptr) {
            buyDeals->packageName = deal.package_name;
            buyDeals->packageID = deal.productid_android;
        }
        if (const std::string* price = DealPrice(deal.package_name); price != nullptr && dealsPriceText != nullptr) {
            dealsPriceText->SetText(*price);
        }
    }
    if (dealsPanelGO != nullptr) dealsPanelGO->OpenPopup();
}

void InAppValues::CloseInAppPopup() {
    if (inAppGO != nullptr) inAppGO->ClosePopup();
}

void InAppValues::CloseDealsPopup() {
    if (dealsPanelGO != nullptr) dealsPanelGO->ClosePopup();
}

}  // namespace tp
