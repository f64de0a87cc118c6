/*
 * Lists the store's packages and deals, takes payments and has the server credit them. Start asks
 * the store for unconsumed purchases and prices; PackageListing and DealsListing fill the slots
 * and the deal popup from the server. A payment is first kept in the pending list, then reported,
 * and only after the server confirms it is it removed, consumed and shown as a new balance.
 * ReportPending repeats the unconfirmed ones, while reporting_ keeps one purchase from being sent
 * twice at a time. Store and server callbacks hold a ComponentHandle, as this component may be
 * gone when they run.
 */
#include "store/InAppValues.h"

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "core/URL.h"
#include "lobby/FillMainMenu.h"
#include "lobby/LobbyKit.h"
#include "lobby/OpenClosePopup.h"
#include "platform/engine/ComponentHandle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/ui/Text.h"
#include "store/BuyDeals.h"
#include "store/InAppBuyer.h"
#include "table/GetPlayersWithPosition.h"
#include "table/NetworkManager.h"
#include "table/PlayerController.h"
#include "table/PlayerElements.h"
#include "table/TableElements.h"

namespace tp {

namespace {

constexpr const char* CLOSE = "Close";

// The store's name when the order id is the store's receipt record; empty otherwise.
std::string StoreNameOf(const std::string& orderId) {
    // A plain order id does not start with a brace and skips the parser. {"Store":"A"} gives A; a
    // broken record, or a Store that is not a string, gives an empty name.
    if (orderId.empty() || orderId.front() != '{') return {};
    auto record = nlohmann::json::parse(orderId, nullptr, false);
    auto it = record.is_object() ? record.find("Store") : record.end();
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void SetLabel(Engine& engine, const char* name, const std::string& text) {
    if (Node* node = engine.Find(name)) {
        if (auto* label = node->GetComponent<Text>()) label->SetText(text);
    }
}

// The local player's seat at the table takes the new balance (and credits, for a deal). Only on the local turn,
// and not while an action waits for its answer, the turn's own rules decide again what the balance allows.
void ShowOnTable(Engine& engine, const GameManager& session, bool withCredits) {
    auto* seats = engine.FindObjectOfType<GetPlayersWithPosition>(true);
    PlayerController* local =
        seats != nullptr ? seats->_players[GetPlayersWithPosition::LOCAL_SEAT].pController : nullptr;
    PlayerElements* seat = local != nullptr ? local->pElements : nullptr;
    // Stops for an empty seat or one not held by the local player, so no other player's chips are
    // overwritten.
    if (seat == nullptr || !seat->isLocalPlayer) return;
    seat->chips = std::to_string(session.localPlayerChips);
    seat->previousChips = seat->chips;
    if (seat->chipsText != nullptr) seat->chipsText->SetText(TableElements::FormatNumber(session.localPlayerChips));
    TableElements* table = seat->Table();
    if (withCredits) {
        seat->forceSideShow = std::to_string(session.localPlayerForceSideshow);
        if (table != nullptr && table->forceSideShowCountText != nullptr)
            table->forceSideShowCountText->SetText(TableElements::FormatNumber(session.localPlayerForceSideshow));
    }
    auto* net = engine.FindObjectOfType<NetworkManager>(true);
    if (table != nullptr && net != nullptr && net->IsLocalTurn() && !net->IsAwaitingAnswer()) table->MyTurn();
}

}  // namespace

// Built anew on each call over the session's settings, so callers share the stored list and not an
// object. Without a session it is given null.
PendingPurchases InAppValues::Pending() const {
    GameManager* session = GameManager::Instance;
    return PendingPurchases(session != nullptr ? session->Services().settings : nullptr);
}

// Sorts a purchase into deal or package by its product id alone, which later decides the endpoint
// and the popup, also for purchases found again after a restart.
bool InAppValues::IsDealProduct(const std::string& productId) {
    for (const char* id : {deal1, deal2, deal3, deal1_vip, deal2_vip, deal3_vip})
        if (productId == id) return true;
    return false;
}

void InAppValues::Start() {
    // Hidden until OnPackages fills them, and done before the check below, so no empty slot shows
    // when there is no purchase service either.
    for (InAppBuyer* slot : inAppObjects) {
        if (slot != nullptr) slot->GetNode().SetActive(false);
    }
    if (purchases_ == nullptr) {
        URL::LogError("store: no in-app purchase service; nothing can be bought");
        return;
    }
    ComponentHandle<InAppValues> self(this);
    purchases_->QueryOwnedItems([self](std::optional<Error> error, std::vector<Purchase> items) {
        if (InAppValues* me = self.Get()) me->OnGetOwnedList(std::move(error), std::move(items));
    });
    purchases_->QueryProductDetails({},
                                    [self](std::optional<Error> error, std::vector<InAppPurchaseService::Product> p) {
                                        if (InAppValues* me = self.Get())
                                            me->OnGetProductsDetails(std::move(error), std::move(p));
                                    });
}

void InAppValues::OnGetOwnedList(std::optional<Error> error, std::vector<Purchase> items) {
    GameManager* session = GameManager::Instance;
    // Three outcomes: no Error object means the store did not answer, code 0 is success, and
    // another code ends here without a dialog.
    if (!error) {
        if (session != nullptr)
            session->OnDialogInfo("InApp Failed", "The store did not answer. Please try again later.", CLOSE);
        return;
    }
    if (error->code != 0) return;
    // A purchase the store still holds was paid and never confirmed by the server: it is reported, not consumed.
    PendingPurchases pending = Pending();
    for (const Purchase& item : items) {
        // Only consumables with a purchase id are reported: the id is the key for the pending
        // list, the in-flight set and Consume.
        if (item.consumable != "Y" || item.purchaseId.empty()) continue;
        // The receipt goes into the order id field when there is one; StoreNameOf later reads the
        // store's name from it.
        pending.Add({item.receipt.empty() ? item.orderId : item.receipt, item.purchaseId, item.itemId, item.price,
                     IsDealProduct(item.itemId)});
    }
    ReportPending();
}

void InAppValues::OnGetProductsDetails(std::optional<Error> error,
                                       std::vector<InAppPurchaseService::Product> products) {
    if (!error) {
        if (GameManager* session = GameManager::Instance) {
            session->OnDialogInfo("Alert-0", "The store's prices could not be read. Please try again later.", CLOSE);
        }
        return;
    }
    if (error->code != 0) return;
    for (const auto& product : products)
        prices_[product.itemId] = product.price;
    // Pointers to the price fields, so the loop can write them; a deal the store did not list
    // keeps its earlier price.
    const std::pair<const char*, std::string*> deals[] = {{deal1, &deal1Price},         {deal2, &deal2Price},
                                                          {deal3, &deal3Price},         {deal1_vip, &deal1Price_VIP},
                                                          {deal2_vip, &deal2Price_VIP}, {deal3_vip, &deal3Price_VIP}};
    for (const auto& [id, price] : deals) {
        if (auto it = prices_.find(id); it != prices_.end()) *price = it->second;
    }
    // Prices may arrive after the listing, so slots already filled get theirs now; in the other
    // order OnPackages looks them up itself.
    ShowPrices();
}

std::string InAppValues::PriceOf(const std::string& productId) const {
    auto it = prices_.find(productId);
    return it != prices_.end() ? it->second : std::string();
}

// Each slot shows the price of the product it buys: the listed one, else the store's pack of its place.
void InAppValues::ShowPrices() {
    for (std::size_t i = 0; i < inAppObjects.size(); ++i) {
        InAppBuyer* slot = inAppObjects[i];
        if (slot == nullptr || slot->priceText == nullptr) continue;
        // Place 2 without a listed product falls back to pack_ids[2]; places from 11 on have no
        // fallback. A price that is not known leaves the slot's text as it is.
        std::string id = !slot->packageName.empty() ? slot->packageName : (i < 11 ? pack_ids[i] : "");
        if (std::string price = PriceOf(id); !price.empty()) slot->priceText->SetText(price);
    }
}

void InAppValues::PackageListing() {
    GameManager* session = GameManager::Instance;
    if (session == nullptr) return;
    // Opening the store is also a retry point for purchases the server has not confirmed.
    ReportPending();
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
    if (!answer.IsSuccess()) {
        LobbyKit::Loading(false);
        if (GameManager* session = GameManager::Instance) {
            session->OnDialogInfo(answer.popupMessageTitle, answer.popupMessageBody, CLOSE);
        }
        return;
    }
    // As many entries as there are slots; a slot without an entry is hidden, so no old product stays on sale.
    for (std::size_t i = 0; i < inAppObjects.size(); ++i) {
        InAppBuyer* slot = inAppObjects[i];
        if (slot == nullptr) continue;
        if (i >= answer.response.size()) {
            // Cleared too, so InAppBuy on the hidden slot does nothing and ShowPrices no longer
            // uses the old product.
            slot->packageName.clear();
            slot->GetNode().SetActive(false);
            continue;
        }
        const auto& entry = answer.response[i];
        slot->packageName = entry.productid_android;
        // The short form: the full one switches to crores at the largest packs, so the cards would mix two forms.
        if (slot->chipsText != nullptr)
            slot->chipsText->SetText(LobbyKit::FormatNumber(LobbyKit::ToInt64(entry.chips)));
        if (slot->discountText != nullptr) slot->discountText->SetText(entry.discount);
        // Blank while the store's prices are still on their way, so the slot does not keep the
        // price of its former product; ShowPrices fills it in later.
        if (slot->priceText != nullptr) slot->priceText->SetText(PriceOf(entry.productid_android));
        slot->DisplayOffers(entry.promoType);
        slot->GetNode().SetActive(true);
    }
    // Opened after the slots are filled, so the popup does not show the last listing first.
    if (inAppGO != nullptr) inAppGO->OpenPopup();
    LobbyKit::Loading(false);
}

void InAppValues::DealsListing() {
    GameManager* session = GameManager::Instance;
    if (session == nullptr) return;
    ReportPending();
    ComponentHandle<InAppValues> self(this);
    session->Api().Call<DealsData>(
        URL::DEALS_LISTING_API, RequestEnvelope::Payload({{"playerId", session->localPlayerID}}),
        [self](const DealsData& answer) {
            if (InAppValues* me = self.Get()) me->OnDeal(answer);
        },
        LobbyKit::TransportFailure("dealsListing"));
}

// Null for a product that is not one of the six deals; an empty string for a deal whose price has
// not arrived. OnDeal checks for both. The pointer is to a field of this object.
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
    // A refused listing is dropped without a dialog, unlike a refused package listing.
    if (!answer.IsSuccess()) return;
    if (!answer.response.empty()) {
        const auto& deal = answer.response.front();
        if (dealsChipsText != nullptr)
            dealsChipsText->SetText(LobbyKit::FormatNumberOnTable(LobbyKit::ToInt64(deal.chips)));
        if (dealsForceText != nullptr)
            dealsForceText->SetText(LobbyKit::FormatNumber(LobbyKit::ToInt64(deal.forcesideshow)));
        if (buyDeals != nullptr) {
            buyDeals->packageName = deal.package_name;
            buyDeals->packageID = deal.productid_android;
        }
        // The price of the product the button buys.
        if (const std::string* price = DealPrice(deal.productid_android);
            price != nullptr && !price->empty() && dealsPriceText != nullptr) {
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

// --- payments

void InAppValues::BuyInApp(const std::string& productId) {
    // OnPayment does not read this flag: it sorts the purchase by its product id.
    isDealBuying = false;
    StartPayment(productId);
}

void InAppValues::BuyDeals(const std::string& productId) {
    isDealBuying = true;
    StartPayment(productId);
}

void InAppValues::StartPayment(const std::string& productId) {
    if (purchases_ == nullptr) {
        URL::LogError("store: no in-app purchase service");
        return;
    }
    ComponentHandle<InAppValues> self(this);
    purchases_->StartPayment(productId, PASS_THROUGH, [self](std::optional<Error> error, std::optional<Purchase> p) {
        if (InAppValues* me = self.Get()) me->OnPayment(std::move(error), std::move(p));
    });
}

void InAppValues::OnPayment(std::optional<Error> error, std::optional<Purchase> purchase) {
    // A payment that failed or went unanswered ends here without a dialog; if the store took it
    // all the same, the owned-items query of a later Start can find it.
    if (!error || error->code != 0) return;
    if (!purchase || purchase->consumable != "Y" || purchase->purchaseId.empty()) return;
    // Kept before anything else: from here on the purchase is reported until the server confirms it.
    PendingPurchases::Record record{purchase->receipt.empty() ? purchase->orderId : purchase->receipt,
                                    purchase->purchaseId, purchase->itemId, purchase->price,
                                    IsDealProduct(purchase->itemId)};
    // A failed save is only logged and the report goes out all the same, as the player has paid.
    if (!Pending().Add(record)) URL::LogError("store: the purchase could not be kept as pending");
    Report(record);
}

// Reports a purchase given by its parts. The order id also serves as the purchase id, and nothing
// is put in the pending list here, so ReportPending does not repeat it.
void InAppValues::BuyPackage(const std::string& itemId, const std::string& orderId, const std::string& price) {
    Report({orderId, orderId, itemId, price, false});
}

void InAppValues::BuyDealPackage(const std::string& itemId, const std::string& orderId, const std::string& price) {
    Report({orderId, orderId, itemId, price, true});
}

void InAppValues::ReportPending() {
    for (const auto& record : Pending().All())
        Report(record);
}

void InAppValues::Report(const PendingPurchases::Record& record) {
    GameManager* session = GameManager::Instance;
    // Without a player id there is nobody to credit; a record kept as pending waits for the next
    // ReportPending.
    if (session == nullptr || session->localPlayerID.empty()) return;
    // insert gives false in second when this purchase is already on its way, so PackageListing
    // during a running report sends nothing twice. Each way out below must erase the id, or the
    // purchase would stay blocked for as long as this component lives.
    if (!reporting_.insert(record.purchaseId).second) return;
    LobbyKit::Loading(true);
    ComponentHandle<InAppValues> self(this);
    std::string playerId = session->localPlayerID;
    bool sent = session->Api().PostPurchase(
        record.isDeal ? URL::DEAL_CHIPS : URL::PURCHASE_CHIPS, playerId, record.itemId, record.price, record.orderId,
        [self, record](const TableResponseData& answer) {
            if (InAppValues* me = self.Get()) me->OnReported(record, answer);
        },
        [self, record, playerId](const std::string& failure) {
            URL::LogError(std::string(record.isDeal ? "purchase_deal_chips" : "purchase_chips") + ": " + failure);
            LobbyKit::Toast("Oh Snap! Something went wrong :(", true);
            LobbyKit::Event((record.isDeal ? "Deal Purchased Failed " : "InApp Purchased Failed ") + playerId);
            LobbyKit::Loading(false);
            // The pending record stays, so the next ReportPending tries again.
            if (InAppValues* me = self.Get()) me->reporting_.erase(record.purchaseId);
        });
    if (!sent) {
        reporting_.erase(record.purchaseId);
        LobbyKit::Loading(false);
    }
}

void InAppValues::OnReported(const PendingPurchases::Record& record, const TableResponseData& answer) {
    // Before the answer is judged, so a refused purchase can be reported again.
    reporting_.erase(record.purchaseId);
    GameManager* session = GameManager::Instance;
    // An answer marked as success but without an entry counts as a refusal, as there is no new
    // balance to show.
    if (!answer.IsSuccess() || answer.response.empty()) {
        // Kept pending: a refusal may pass later, and a purchase is never dropped on the client's word alone.
        if (session != nullptr) session->OnDialogInfo(answer.popupMessageTitle, answer.popupMessageBody, CLOSE);
        LobbyKit::Loading(false);
        return;
    }
    // Confirmed: only now the store may forget the purchase.
    Pending().Remove(record.purchaseId);
    if (purchases_ != nullptr) {
        ComponentHandle<InAppValues> self(this);
        // OnConsume only logs a failure. A purchase the store still lists then comes back through
        // OnGetOwnedList at a later Start and is reported again.
        purchases_->Consume(record.purchaseId, [self](std::optional<Error> error) {
            if (InAppValues* me = self.Get()) me->OnConsume(std::move(error));
        });
    }
    if (record.isDeal) {
        OnDealCredited(record, answer.response.front());
    } else {
        OnPackageCredited(record, answer.response.front());
    }
    LobbyKit::Loading(false);
}

void InAppValues::OnConsume(std::optional<Error> error) {
    if (error && error->code != 0) URL::LogError("store: consume failed: " + error->description);
}

void InAppValues::OnPackageCredited(const PendingPurchases::Record& record, const TableResponseDataResponse& entry) {
    GameManager* session = GameManager::Instance;
    if (session == nullptr) return;
    if (chipsPurchasedText != nullptr) {
        chipsPurchasedText->SetText(LobbyKit::FormatNumberOnTable(LobbyKit::ToInt64(entry.reward)));
    }
    // The server's total replaces the balance; reward is only shown in the popup and not added.
    // With 500 before, reward 200 and chips 700, the session holds 700.
    session->localPlayerChips = LobbyKit::ToInt64(entry.chips);
    // The lobby's label or the seat at the table, by the scene open now; elsewhere only the
    // session changes.
    if (GetSceneManager().ActiveSceneName() == URL::MAIN_MENU_SCENE) {
        SetLabel(GetEngine(), "ProfileChipsText", LobbyKit::FormatNumberOnTable(session->localPlayerChips));
    } else if (GetSceneManager().ActiveSceneName() == URL::TABLE_SCENE) {
        ShowOnTable(GetEngine(), *session, false);
    }
    // Opens the VIP popup only on the step up: once isVIP is set, a later "1" changes nothing.
    if (!session->isVIP && entry.newVip == "1") {
        if (vipGO != nullptr) vipGO->OpenPopup();
        session->isVIP = true;
        if (auto* menu = GetEngine().FindObjectOfType<FillMainMenu>()) {
            if (Node* badge = menu->vipGO.Get()) badge->SetActive(true);
        }
    }
    if (inAppGO != nullptr) inAppGO->ClosePopup();
    if (inappPopup != nullptr) inappPopup->OpenPopup();
    LobbyKit::Event("InApp Purchased : " + record.itemId + " Store : " + StoreNameOf(record.orderId));
}

// A deal bought anywhere (the table included) updates the session and shows its popup, so no stale balance invites
// a second purchase.
void InAppValues::OnDealCredited(const PendingPurchases::Record& record, const TableResponseDataResponse& entry) {
    GameManager* session = GameManager::Instance;
    if (session == nullptr) return;
    if (chipsDealPurchasedText != nullptr) {
        chipsDealPurchasedText->SetText(LobbyKit::FormatNumberOnTable(LobbyKit::ToInt64(entry.reward)));
    }
    if (forcePurchasedText != nullptr) {
        forcePurchasedText->SetText(LobbyKit::FormatNumberOnTable(LobbyKit::ToInt64(entry.rewardForceSideShow)));
    }
    session->localPlayerChips = LobbyKit::ToInt64(entry.chips);
    session->localPlayerForceSideshow = LobbyKit::ToInt64(entry.forcesideshow);
    // No scene check is needed here: SetLabel skips a name it cannot find.
    SetLabel(GetEngine(), "ProfileChipsText", LobbyKit::FormatNumberOnTable(session->localPlayerChips));
    SetLabel(GetEngine(), "ProfileForceSideshowText", LobbyKit::FormatNumberOnTable(session->localPlayerForceSideshow));
    // With true the seat's force side-show credits are refreshed too, which a package does not
    // change.
    if (GetSceneManager().ActiveSceneName() == URL::TABLE_SCENE) ShowOnTable(GetEngine(), *session, true);
    if (dealPopup != nullptr) dealPopup->OpenPopup();
    if (dealsPanelGO != nullptr) dealsPanelGO->ClosePopup();
    LobbyKit::Event("Deal Purchased : " + record.itemId + " Store : " + StoreNameOf(record.orderId));
}

}  // namespace tp
