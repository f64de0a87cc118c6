/*
 * Buys products from the provider's /pay endpoints and checks what the game API credits for them.
 * An order's JSON becomes the receipt record, Report seals it into a purchase report, and the
 * credit is then read from the account database as well as from the answer. A player must have
 * logged in before Report, because the report carries the token of that login. The last test puts
 * the client's own store service in place of the hand-made order requests, and its callbacks are
 * awaited by draining a queue on the test's thread.
 */
#include "ServerFixture.h"

#include "core/TableResponseData.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/net/HttpClient.h"
#include "platform/services/ProviderInAppPurchaseService.h"
#include "platform/services/ScriptedDialogService.h"
#include "platform/storage/SettingsStore.h"
#include "server/db/SqlAccountStore.h"

#include <thread>

namespace tp::server::test {
namespace {

using nlohmann::json;

// The payment provider stand-in beside the game API, and the game API crediting what it sold.
class PaymentProviderTest : public ServerFixture {
protected:
    // Parsing runs with exceptions off, so a body that is not JSON comes back as a discarded value
    // instead of throwing. A wrong status is noted as a failure but does not end the test.
    json Order(const std::string& product, int expectedStatus = 200) {
        auto response = client_->Post("/pay/orders", "application/x-www-form-urlencoded", "product_id=" + product);
        EXPECT_EQ(response.status, expectedStatus) << product;
        return json::parse(response.body, nullptr, false);
    }
    // The receipt record the client reports as its order id.
    static std::string Receipt(const json& order) {
        // The provider's receipt goes into Payload unchanged while TransactionID comes from the
        // order id beside it, so a test can make the two disagree.
        return json{{"Store", "SimulatedStore"}, {"TransactionID", order["orderId"]}, {"Payload", order["receipt"]}}
            .dump();
    }
    // Returns nothing when the answer does not decrypt. A refused purchase still yields a record,
    // with status "error", so callers check the optional first and the status after it.
    std::optional<TableResponseData> Report(const std::string& endpoint, const std::string& player,
                                            const std::string& product, const std::string& orderId) {
        // The token has to go in before sealing, since it travels inside the encrypted text.
        std::string sealed =
            Seal(WithToken(json{{"playerId", player}, {"package_name", product}, {"amount", "Rs 10"}}).dump());
        // Both fields need escaping: a raw '+' in a form body reads as a space, and an '&' inside
        // the receipt record would end the field early.
        std::string body = "playerData=" + Escape(sealed) + "&order_id=" + Escape(orderId);
        auto response = client_->Post("/" + endpoint, "application/x-www-form-urlencoded", body);
        auto text = Open(response.body);
        if (!text) return std::nullopt;
        return RecordMapper::FromText<TableResponseData>(*text);
    }
    // Percent-encodes all bytes but letters, digits, '-', '_' and '.'. For example '/' is 0x2F, so
    // the high half 2 and the low half 15 give "%2F".
    static std::string Escape(const std::string& text) {
        static constexpr char HEX[] = "0123456789ABCDEF";
        std::string out;
        // The unsigned type matters: a negative char is not a valid argument for isalnum, and
        // shifting it would index HEX below zero.
        for (unsigned char c : text) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
                out += static_cast<char>(c);
            } else {
                out += '%';
                out += HEX[c >> 4];
                out += HEX[c & 15];
            }
        }
        return out;
    }
    std::int64_t Chips(const std::string& player) {
        // Opens a store of its own on the server's database file, so the result is the stored
        // balance and not what an answer claims. The player must exist, as the balance is
        // dereferenced unchecked.
        return SqlAccountStore::Open(config_.database.string())->BalanceOf(player)->chips;
    }
};

