/*
 * Exercises two limiters kept per address: one spends an allowance that refills with the time
 * passed in by the caller, the other counts open connections against a total and a per-address
 * cap. Times are plain numbers, so no test waits.
 */
#include <gtest/gtest.h>

#include "server/api/ConnectionLimiter.h"
#include "server/api/RateLimiter.h"

namespace tp::server {
namespace {

TEST(RateLimiterTest, AllowsABurstThenTheSustainedRatePerAddress) {
    RateLimiter limiter(2.0, 3.0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Allow("a", 100.0));
    EXPECT_FALSE(limiter.Allow("a", 100.0));
    EXPECT_TRUE(limiter.Allow("b", 100.0));
    // At 2 per second, 0.4 s refills 0.8 of a request, which is too little; at 100.5 a whole one
    // is there.
    EXPECT_FALSE(limiter.Allow("a", 100.4));
    EXPECT_TRUE(limiter.Allow("a", 100.5));
    EXPECT_FALSE(limiter.Allow("a", 100.5));
    // A long pause refills only up to the burst.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Allow("a", 1000.0));
    EXPECT_FALSE(limiter.Allow("a", 1000.0));
    // A clock that steps back gives nothing.
    EXPECT_FALSE(limiter.Allow("a", 900.0));
}

TEST(ConnectionLimiterTest, CapsConnectionsInTotalAndPerAddress) {
    ConnectionLimiter limiter(3, 2);
    EXPECT_TRUE(limiter.TryAcquire("a"));
    EXPECT_TRUE(limiter.TryAcquire("a"));
    EXPECT_FALSE(limiter.TryAcquire("a"));
    EXPECT_TRUE(limiter.TryAcquire("b"));
    // Address c holds nothing yet, but a, a and b fill the total of 3.
    EXPECT_FALSE(limiter.TryAcquire("c"));
    EXPECT_EQ(limiter.Open(), 3);
    limiter.Release("a");
    EXPECT_TRUE(limiter.TryAcquire("c"));
    // Releasing an address that holds nothing must not lower the total.
    limiter.Release("unknown");
    EXPECT_EQ(limiter.Open(), 3);
}

TEST(ConnectionLimiterTest, OneAddressHoldsAtMostItsShareOfTheTotal) {
    ConnectionLimiter limiter(8, 128, 25);
    // 25 % of 8 is 2, below the fixed cap of 128.
    EXPECT_EQ(limiter.PerAddressLimit(), 2);
    EXPECT_TRUE(limiter.TryAcquire("a"));
    EXPECT_TRUE(limiter.AddressHasRoom("a"));
    EXPECT_TRUE(limiter.TryAcquire("a"));
    EXPECT_FALSE(limiter.AddressHasRoom("a"));
    EXPECT_FALSE(limiter.TryAcquire("a"));
    EXPECT_TRUE(limiter.TryAcquire("b"));
    EXPECT_EQ(ConnectionLimiter(1000, 3, 50).PerAddressLimit(), 3);
    // 1 % of 10 is less than one connection, yet an address may still open one.
    EXPECT_EQ(ConnectionLimiter(10, 128, 1).PerAddressLimit(), 1);
}

}  // namespace
}  // namespace tp::server
