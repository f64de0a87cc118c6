/*
 * Builds the chip store's canvas once and hands it to the session. The InAppValues component on
 * the canvas root is the hub: Build makes the popups and stores their controls, texts and deal
 * button in its fields, while the cards' InAppBuyer components and the deal's BuyDeals point back
 * at it through inApp. A press on a card goes to that card's buyer, a press on the deal button to
 * BuyDeals. Fixed captions are tied to language keys near the end, because the lookup goes by node
 * name and the nodes must exist by then.
 */
#include "scenes/StoreCanvas.h"

#include "core/GameManager.h"
#include "lobby/OpenClosePopup.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"
#include "scenes/KeyedLabels.h"
#include "scenes/LoadingScene.h"
#include "scenes/LobbyPopup.h"
#include "store/BuyDeals.h"
#include "store/InAppBuyer.h"
#include "store/InAppValues.h"

#include <string>

namespace tp {

namespace {

using F = UiFactory;
constexpr Vec2 CENTER{0.5f, 0.5f};
constexpr Color GOLD = LoadingScene::GOLD;
constexpr Color SOFT = LoadingScene::SOFT;
// MakeCard places cards 212 apart across and 186 down, which leaves gaps of 16 and 14 around this
// size. A larger card needs wider steps there too.
constexpr float CARD_W = 196, CARD_H = 172;

Text* Label(Node& parent, const std::string& name, const std::string& text, float size, Vec2 anchor, Vec2 position,
            Vec2 box, Color color) {
    Text* label = F::MakeLabel(parent, name, text, size, anchor, position, box, TextAnchor::MiddleCenter, color);
    label->bestFit = true;  // long amounts shrink to stay inside their card
    return label;
}

// One package card: badge, chip, chips, discount, and the price on its buy strip; the whole card buys.
InAppBuyer* MakeCard(Node& panel, InAppValues* store, int i) {
    // Five to a row; the last, shorter row is centred.
    float x = i < 10 ? -424.0f + 212.0f * static_cast<float>(i % 5) : 0.0f;
    // Integer division picks the row: cards 0 to 4 sit at y 168, cards 5 to 9 at -18 and card 10
    // at -204. That last row ends at -290, close to the panel's lower edge at -320, so a fourth
    // row would not fit.
    float y = 168.0f - 186.0f * static_cast<float>(i / 5);
    std::string name = "PackageSlot" + std::to_string(i);
    Button* slot = F::MakeButton(panel, name, "panel", "", CENTER, {x, y}, {CARD_W, CARD_H});
    Node& card = slot->GetNode();
    auto* buyer = card.AddComponent<InAppBuyer>();
    buyer->inApp = store;
    // Pictures on the card have raycastTarget off, as otherwise they would take the press meant
    // for the card's button.
    F::MakeImage(card, name + "Chip", "chip", {0.5f, 1}, {0, -10}, {44, 44})->raycastTarget = false;
    buyer->chipsText = Label(card, name + "Chips", "", 28, {0.5f, 1}, {0, -58}, {CARD_W - 20, 34}, GOLD);
    buyer->discountText = Label(card, name + "Discount", "", 18, {0.5f, 1}, {0, -92}, {CARD_W - 20, 24}, SOFT);
    Image* strip = F::MakeImage(card, name + "BuyStrip", "button-green", {0.5f, 0}, {0, 10}, {CARD_W - 24, 40}, 12);
    strip->raycastTarget = false;
    buyer->priceText =
        Label(strip->GetNode(), name + "Price", "", 22, CENTER, {0, 0}, {CARD_W - 40, 32}, Color::White());
    const char* offers[] = {"HOT", "BEST", "SALE"};
    const char* offerKeys[] = {"store_badge_hot", "store_badge_best", "store_badge_sale"};
    for (std::size_t b = 0; b < 3; ++b) {
        Image* badge = F::MakeImage(card, name + "Offer" + std::to_string(b), "badge", {0, 1}, {8, -8}, {60, 26});
        badge->raycastTarget = false;
        const std::string textName = name + "OfferText" + std::to_string(b);
        Label(badge->GetNode(), textName, offers[b], 15, CENTER, {0, 0}, {56, 22}, Color::White());
        KeyedLabels::Attach(badge->GetNode(), {{textName.c_str(), offerKeys[b]}});
        // The three badges share one corner, so they start hidden and the buyer gets them by
        // index: 0 HOT, 1 BEST, 2 SALE.
        badge->GetNode().SetActive(false);
        buyer->offerGO[b] = badge->GetNode().Handle();
    }
    slot->onClick.AddListener([buyer] { buyer->InAppBuy(); });
    return buyer;
}

void Caption(Node& panel, const std::string& name, const std::string& text, float y) {
    Label(panel, name, text, 22, CENTER, {0, y}, {480, 30}, SOFT);
}

Button* OkButton(LobbyPopup& popup, const std::string& name) {
    Button* ok = F::MakeButton(*popup.panel, name, "button-green", "OK", {0.5f, 0}, {0, 28}, {180, 60});
    // The listener keeps the control's pointer and not the popup, because the LobbyPopup is a
    // local of Build and is gone when the button is pressed.
    OpenClosePopup* control = popup.control;
    ok->onClick.AddListener([control] { control->ClosePopup(); });
    return ok;
}

}  // namespace

void StoreCanvas::Build(Engine& engine, GameManager& session, InAppPurchaseService* purchases) {
    Node* canvas = F::MakeCanvas(engine, "StoreCanvas", SORTING_ORDER);
    // Keeps the canvas through scene changes, so the pointer the session receives below does not
    // go stale with the scene that built it.
    engine.DontDestroyOnLoad(canvas);
    auto* store = canvas->AddComponent<InAppValues>(purchases);
    LobbyPopup list = LobbyPopup::Make(*canvas, "StorePopup", "Chip Store", 1120, 640);
    store->inAppGO = list.control;
    // The place in inAppObjects is the package's number, the same i that positions the card and
    // names it PackageSlot0 to PackageSlot10.
    for (int i = 0; i < 11; ++i)
        store->inAppObjects.push_back(MakeCard(*list.panel, store, i));

    LobbyPopup deals = LobbyPopup::Make(*canvas, "DealsPopup", "Special Deal", 640, 440);
    store->dealsPanelGO = deals.control;
    F::MakeImage(*deals.panel, "DealsChip", "chip", CENTER, {0, 110}, {64, 64})->raycastTarget = false;
    store->dealsChipsText = Label(*deals.panel, "DealsChipsText", "", 44, CENTER, {0, 48}, {520, 52}, GOLD);
    Caption(*deals.panel, "DealsChipsCaption", "chips", 12);
    store->dealsForceText = Label(*deals.panel, "DealsForceText", "", 32, CENTER, {0, -30}, {520, 40}, Color::White());
    Caption(*deals.panel, "DealsForceCaption", "force side shows", -62);
    Button* buy = F::MakeButton(*deals.panel, "DealsBuyButton", "button-green", "Buy", {0.5f, 0}, {0, 30}, {260, 72});
    // No separate price label is made: the button's own caption serves as the deal's price text.
    store->dealsPriceText = buy->GetNode().GetComponentInChildren<Text>(true);
    store->buyDeals = buy->GetNode().AddComponent<BuyDeals>();
    store->buyDeals->inApp = store;
    BuyDeals* dealButton = store->buyDeals;
    buy->onClick.AddListener([dealButton] { dealButton->DealBuy(); });

    LobbyPopup bought = LobbyPopup::Make(*canvas, "PurchasePopup", "Chips Added", 560, 340);
    store->inappPopup = bought.control;
    F::MakeImage(*bought.panel, "PurchaseChip", "chip", CENTER, {0, 70}, {56, 56})->raycastTarget = false;
    store->chipsPurchasedText = Label(*bought.panel, "ChipsPurchasedText", "", 42, CENTER, {0, 8}, {480, 50}, GOLD);
    Caption(*bought.panel, "PurchaseCaption", "chips added to your balance", -34);
    OkButton(bought, "PurchaseOkButton");

    LobbyPopup dealBought = LobbyPopup::Make(*canvas, "DealPurchasePopup", "Deal Bought", 560, 360);
    store->dealPopup = dealBought.control;
    store->chipsDealPurchasedText =
        Label(*dealBought.panel, "ChipsDealPurchasedText", "", 38, CENTER, {0, 52}, {480, 46}, GOLD);
    Caption(*dealBought.panel, "DealChipsCaption", "chips", 18);
    store->forcePurchasedText =
        Label(*dealBought.panel, "ForcePurchasedText", "", 30, CENTER, {0, -18}, {480, 36}, Color::White());
    Caption(*dealBought.panel, "DealForceCaption", "force side shows", -48);
    OkButton(dealBought, "DealOkButton");

    LobbyPopup vip = LobbyPopup::Make(*canvas, "VipPopup", "You are a VIP!", 560, 300);
    Caption(*vip.panel, "VipCaption", "VIP deals are open to you now.", 10);
    OkButton(vip, "VipOkButton");
    store->vipGO = vip.control;
    // Each entry pairs a node name with a text key. Names ending in Title or Text belong to labels
    // the popup and button helpers create, so renaming a popup or button above means changing its
    // entry here.
    KeyedLabels::Attach(*canvas, {{"StorePopupTitle", "store_title"},
                                {"DealsPopupTitle", "store_special_deal"},
                                {"PurchasePopupTitle", "store_chips_added"},
                                {"DealPurchasePopupTitle", "store_deal_bought"},
                                {"VipPopupTitle", "store_you_are_vip"},
                                {"DealsChipsCaption", "store_chips"},
                                {"DealsForceCaption", "store_force_side_shows"},
                                {"DealsBuyButtonText", "store_buy"},
                                {"PurchaseCaption", "store_chips_added_caption"},
                                {"PurchaseOkButtonText", "common_ok"},
                                {"DealChipsCaption", "store_chips"},
                                {"DealForceCaption", "store_force_side_shows"},
                                {"DealOkButtonText", "common_ok"},
                                {"VipCaption", "store_vip_caption"},
                                {"VipOkButtonText", "common_ok"}});
    // Set last, when cards, popups and texts are all in place, so the session does not get a
    // half-filled store.
    session.inAppValuesCanvas = store;
}

}  // namespace tp