TEST_F(PaymentProviderTest, ListsEveryProductWithItsPriceAndNeverItsKey) {
    auto response = client_->Get("/pay/products");
    ASSERT_EQ(response.status, 200);
    // Searches the raw body, so the key would be found under whatever field name it appeared.
    EXPECT_EQ(response.body.find(config_.storeKey), std::string::npos);
    auto products = json::parse(response.body)["products"];
    // Packages come first and deals after them, which is why the first entry is pack1 and the last
    // is a deal.
    ASSERT_EQ(products.size(), config_.packages.size() + config_.deals.size());
    EXPECT_EQ(products[0]["productId"], "com.orvantile.pack1");
    for (const auto& product : products)
        EXPECT_FALSE(product["price"].get<std::string>().empty()) << product;
    EXPECT_EQ(products.back()["productId"], "com.orvantile.deal3_vip");

    auto order = Order("com.orvantile.pack2");
    // The configured packages count from zero, so pack2 is packages[1].
    EXPECT_EQ(order["price"], config_.packages[1].price);
    EXPECT_EQ(order.dump().find(config_.storeKey), std::string::npos);
    // Each payment is its own order.
    EXPECT_NE(Order("com.orvantile.pack2")["orderId"], order["orderId"]);

    EXPECT_TRUE(Order("com.orvantile.nothing", 404).contains("error"));
    // A known path with the wrong method gives 405, while an unknown path gives 404.
    EXPECT_EQ(client_->Get("/pay/orders").status, 405);
    EXPECT_EQ(client_->Get("/pay/elsewhere").status, 404);
}

TEST_F(PaymentProviderTest, APaidOrderIsCreditedOnceAndOnlyForItsProduct) {
    std::string player = LoginGuest("provider-buyer");
    json order = Order("com.orvantile.pack4");
    auto first = Report("purchase_chips", player, "com.orvantile.pack4", Receipt(order));
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, "success") << first->popupMessageBody;
    // The guest is new, so the balance before the purchase is the starting chips; pack4 is
    // packages[3].
    const std::int64_t credited = config_.startChips + config_.packages[3].chips;
    EXPECT_EQ(first->response[0].chips, std::to_string(credited));
    EXPECT_EQ(Chips(player), credited);

    // The same receipt again: the same answer, nothing more credited.
    auto again = Report("purchase_chips", player, "com.orvantile.pack4", Receipt(order));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, "success");
    EXPECT_EQ(again->response[0].chips, std::to_string(credited));
    EXPECT_EQ(Chips(player), credited);

    json other = Order("com.orvantile.pack1");
    // Keeps the receipt of the unused order but names the order already credited, so the id and
    // the receipt no longer belong together.
    json swapped = other;
    swapped["orderId"] = order["orderId"];
    struct Case {
        std::string what, endpoint, product, orderId;
    };
    // The cases built on `other` use a genuine order that has not been credited, so a refusal
    // comes from the one thing that is wrong in the row and not from a spent receipt.
    const std::vector<Case> refused = {
        {"a receipt for another product", "purchase_chips", "com.orvantile.pack11", Receipt(other)},
        {"an order id that its receipt does not sign", "purchase_chips", "com.orvantile.pack1", Receipt(swapped)},
        {"a record without a receipt", "purchase_chips", "com.orvantile.pack1",
         json{{"Store", "SimulatedStore"}, {"TransactionID", other["orderId"]}}.dump()},
        {"a record that is not JSON", "purchase_chips", "com.orvantile.pack1", "{\"Store\":"},
        {"a package reported as a deal", "purchase_deal_chips", "com.orvantile.pack1", Receipt(other)},
    };
    for (const auto& c : refused) {
        auto answer = Report(c.endpoint, player, c.product, c.orderId);
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->status, "error") << c.what;
    }
    // Checked after the whole list: had one refused report credited something, the balance would
    // differ here.
    EXPECT_EQ(Chips(player), credited);

    // The same player buys a deal through the deal endpoint, and its chips add to the earlier
    // balance.
    json deal = Order("com.orvantile.deal1");
    auto dealt = Report("purchase_deal_chips", player, "com.orvantile.deal1", Receipt(deal));
    ASSERT_TRUE(dealt);
    EXPECT_EQ(dealt->status, "success");
    EXPECT_EQ(Chips(player), credited + config_.deals[0].chips);
}

