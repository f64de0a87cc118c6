/*
 * Plays slots and buys from the store through the server's endpoints, and checks each answer
 * against values worked out from the test configuration. The slots tests rebuild the expected
 * payout from the cards shown and keep their own running balance. The store tests make order ids
 * with the server's own key, report them as purchases, and compare the credited amounts with the
 * configured offers. Where an answer alone would not prove the balance, they log in again or read
 * the account from the database.
 */
#include "ServerFixture.h"

#include <map>
#include <sstream>

#include "core/DealsData.h"
#include "core/PlayerData.h"
#include "core/TableData.h"
#include "core/TableResponseData.h"
#include "server/api/SimulatedStore.h"
#include "server/api/SlotsMachine.h"
#include "server/app/AdminCommands.h"
#include "server/db/SqlAccountStore.h"

namespace tp::server::test {
namespace {

using nlohmann::json;

// Turns a card name from an answer into the form Classify takes: "heart-ace" splits at the dash
// into suit 0 and rank 14. A text without a dash, or with an unknown suit or rank, gives no card,
// so the test stops there instead of classifying a wrong hand.
std::optional<SlotsMachine::Card> ParseCard(const std::string& text) {
    static const std::map<std::string, int> SUITS = {{"heart", 0}, {"spade", 1}, {"club", 2}, {"diamond", 3}};
    static const std::map<std::string, int> RANKS = {
        {"two", 2},  {"three", 3}, {"four", 4}, {"five", 5},   {"six", 6},   {"seven", 7}, {"eight", 8},
        {"nine", 9}, {"ten", 10},  {"jack", 11}, {"queen", 12}, {"king", 13}, {"ace", 14}};
    auto dash = text.find('-');
    if (dash == std::string::npos) return std::nullopt;
    auto suit = SUITS.find(text.substr(0, dash));
    auto rank = RANKS.find(text.substr(dash + 1));
    if (suit == SUITS.end() || rank == RANKS.end()) return std::nullopt;
    // The rank goes first here, although the suit comes first in the text.
    return SlotsMachine::Card{rank->second, suit->second};
}

class SlotsTest : public ServerFixture {};

// The hand is worked out from the cards in each answer, and status, win, rank and balance must all
// agree with it. The balance is carried from spin to spin, so one wrong payment would also show in
// the spins after it.
TEST_F(SlotsTest, EverySpinIsPaidByThePayTable) {
    std::string player = LoginGuest("slots");
    const std::int64_t bet = config_.slotsMinBet;
    // A high card pays nothing, which makes it the losing hand; the other multipliers come from
    // the configuration.
    std::map<SlotsMachine::Hand, std::int64_t> multiplier = {
        {SlotsMachine::Hand::HighCard, 0},           {SlotsMachine::Hand::Pair, config_.slotPair},
        {SlotsMachine::Hand::Colour, config_.slotColor}, {SlotsMachine::Hand::Sequence, config_.slotSeq},
        {SlotsMachine::Hand::PureSequence, config_.slotPureSeq}, {SlotsMachine::Hand::Trail, config_.slotTrail}};
    std::int64_t chips = config_.startChips;
    int wins = 0;
    for (int spin = 0; spin < 40; ++spin) {
        auto answer = Call<PlayerData>("getSlots", {{"playerId", player}, {"amount", std::to_string(bet)}});
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->response.cards.size(), 3u);
        std::array<SlotsMachine::Card, 3> cards;
        for (int i = 0; i < 3; ++i) {
            auto card = ParseCard(answer->response.cards[i]);
            ASSERT_TRUE(card) << answer->response.cards[i];
            cards[i] = *card;
        }
        // This is the server's own classifier, so the test checks that payment fits the hand, not
        // that the hands are told apart correctly.
        auto hand = SlotsMachine::Classify(cards);
        std::int64_t win = bet * multiplier[hand];
        // The win is the gross payout and the bet is always taken. With a bet of 100, a multiplier
        // of 3 wins 300 and adds 200 to the balance, while a high card wins 0 and takes 100 from
        // it.
        chips += win - bet;
        EXPECT_EQ(answer->status, win > 0 ? "success" : "lose");
        EXPECT_EQ(answer->response.winAmount, std::to_string(win));
        EXPECT_EQ(answer->response.rank, win > 0 ? SlotsMachine::HandName(hand) : "");
        EXPECT_EQ(answer->response.chips, std::to_string(chips));
        // Adds one for a winning spin and nothing for a lost one.
        wins += win > 0;
    }
    // The fixed seed deals a mix of both.
    EXPECT_GT(wins, 0);
    EXPECT_LT(wins, 40);
}

// Each bad amount must be refused with a message and leave the balance alone; a last bet of the
// whole balance then shows that the account could play all along.
TEST_F(SlotsTest, BetsOutsideTheLimitsOrTheBalanceAreRefused) {
    std::string player = LoginGuest("slots-limits");
    std::ostringstream out;
    {
        auto store = SqlAccountStore::Open(config_.database.string());
        // Takes away all but 3000000 chips: with a start of 10000000 the grant would be -7000000.
        // The block closes this store before the first request.
        AdminCommands(*store, 0, out).Grant(player, -(config_.startChips - 3000000), 0);
    }
    // In turn: one below the minimum, one above the maximum, more than the balance, a negative
    // number, a number not written in plain digits, and no text at all.
    for (const std::string& amount : {std::to_string(config_.slotsMinBet - 1),
                                      std::to_string(config_.maxSlotChaalAmount + 1), std::string("4000000"),
                                      std::string("-1000000"), std::string("1e6"), std::string("")}) {
        auto refused = Call<PlayerData>("getSlots", {{"playerId", player}, {"amount", amount}});
        EXPECT_EQ(refused->status, "error") << amount;
        EXPECT_FALSE(refused->popupMessageBody.empty());
        // A refusal still carries the balance, so this also shows that none of the refused bets
        // before it took anything.
        EXPECT_EQ(refused->response.chips, "3000000") << amount;
    }
    // Exactly the balance is still allowed. The spin may win or lose, so only "error" is ruled
    // out.
    EXPECT_NE(Call<PlayerData>("getSlots", {{"playerId", player}, {"amount", "3000000"}})->status, "error");
}

class StoreTest : public ServerFixture {
protected:
    // The amount text is the same for every product, so what gets credited has to follow from the
    // product and its order id. With escapePlus false, a "+" in the order is sent as it is.
    std::string Report(const std::string& endpoint, const std::string& player, const std::string& product,
                       const std::string& orderId, bool escapePlus = true) {
        return PostReport(endpoint, WithToken({{"playerId", player}, {"package_name", product}, {"amount", "₹ 80.00"}}),
                          orderId, escapePlus);
    }
    // Uses the key from the server's configuration, which is what lets the order ids made here
    // pass its check.
    SimulatedStore Store() const { return SimulatedStore(config_.storeKey); }
};

TEST_F(StoreTest, ListingsComeFromTheConfiguration) {
    // The package list is asked for before anyone has logged in, while the deals below are asked
    // for by a named player.
    auto packages = Call<DealsData>("packageListing");
    ASSERT_EQ(packages->status, "success");
    ASSERT_EQ(packages->response.size(), config_.packages.size());
    EXPECT_EQ(packages->response[0].productid_android, "com.orvantile.pack1");
    EXPECT_EQ(packages->response[0].chips, std::to_string(config_.packages[0].chips));
    EXPECT_EQ(packages->response[0]._id, config_.packages[0].id);

    std::string player = LoginGuest("shopper");
    auto deals = Call<DealsData>("dealsListing", {{"playerId", player}});
    ASSERT_EQ(deals->status, "success");
    EXPECT_EQ(deals->response[0].package_name, "com.orvantile.deal1");
    EXPECT_FALSE(deals->response[0].forcesideshow.empty());
}

// The same order is reported three times by its buyer and once by another player; only the first
// report may add chips.
TEST_F(StoreTest, AnOrderIsCreditedOnceAndARepeatGetsTheSameAnswer) {
    std::string player = LoginGuest("buyer");
    std::string order = Store().MakeOrderId("GPA-1001", "com.orvantile.pack3");
    std::string first = Report("purchase_chips", player, "com.orvantile.pack3", order);
    auto record = RecordMapper::FromText<TableResponseData>(first);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->status, "success");
    ASSERT_EQ(record->response.size(), 1u);
    // The list counts from zero, so pack3 is entry 2.
    std::int64_t expected = config_.startChips + config_.packages[2].chips;
    EXPECT_EQ(record->response[0].chips, std::to_string(expected));
    EXPECT_EQ(record->response[0].reward, std::to_string(config_.packages[2].chips));
    EXPECT_EQ(record->response[0].newVip, "1");

