/*
 * Drives in-app purchases from payment to server credit, first over the lobby and then over the
 * table. A click or a Buy call reaches `iap`; its scripted answer makes the store save a pending
 * record and send an encrypted report through `transport`. The test answers that report and checks
 * consumption, session values, labels and popups. OpenLobby has to come first because it sets
 * `store`; at the table, OpenTable and then SitAndTurn follow. Sent requests pile up for the
 * length of a test, so repeated steps look at the newest index.
 */
#include "lobby/LobbyFixture.h"

#include "core/LoadingOverlay.h"
#include "platform/services/ScriptedInAppPurchaseService.h"
#include "scenes/TableScene.h"
#include "store/InAppBuyer.h"
#include "store/InAppValues.h"
#include "store/PendingPurchases.h"
#include "table/GetPlayersWithPosition.h"
#include "table/NetworkManager.h"
#include "table/PlayerController.h"
#include "table/PlayerElements.h"
#include "table/ScriptedTableSocket.h"
#include "table/TableElements.h"

namespace tp::test {
namespace {

using nlohmann::json;
using Purchase = InAppPurchaseService::Purchase;
using Error = InAppPurchaseService::Error;

// A call with `tip` set leaves `shown` false, so the flag stands for the plain loading state
// alone, as of the latest call.
struct RecordingOverlay : LoadingOverlay {
    void LoadingState(bool isActive, bool tip) override { shown = isActive && !tip; }
    bool shown = false;
};

std::string Pack(int n) {
    return "com.orvantile.pack" + std::to_string(n);
}

// Listing(3, 5) names packs 5, 6 and 7 with 1000000, 2000000 and 3000000 chips. Product id and
// package name are equal here; DealListing is the one that can make them differ.
json Listing(int count, int first = 1) {
    json entries = json::array();
    for (int i = 0; i < count; ++i)
        entries.push_back({{"productid_android", Pack(first + i)},
                           {"package_name", Pack(first + i)},
                           {"chips", std::to_string(1000000 * (i + 1))},
                           {"discount", std::to_string(i) + "%"},
                           {"promoType", "3"}});
    return {{"status", "success"}, {"response", entries}};
}

// One deal, priced by `name` and bought as `product`.
json DealListing(const std::string& name, const std::string& product) {
    return {{"status", "success"},
            {"response", json::array({{{"package_name", name},
                                       {"productid_android", product},
                                       {"chips", "2000000"},
                                       {"forcesideshow", "10"}}})}};
}

// Amounts travel as strings. `chips` and `credits` are the new balances, while `reward` and
// `rewardCredits` are what the purchase added and what the popup shows.
json Credited(const std::string& chips, const std::string& reward, const std::string& newVip = "0",
              const std::string& credits = "5", const std::string& rewardCredits = "0") {
    return {{"status", "success"},
            {"response", json::array({{{"chips", chips},
                                       {"reward", reward},
                                       {"newVip", newVip},
                                       {"forcesideshow", credits},
                                       {"rewardForceSideShow", rewardCredits}}})}};
}

// The id is repeated inside the JSON text, so two purchases with different ids also differ there.
// The "Y" marks the purchase as consumable, without which the store does not report it.
Purchase Paid(const std::string& item, const std::string& id) {
    return {item,
            id,
            id,
            "Rs 25",
            "Y",
            "{\"Store\":\"SimulatedStore\",\"TransactionID\":\"" + id + "\"}",
            "SimulatedStore"};
}

// The lobby's store with the scripted app store; the store's start-up queries are answered with no owned items and
// a price for every product.
class StoreFixture : public LobbyFixture {
protected:
    // The purchase service, overlay and session token are set before Open() so that they are in
    // place when the lobby starts. The owned purchases are answered ahead of the prices, and both
    // answers carry a default Error, which means success.
    void OpenLobby(std::vector<Purchase> owned = {}) {
        context.purchases = &iap;
        session->loadingCanvas = &overlay;
        session->sessionToken = "tok-1";
        Open();
        store = session->inAppValuesCanvas;
        ASSERT_NE(store, nullptr);
        iap.AnswerOwned(Error{}, std::move(owned));
        std::vector<InAppPurchaseService::Product> products;
        // Pack n costs ten times its number, so a price on a card tells which product it came
        // from: "Rs 30" is pack 3. The deals have prices outside that pattern for the same reason.
        for (int i = 1; i <= 11; ++i)
            products.push_back({Pack(i), "Rs " + std::to_string(i * 10)});
        products.push_back({"com.orvantile.deal1", "Rs 99"});
        products.push_back({"com.orvantile.deal2", "Rs 249"});
        products.push_back({"com.orvantile.deal1_vip", "Rs 99 VIP"});
        iap.AnswerProducts(Error{}, products);
        Frames(2);
    }
    void OpenStore(const json& listing) {
        store->PackageListing();
        Answer("packageListing", listing);
        // Thirty frames are half a second of engine time, after which the tests expect the popup
        // to be open.
        Frames(30);
    }
    // The results are indexes into `transport.sent`, oldest first, and include requests that were
    // already answered.
    std::vector<std::size_t> Reports(const std::string& api) const { return RequestsTo(api); }
    std::string OrderIdOf(std::size_t request) const {
        for (const auto& [name, value] : transport.sent[request].fields)
            if (name == "order_id") return value;
        return {};
    }
    // The decrypted report, keys in the order sent.
    std::string ReportedText(std::size_t request) const {
        for (const auto& [name, value] : transport.sent[request].fields)
            if (name == "playerData") return *EncDec(TEST_KEY, TEST_IV).Decrypt(value);
        return {};
    }
    // Parsing sorts the keys, so a check on the order sent has to use ReportedText instead.
    json ReportedData(std::size_t request) const { return json::parse(ReportedText(request)); }
    // Built afresh from the settings store on each call, so it shows what was saved there rather
    // than what the store object remembers.
    std::vector<PendingPurchases::Record> Pending() const { return PendingPurchases(settings.get()).All(); }