// The client's desktop store against the real provider over TLS: prices, a cancelled and a paid payment, and the
// purchase kept as owned until it is consumed.
TEST_F(PaymentProviderTest, TheDesktopStorePaysThroughTheProviderAndKeepsThePurchaseUntilConsumed) {
    using Service = InAppPurchaseService;
    // Declared before the objects that take a reference to it, so it is destroyed after them.
    MainThreadQueue queue;
    HttpClient::Options options;
    // The server's certificate comes from the authority that init made, so the client has to be
    // given that authority to accept the connection.
    options.caFile = (dir_ / "ca.crt").string();
    HttpClient http(queue, options);
    ScriptedDialogService dialogs(queue);
    auto settings = SettingsStore::Open(":memory:");
    ProviderInAppPurchaseService store(http, queue, dialogs, *settings,
                                       "https://127.0.0.1:" + std::to_string(server_->Port()) + "/pay/");
    // Runs queued callbacks on this thread until `done` turns true, for at most 1000 rounds of 5
    // ms, about five seconds. The assertion leaves only this lambda, so the test itself goes on
    // after a timeout.
    auto pump = [&](const bool& done) {
        for (int i = 0; i < 1000 && !done; ++i) {
            queue.Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(done);
    };

    bool listed = false;
    std::vector<Service::Product> products;
    store.QueryProductDetails({"com.orvantile.pack2"}, [&](std::optional<Service::Error> error, auto list) {
        // Success is reported as an error object with code 0, so an absent error does not count as
        // listed.
        listed = error && error->code == 0;
        products = std::move(list);
    });
    pump(listed);
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].price, config_.packages[1].price);

    struct Paid {
        bool answered = false;
        std::optional<Service::Error> error;
        std::optional<Service::Purchase> purchase;
    };
    // The button is chosen before the payment starts, because the dialog is answered without
    // further input. The callback writes into the local `paid`, which is why the pump has to
    // finish before it is returned.
    auto pay = [&](std::size_t button) {
        Paid paid;
        dialogs.SetAutoPress(button);
        store.StartPayment("com.orvantile.pack2", "pass_through_value", [&](auto error, auto purchase) {
            paid = {true, std::move(error), std::move(purchase)};
        });
        pump(paid.answered);
        return paid;
    };
    // Button 1 is "Cancel" and button 0 is "Buy", in the order the dialog history shows below.
    Paid cancelled = pay(1);
    ASSERT_TRUE(cancelled.error);
    EXPECT_EQ(cancelled.error->code, Service::USER_CANCELLED);
    EXPECT_FALSE(cancelled.purchase);
    ASSERT_EQ(dialogs.History().size(), 1u);
    EXPECT_EQ(dialogs.History()[0].buttons, (std::vector<std::string>{"Buy", "Cancel"}));
    EXPECT_NE(dialogs.History()[0].message.find(config_.packages[1].price), std::string::npos);

    // A completed payment delivers both a purchase and an error object with code 0.
    Paid bought = pay(0);
    ASSERT_TRUE(bought.purchase);
    EXPECT_EQ(bought.error->code, 0);
    EXPECT_EQ(bought.purchase->consumable, "Y");
    EXPECT_EQ(bought.purchase->price, config_.packages[1].price);
    std::string player = LoginGuest("desktop-buyer");
    // The store's own receipt record is reported as it is, without the Receipt helper, which shows
    // that the game API accepts what the client really holds.
    auto credited = Report("purchase_chips", player, "com.orvantile.pack2", bought.purchase->receipt);
    ASSERT_TRUE(credited);
    EXPECT_EQ(credited->status, "success");
    EXPECT_EQ(Chips(player), config_.startChips + config_.packages[1].chips);

    // Asks the store afresh on each call, so the list can be compared before and after consuming.
    auto owned = [&] {
        bool done = false;
        std::vector<Service::Purchase> items;
        store.QueryOwnedItems([&](auto, auto list) {
            items = std::move(list);
            done = true;
        });
        pump(done);
        return items;
    };
    // Crediting the chips does not end the ownership; the purchase is still held with the same id
    // and receipt.
    auto held = owned();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].purchaseId, bought.purchase->purchaseId);
    EXPECT_EQ(held[0].receipt, bought.purchase->receipt);
    // Consumes the same purchase twice: the first call succeeds with code 0 and the second finds
    // nothing left to consume.
    for (int code : {0, Service::ITEM_UNAVAILABLE}) {
        bool done = false;
        store.Consume(bought.purchase->purchaseId, [&](std::optional<Service::Error> error) {
            EXPECT_EQ(error->code, code);
            done = true;
        });
        pump(done);
    }
    EXPECT_TRUE(owned().empty());
}

}  // namespace
}  // namespace tp::server::test