    // Unescaped "+" in the form: the server still reads the Base64 text.
    EXPECT_EQ(Report("purchase_chips", player, "com.orvantile.pack3", order, false), first);
    // The whole answer text is compared, so a repeat must also give back the balance of the first
    // answer and not a newly raised one.
    EXPECT_EQ(Report("purchase_chips", player, "com.orvantile.pack3", order), first);
    // A new login reports the account's present balance: the start chips plus one pack, although
    // the order was reported three times.
    EXPECT_EQ(Call<PlayerData>("onUserLogin", {{"playerId", "buyer"}, {"type", "buyer"}, {"type_facebook", "false"},
                                               {"deviceType", "Android"}, {"notificationID", "1"}, {"name", "buyer"},
                                               {"deviceId", "buyer"}})
                  ->response.chips,
              std::to_string(expected));

    // This player has a good session and the order id is genuine, so the refusal comes from the
    // order having been used by another account.
    std::string other = LoginGuest("thief");
    auto stolen = RecordMapper::FromText<TableResponseData>(
        Report("purchase_chips", other, "com.orvantile.pack3", order));
    EXPECT_EQ(stolen->status, "error");
}

TEST_F(StoreTest, ReceiptsThatDoNotVerifyCreditNothing) {
    std::string player = LoginGuest("cheat");
    // Genuine, but made for pack1; below it is used to ask for the larger number pack11.
    std::string forPack1 = Store().MakeOrderId("GPA-2", "com.orvantile.pack1");
    // Names the right product, but is made with a key the server does not use.
    std::string forged = SimulatedStore("another-key-of-16+chars").MakeOrderId("GPA-3", "com.orvantile.pack11");
    struct Case {
        std::string endpoint, product, order;
    };
    // In turn: an order for another product, one made with another key, a bare order number, an
    // empty one, a product that does not exist, and a chip package sent to the deals endpoint.
    for (const Case& c : std::vector<Case>{{"purchase_chips", "com.orvantile.pack11", forPack1},
                                           {"purchase_chips", "com.orvantile.pack11", forged},
                                           {"purchase_chips", "com.orvantile.pack11", "GPA.1234-5678"},
                                           {"purchase_chips", "com.orvantile.pack11", ""},
                                           {"purchase_chips", "com.orvantile.nothing", forPack1},
                                           {"purchase_deal_chips", "com.orvantile.pack1", forPack1}}) {
        auto refused = RecordMapper::FromText<TableResponseData>(Report(c.endpoint, player, c.product, c.order));
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, "error") << c.product << " " << c.order;
        EXPECT_FALSE(refused->popupMessageTitle.empty());
        EXPECT_FALSE(refused->popupMessageBody.empty());
    }
    auto login = Call<PlayerData>("checkUserMultiLogin", {{"playerId", player}});
    EXPECT_EQ(login->status, "success");
    auto store = SqlAccountStore::Open(config_.database.string());
    // Read once after all six reports, straight from the database: a credit from any of them would
    // show here.
    EXPECT_EQ(store->BalanceOf(player)->chips, config_.startChips);
}