    ScriptedInAppPurchaseService iap;
    RecordingOverlay overlay;
    InAppValues* store = nullptr;
};

// One purchase goes through a lost connection, a refusal and a success. The report count grows 1,
// 2, 3 because answered requests stay in the list, and the last check proves that it stops growing
// after the success.
TEST_F(StoreFixture, APurchaseStaysPendingUntilTheServerConfirmsItAndIsConsumedOnlyThen) {
    OpenLobby();
    OpenStore(Listing(11));
    ASSERT_TRUE(driver.Click("PackageSlot2"));
    ASSERT_EQ(iap.Payments().size(), 1u);
    // Slots count from 0 and the listing starts at pack 1, so PackageSlot2 buys pack 3.
    EXPECT_EQ(iap.Payments()[0], std::make_pair(Pack(3), std::string("pass_through_value")));

    iap.AnswerPayment(Error{}, Paid(Pack(3), "SIM.order-1"));
    // The record exists before the server has answered anything, which is what lets a failed
    // report be sent again later.
    ASSERT_EQ(Pending().size(), 1u);
    EXPECT_FALSE(Pending()[0].isDeal);
    auto first = Reports("purchase_chips");
    ASSERT_EQ(first.size(), 1u);
    // The order id is the whole receipt, not the bare transaction id that is consumed later.
    EXPECT_EQ(OrderIdOf(first[0]), Paid(Pack(3), "SIM.order-1").receipt);
    // Compared as text, so the order of the keys counts as well as their values.
    EXPECT_EQ(ReportedText(first[0]),
              R"({"playerId":"P1","package_name":"com.orvantile.pack3","amount":"Rs 25","sessionToken":"tok-1"})");
    EXPECT_TRUE(overlay.shown);

    // The report fails: nothing consumed, the purchase kept.
    transport.Answer(first[0], "", 0, "could not connect");
    Frames(1);
    EXPECT_TRUE(iap.Consumed().empty());
    EXPECT_EQ(Pending().size(), 1u);
    EXPECT_EQ(LastToast(), "Oh Snap! Something went wrong :(");
    EXPECT_FALSE(overlay.shown);

    // A refusal keeps it too, and shows the server's words.
    store->PackageListing();
    auto second = Reports("purchase_chips");
    ASSERT_EQ(second.size(), 2u);
    transport.Answer(second[1], Encrypt({{"status", "error"},
                                         {"popupMessageTitle", "Purchase Failed"},
                                         {"popupMessageBody", "Something went wrong. Please try again."}}));
    Frames(2);
    EXPECT_TRUE(iap.Consumed().empty());
    EXPECT_EQ(Pending().size(), 1u);
    ASSERT_FALSE(dialogs.History().empty());
    EXPECT_EQ(dialogs.History().back().message, "Something went wrong. Please try again.");

    // Reported again when the store opens; the server's success consumes it and shows the balance.
    store->DealsListing();
    // The deals list is opened although the waiting purchase is a pack: opening either list sends
    // it again.
    auto third = Reports("purchase_chips");
    ASSERT_EQ(third.size(), 3u);
    transport.Answer(third[2], Encrypt(Credited("8000", "3000")));
    Frames(30);
    EXPECT_EQ(iap.Consumed(), std::vector<std::string>{"SIM.order-1"});
    EXPECT_TRUE(Pending().empty());
    // 8000 is the new balance and goes to the session and profile; 3000 is the amount bought and
    // goes to the popup.
    EXPECT_EQ(session->localPlayerChips, 8000);
    EXPECT_EQ(TextOf("ProfileChipsText"), "8,000");
    EXPECT_EQ(TextOf("ChipsPurchasedText"), "3,000");
    EXPECT_TRUE(PopupOpen("PurchasePopup"));
    EXPECT_FALSE(PopupOpen("StorePopup"));
    // Confirmed once: opening the store again reports nothing more.
    store->PackageListing();
    EXPECT_EQ(Reports("purchase_chips").size(), 3u);
}

TEST_F(StoreFixture, PurchasesTheStoreStillHoldsAtStartAreReportedNotConsumed) {
    // No purchase was started in this session, so the deal has to be recognised from the owned
    // purchase itself. The second entry has "N" for consumable and must lead to no report.
    OpenLobby({Paid("com.orvantile.deal2", "SIM.left-over"), {Pack(1), "SIM.nc", "SIM.nc", "Rs 10", "N", "", ""}});
    auto deals = Reports("purchase_deal_chips");
    ASSERT_EQ(deals.size(), 1u);
    EXPECT_TRUE(Reports("purchase_chips").empty());  // not consumable: not ours to report
    EXPECT_TRUE(iap.Consumed().empty());
    ASSERT_EQ(Pending().size(), 1u);
    EXPECT_TRUE(Pending()[0].isDeal);
    transport.Answer(deals[0], Encrypt(Credited("9000", "4000", "0", "12", "7")));
    Frames(30);
    EXPECT_EQ(iap.Consumed(), std::vector<std::string>{"SIM.left-over"});
    // The balance of 12 replaces the session's value, while the popup shows the 7 that were
    // bought.
    EXPECT_EQ(session->localPlayerForceSideshow, 12);
    EXPECT_EQ(TextOf("ProfileForceSideshowText"), "12");
    EXPECT_EQ(TextOf("ForcePurchasedText"), "7");
    EXPECT_TRUE(PopupOpen("DealPurchasePopup"));
}

TEST_F(StoreFixture, EachPurchaseIsReportedAsItsOwnKind) {
    OpenLobby();
    store->BuyDeals("com.orvantile.deal1");
    store->BuyInApp(Pack(2));
    // Starting the pack has already cleared the flag while the deal's payment is still open. If
    // the flag alone chose the endpoint, the deal answered next would be reported as a pack.
    EXPECT_FALSE(store->isDealBuying);
    iap.AnswerPayment(Error{}, Paid("com.orvantile.deal1", "SIM.d"));
    iap.AnswerPayment(Error{}, Paid(Pack(2), "SIM.p"));
    auto deals = Reports("purchase_deal_chips");
    auto packs = Reports("purchase_chips");
    ASSERT_EQ(deals.size(), 1u);
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(ReportedData(deals[0])["package_name"], "com.orvantile.deal1");
    EXPECT_EQ(ReportedData(packs[0])["package_name"], Pack(2));
}

TEST_F(StoreFixture, APaymentThatDidNotGoThroughSendsNothing) {
    OpenLobby();
    // An empty `error` means that no error record came at all, which differs from a default Error,
    // meaning success. A payment counts only with a success record and a consumable purchase
    // together.
    struct Case {
        const char* what;
        std::optional<Error> error;
        std::optional<Purchase> purchase;
    };
    Purchase notConsumable = Paid(Pack(1), "SIM.x");
    notConsumable.consumable = "N";
    const std::vector<Case> cases = {
        {"cancelled", Error{InAppPurchaseService::USER_CANCELLED, "cancelled", ""}, std::nullopt},
        {"no error record", std::nullopt, Paid(Pack(1), "SIM.y")},
        {"no purchase", Error{}, std::nullopt},
        {"not consumable", Error{}, notConsumable},
    };
    // The cases share one lobby and the checks look at all requests so far, so a report sent in
    // one case would also fail those after it.
    for (const auto& c : cases) {
        store->BuyInApp(Pack(1));
        iap.AnswerPayment(c.error, c.purchase);
        EXPECT_TRUE(Reports("purchase_chips").empty()) << c.what;
        EXPECT_TRUE(Pending().empty()) << c.what;
    }
}

TEST_F(StoreFixture, EveryCardShowsThePriceOfTheProductItBuysAndTheListFillsItsSlotsOnly) {
    OpenLobby();
    // Listed in another order than the slots: each card's price is its own product's.
    OpenStore(Listing(3, 5));
    for (int i = 0; i < 3; ++i) {
        std::string slot = "PackageSlot" + std::to_string(i);
        // Slots 0, 1 and 2 hold packs 5, 6 and 7, so the prices must read Rs 50, Rs 60 and Rs 70.
        // Prices taken by slot position would read Rs 10, Rs 20 and Rs 30.
        EXPECT_EQ(TextOf(slot + "Price"), "Rs " + std::to_string((i + 5) * 10)) << slot;
        EXPECT_TRUE(Shown(slot)) << slot;
    }
    EXPECT_FALSE(Shown("PackageSlot3"));
    EXPECT_FALSE(overlay.shown);

    // Longer than the slots: the first eleven; then a shorter list hides what it does not name.
    json twelve = Listing(11);
    // The listing now has twelve entries for eleven slots; the last one has no slot to go to and
    // must be dropped.
    twelve["response"].push_back(twelve["response"][0]);
    OpenStore(twelve);
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(Shown("PackageSlot" + std::to_string(i))) << i;
    OpenStore(Listing(2));
    EXPECT_TRUE(Shown("PackageSlot1"));
    EXPECT_FALSE(Shown("PackageSlot2"));
    // The unused slot must lose its product as well as its visibility, so that nothing from the
    // longer list stays behind in it.
    EXPECT_TRUE(store->inAppObjects[2]->packageName.empty());
    EXPECT_TRUE(PopupOpen("StorePopup"));
}

TEST_F(StoreFixture, AListingRefusalHidesTheOverlayAndShowsTheServersText) {
    OpenLobby();
    store->PackageListing();
    EXPECT_TRUE(overlay.shown);
    Answer("packageListing",
           {{"status", "error"}, {"popupMessageTitle", "Store"}, {"popupMessageBody", "Closed now."}});
    EXPECT_FALSE(overlay.shown);
    ASSERT_FALSE(dialogs.History().empty());
    EXPECT_EQ(dialogs.History().back().title, "Store");
    EXPECT_EQ(dialogs.History().back().message, "Closed now.");
}

TEST_F(StoreFixture, TheDealButtonShowsThePriceOfTheProductItBuys) {
    OpenLobby();
    store->DealsListing();
    // Name and product differ on purpose: the price must be the Rs 249 of deal2, not the Rs 99 of
    // deal1, and the payment must ask for deal2.
    Answer("dealsListing", DealListing("com.orvantile.deal1", "com.orvantile.deal2"));
    Frames(30);
    EXPECT_EQ(TextOf("DealsBuyButtonText"), "Rs 249");
    // Grouped the Indian way, with the last three digits together and pairs before them: 2000000
    // becomes 20,00,000.
    EXPECT_EQ(TextOf("DealsChipsText"), "20,00,000");
    ASSERT_TRUE(driver.Click("DealsBuyButton"));
    ASSERT_EQ(iap.Payments().size(), 1u);
    EXPECT_EQ(iap.Payments()[0].first, "com.orvantile.deal2");
}

TEST_F(StoreFixture, OfferBadges) {
    OpenLobby();
    InAppBuyer* slot = store->inAppObjects[0];
    // Gives one digit per badge in list order, so "101" means that the first and third are on.
    auto shown = [&] {
        std::string out;
        for (const auto& badge : slot->offerGO)
            out += badge.Get()->ActiveSelf() ? '1' : '0';
        return out;
    };
    // The steps run on the same slot without a reset, so each type must also switch off what the
    // one before it left on. The unknown "x" comes after "0", when two badges are lit, and must
    // clear both.
    const std::vector<std::pair<std::string, std::string>> steps = {
        {"1", "010"}, {"3", "000"}, {"2", "001"}, {"0", "101"}, {"x", "000"}};
    for (const auto& [type, expected] : steps) {
        slot->DisplayOffers(type);
        EXPECT_EQ(shown(), expected) << type;
    }
}

TEST_F(StoreFixture, BecomingVipShowsItOnceAndAVipSeesNoPopup) {
    // The server answers newVip "1" in both rounds, so the popup has to depend on whether the
    // player was a VIP before. `isVIP` is set ahead of OpenLobby, and the second round sets it to
    // true explicitly.
    for (bool wasVip : {false, true}) {
        session->isVIP = wasVip;
        OpenLobby();
        store->BuyInApp(Pack(1));
        iap.AnswerPayment(Error{}, Paid(Pack(1), std::string("SIM.v") + (wasVip ? "1" : "0")));
        auto reports = Reports("purchase_chips");
        // The first round's report is still in the list during the second, so the newest one is
        // taken.
        transport.Answer(reports.back(), Encrypt(Credited("7000", "2000", "1")));
        Frames(30);
        EXPECT_EQ(PopupOpen("VipPopup"), !wasVip) << wasVip;
        EXPECT_TRUE(session->isVIP);
        if (!wasVip) store->vipGO->ClosePopup();
        Frames(30);
    }
}

// The store over the shipped table scene, the table's server played by a scripted peer: the local player sits in
// seat 2 of a capped table at a stake of 100.
class StoreAtTableFixture : public StoreFixture {
protected:
    // Needs OpenLobby first, since the session it fills and the purchase service come from there.
    // The session's table values are set before the scene loads.
    void OpenTable() {
        session->host = "127.0.0.1";
        session->port = "3000";
        session->tbid = "T9";
        session->type = "limit";
        session->tblBootedAmount = "100";
        engine.Scenes().RegisterScene(TableScene::NAME, [this](Engine& e) { TableScene::Build(e, context); });
        engine.Scenes().LoadScene(TableScene::NAME);
        // A scene is built at the end of one frame and its components start in the next, so a
        // single step leaves the gap in which the socket can be swapped.
        Frames(1);
        net = engine.FindObjectOfType<NetworkManager>(true);
        ASSERT_NE(net, nullptr);
        // The scripted peer takes the link's place before the controller starts.
        net->socket = std::make_unique<ScriptedTableSocket>();
        // `net` owns the socket; `peer` merely points at it and is set anew by each OpenTable.
        peer = static_cast<ScriptedTableSocket*>(net->socket.get());
        table = net->tableElements;
        Frames(1);
        peer->Open();
        Frames(1);
        // Both limits lie far above the stake and balances used here, so the player's chips decide
        // which buttons can be used.
        table->maxChaalLimit = 100000;
        table->maxTableLimit = 1000000;
    }
    // Flags and numbers are strings in this message format, "true" and "0" alike.
    static json Seated(const std::string& id, const std::string& position, const std::string& chips) {
        return {{"playerId", id},     {"position", position}, {"sittingTable", "true"}, {"isActive", "true"},
                {"isBlind", "false"}, {"chips", chips},       {"name", "name-" + id},   {"facebook", "0"},
                {"tempname", "-1"},   {"forcesideshow", "0"}, {"forceDeduct", "3"}};
    }
    static json Message(const std::string& kind, json entries) {
        return {{"status", "success"},
                {"responseMessage", kind},
                {"popupMessageTitle", ""},
                {"popupMessageBody", ""},
                {"response", std::move(entries)}};
    }
    // The table's messages use the same encryption as the HTTP answers. Two frames are stepped
    // before a test looks at the result.
    void Deliver(const json& message) {
        peer->Send(Encrypt(message));
        Frames(2);
    }
    // Seats P1 (seat 2) and P2 with the local balance, then gives the turn to `turn` at the stake.
    void SitAndTurn(const std::string& chips, const std::string& turn) {
        Deliver(Message("new_players_connected", json::array({Seated("P1", "2", chips), Seated("P2", "3", "5000")})));
        // The turn entry repeats the seat and chips from the connection message, so the turn does
        // not change the balance; P2 has 5000 in both.
        json turnEntry = Seated(turn, turn == "P1" ? "2" : "3", turn == "P1" ? chips : "5000");
        turnEntry.update({{"turn", "1"}, {"amount", "100"}, {"maxTimer", "20"}});
        Deliver(Message("user_turn", json::array({turnEntry})));
    }
    PlayerElements* LocalSeat() const {
        // The local player is looked up at LOCAL_SEAT, not at the position "2" that the server
        // sent. The chain has no null checks, so call it after the players have been seated.
        return net->players->_players[GetPlayersWithPosition::LOCAL_SEAT].pController->pElements;
    }
    static bool Usable(const Button* button) { return button != nullptr && button->IsInteractable(); }
    using StoreFixture::Shown;
    // Declaring this overload would hide the by-name version from the base class; the
    // using-declaration above keeps both callable.
    static bool Shown(const NodeHandle& handle) {
        const Node* node = handle.Get();
        return node != nullptr && node->ActiveInHierarchy();
    }
    // Pays for a product and lets the server credit it.
    void PayAndCredit(const std::string& report, const std::string& item, const std::string& id, const json& answer) {
        iap.AnswerPayment(Error{}, Paid(item, id));
        auto sent = Reports(report);
        ASSERT_FALSE(sent.empty());
        // In a test that loops, reports of earlier rounds are still listed, so the newest is the
        // one to credit.
        transport.Answer(sent.back(), Encrypt(answer));
        Frames(30);
    }

