#include "server/api/SimulatedStore.h"

#include <gtest/gtest.h>

namespace tp::server {
namespace {

TEST(SimulatedStoreTest, OnlyReceiptsSignedForTheProductVerify) {
    SimulatedStore store("a-store-key-of-enough-length");
    std::string order = store.MakeOrderId("GPA-0001", "com.orvantile.pack1");
    EXPECT_EQ(store.Verify(order, "com.orvantile.pack1"), "SIM.GPA-0001");

    std::string tampered = order;
    tampered.back() = tampered.back() == '0' ? '1' : '0';
    const std::vector<std::pair<std::string, std::string>> refused = {
        {order, "com.orvantile.pack2"},
        {tampered, "com.orvantile.pack1"},
        {order.substr(0, order.size() - 1), "com.orvantile.pack1"},
        {SimulatedStore("another-key-of-enough-length").MakeOrderId("GPA-0001", "com.orvantile.pack1"),
         "com.orvantile.pack1"},
        {"GPA-0001." + order.substr(order.rfind('.') + 1), "com.orvantile.pack1"},
        {store.MakeOrderId("bad nonce", "com.orvantile.pack1"), "com.orvantile.pack1"},
        {store.MakeOrderId("", "com.orvantile.pack1"), "com.orvantile.pack1"},
        {store.MakeOrderId(std::string(65, 'n'), "com.orvantile.pack1"), "com.orvantile.pack1"},
        {"", "com.orvantile.pack1"},
        {"SIM.", "com.orvantile.pack1"},
    };
    for (const auto& [id, product] : refused) EXPECT_FALSE(store.Verify(id, product)) << id << " " << product;
    EXPECT_FALSE(SimulatedStore("").Verify(SimulatedStore("").MakeOrderId("x", "p"), "p"));
}

}  // namespace
}  // namespace tp::server