// The same VIP details are refused before the deal is bought and accepted after it, so the
// purchase is what opens them.
TEST_F(StoreTest, DealsCreditChipsAndCreditsAndVipDetailsNeedVip) {
    std::string player = LoginGuest("dealer");
    auto notVip = Call<TableData>("updatevipdetails", {{"playerId", player}, {"mobile", "98765"}, {"email", "a@b.c"}});
    EXPECT_EQ(notVip->status, "error");
    std::string answer = Report("purchase_deal_chips", player, "com.orvantile.deal2",
                                Store().MakeOrderId("D-1", "com.orvantile.deal2"));
    auto record = RecordMapper::FromText<TableResponseData>(answer);
    ASSERT_EQ(record->status, "success");
    // Entry 1, counted from zero, is deal2, the product just bought.
    const StoreOffer& deal = config_.deals[1];
    // The reward field holds the credits this deal added, while forcesideshow holds the new total
    // including the start credits.
    EXPECT_EQ(record->response[0].rewardForceSideShow, std::to_string(deal.credits));
    EXPECT_EQ(record->response[0].forcesideshow, std::to_string(config_.startCredits + deal.credits));
    EXPECT_EQ(record->response[0].chips, std::to_string(config_.startChips + deal.chips));

    // The player is a VIP by now, so it is the empty mobile number that gets this refused.
    auto empty = Call<TableData>("updatevipdetails", {{"playerId", player}, {"mobile", ""}, {"email", "a@b.c"}});
    EXPECT_EQ(empty->status, "error");
    auto saved = Call<TableData>("updatevipdetails", {{"playerId", player}, {"mobile", "98765"}, {"email", "a@b.c"}});
    EXPECT_EQ(saved->status, "success");
    auto login = Call<PlayerData>("onUserLogin", {{"playerId", "dealer"}, {"type", "dealer"}, {"type_facebook", "false"},
                                                  {"deviceType", "Android"}, {"notificationID", "1"},
                                                  {"name", "dealer"}, {"deviceId", "dealer"}});
    // A new login shows that both the VIP status and the saved details were stored with the
    // account.
    EXPECT_EQ(login->response.vip, "1");
    EXPECT_EQ(login->response.vipDetail, "1");
    // A VIP is offered the VIP edition of the deals.
    EXPECT_EQ(Call<DealsData>("dealsListing", {{"playerId", player}})->response[0].package_name,
              "com.orvantile.deal1_vip");
}

}  // namespace
}  // namespace tp::server::test