    NetworkManager* net = nullptr;
    ScriptedTableSocket* peer = nullptr;
    TableElements* table = nullptr;
};

TEST_F(StoreAtTableFixture, APackageBoughtAtTheTableShowsOnTheSeatAndGivesBackOnlyWhatTheTurnAllows) {
    struct Case {
        const char* what;
        std::string turn;
        std::string balance;  // after the purchase
        bool chaal, raise;
    };
    // The stake is 100: 5000 covers a chaal and a raise, 150 covers the chaal but not the raise,
    // and 90 covers neither.
    const std::vector<Case> cases = {
        {"own turn, enough for a raise", "P1", "5000", true, true},
        {"own turn, enough for a chaal only", "P1", "150", true, false},
        {"own turn, still short", "P1", "90", false, false},
        {"another's turn", "P2", "5000", false, false},  // the bar is left as it was
    };
    int order = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every round opens a new lobby and table on the same fixture, while the scripted services
        // keep their records. That is why `order` gives each purchase an id of its own.
        OpenLobby();
        OpenTable();
        // With 50 chips the player cannot meet the stake of 100, so on the own turn the buttons
        // start unusable and a later change must come from the purchase.
        SitAndTurn("50", c.turn);
        const bool ownTurn = c.turn == "P1";
        // Taken before the purchase because the case of another's turn expects these same values
        // afterwards.
        const bool chaalBefore = Usable(table->chaalButton), raiseBefore = Usable(table->increaseButton);
        if (ownTurn) {
            ASSERT_FALSE(chaalBefore);
        }

        ASSERT_TRUE(driver.Click("StoreButton"));
        Answer("packageListing", Listing(11));
        Frames(30);
        ASSERT_TRUE(PopupOpen("StorePopup"));
        ASSERT_TRUE(driver.Click("PackageSlot0"));
        PayAndCredit("purchase_chips", Pack(1), "SIM.t" + std::to_string(order++), Credited(c.balance, "1000"));

        EXPECT_EQ(LocalSeat()->chips, c.balance);
        // The seat keeps the server's raw string, and the label shows the same number formatted.
        EXPECT_EQ(LocalSeat()->chipsText->GetText(), TableElements::FormatNumber(std::stoll(c.balance)));
        // Off the turn the action bar stays hidden and untouched.
        EXPECT_EQ(Shown(table->chaalMenuGO), ownTurn);
        EXPECT_EQ(Usable(table->chaalButton), ownTurn ? c.chaal : chaalBefore);
        // The show button is expected to follow the chaal button: what pays for one pays for the
        // other.
        EXPECT_EQ(Usable(table->showButton), ownTurn ? c.chaal : chaalBefore);
        EXPECT_EQ(Usable(table->increaseButton), ownTurn ? c.raise : raiseBefore);
        EXPECT_TRUE(PopupOpen("PurchasePopup"));
    }
}

TEST_F(StoreAtTableFixture, ADealBoughtAtTheTableShowsItsPopupAndTheNewCreditsOnTheTable) {
    OpenLobby();
    OpenTable();
    SitAndTurn("5000", "P1");
    // The player was seated with no force-sideshow credits, so the button starts unusable and its
    // later state shows that the purchase reached the table.
    ASSERT_FALSE(Usable(table->forcesideshowButton));
    store->DealsListing();
    Answer("dealsListing", DealListing("com.orvantile.deal1", "com.orvantile.deal1"));
    Frames(30);
    ASSERT_TRUE(driver.Click("DealsBuyButton"));
    // 15 is the new credit balance, shown on the seat and the table's counter; 10 is the number
    // bought, shown in the popup.
    PayAndCredit("purchase_deal_chips", "com.orvantile.deal1", "SIM.deal", Credited("9500", "4500", "0", "15", "10"));

    EXPECT_EQ(session->localPlayerChips, 9500);
    EXPECT_EQ(session->localPlayerForceSideshow, 15);
    EXPECT_EQ(LocalSeat()->chips, "9500");
    EXPECT_EQ(LocalSeat()->chipsText->GetText(), TableElements::FormatNumber(9500));
    EXPECT_EQ(LocalSeat()->forceSideShow, "15");
    EXPECT_EQ(table->forceSideShowCountText->GetText(), "15");
    EXPECT_TRUE(Usable(table->forcesideshowButton));
    EXPECT_TRUE(PopupOpen("DealPurchasePopup"));
    EXPECT_EQ(TextOf("ForcePurchasedText"), "10");
    EXPECT_EQ(iap.Consumed(), std::vector<std::string>{"SIM.deal"});
}

}  // namespace
}  // namespace tp::test
