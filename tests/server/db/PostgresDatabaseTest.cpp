#include "server/db/PostgresDatabase.h"

#include <gtest/gtest.h>

#include <limits>

#include "server/db/SqlAccountStore.h"
#include "tests/server/db/TestDatabases.h"

namespace tp::server {
namespace {

TEST(PostgresPlaceholderTest, QuestionMarksBecomeNumberedParametersOutsideQuotes) {
    struct Case {
        const char* sql;
        const char* translated;
        int parameters;
    };
    const Case cases[] = {
        {"SELECT 1", "SELECT 1", 0},
        {"a = ? AND b = ?", "a = $1 AND b = $2", 2},
        {"a = ?2 OR b = ?1 OR c = ?2", "a = $2 OR b = $1 OR c = $2", 2},
        // SQLite's rule: a bare ? is one more than the largest number so far.
        {"?3, ?", "$3, $4", 4},
        {"x = '?' AND y = ?", "x = '?' AND y = $1", 1},
        {"x = 'it''s ?' AND y = ?1", "x = 'it''s ?' AND y = $1", 1},
        {"\"odd?name\" = ?", "\"odd?name\" = $1", 1},
        {"-- why?\nSELECT ?", "-- why?\nSELECT $1", 1},
        {"/* ? */ SELECT ?", "/* ? */ SELECT $1", 1},
    };
    for (const auto& c : cases) {
        int parameters = -1;
        EXPECT_EQ(PostgresDatabase::TranslatePlaceholders(c.sql, &parameters), c.translated) << c.sql;
        EXPECT_EQ(parameters, c.parameters) << c.sql;
    }
}

TEST(PostgresUrlTest, APasswordIsMaskedWhereverTheUrlHoldsOne) {
    const std::pair<const char*, const char*> cases[] = {
        {"postgresql://tp@127.0.0.1:5432/db", "postgresql://tp@127.0.0.1:5432/db"},
        {"postgresql://tp:s3cret@127.0.0.1:5432/db", "postgresql://tp:***@127.0.0.1:5432/db"},
        {"postgres://tp:p%40ss@127.0.0.1/db?sslmode=disable", "postgres://tp:***@127.0.0.1/db?sslmode=disable"},
        {"postgresql://127.0.0.1/db?user=tp&password=s3cret", "postgresql://127.0.0.1/db?user=tp&password=***"},
        {"postgresql://127.0.0.1/db?password=s3cret&user=tp", "postgresql://127.0.0.1/db?password=***&user=tp"},
    };
    for (const auto& [url, masked] : cases)
        EXPECT_EQ(PostgresDatabase::MaskedUrl(url), masked);
}

TEST(PostgresUrlTest, AFailedConnectionNamesTheServerButNotThePassword) {
    std::string error;
    // Nothing listens on port 1 of the loopback.
    EXPECT_EQ(SqlDatabase::Open("postgresql://tp:s3cret@127.0.0.1:1/db", &error), nullptr);
    EXPECT_NE(error.find("127.0.0.1:1"), std::string::npos) << error;
    EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
}

class PostgresDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        url_ = FreshDatabase(Engine::Postgres, {});
        ASSERT_FALSE(url_.empty());
    }
    std::string url_;
};

TEST_F(PostgresDatabaseTest, AnAbortedStatementRollsBackToItsSavepointAndTheRestCommits) {
    auto db = SqlDatabase::Open(url_);
    ASSERT_TRUE(db && db->Exec("CREATE TABLE t (v BIGINT NOT NULL CHECK (v >= 0))"));
    ASSERT_TRUE(db->Begin());
    ASSERT_TRUE(db->Prepare("INSERT INTO t (v) VALUES (?)").Bind(1, std::int64_t{1}).Run());
    ASSERT_TRUE(db->Begin());
    EXPECT_FALSE(db->Prepare("INSERT INTO t (v) VALUES (?)").Bind(1, std::int64_t{-1}).Run());
    EXPECT_NE(db->LastError().find("check"), std::string::npos) << db->LastError();
    // The failed transaction cannot commit as if nothing happened.
    EXPECT_FALSE(db->Commit());
    db->Rollback();
    EXPECT_TRUE(db->InTransaction());
    ASSERT_TRUE(db->Prepare("INSERT INTO t (v) VALUES (?)").Bind(1, std::int64_t{2}).Run());
    ASSERT_TRUE(db->Commit());
    auto sum = db->Prepare("SELECT SUM(v), COUNT(*) FROM t");
    ASSERT_TRUE(sum.Step());
    EXPECT_EQ(sum.Int(0), 3);
    EXPECT_EQ(sum.Int(1), 2);
}

TEST_F(PostgresDatabaseTest, BigIntegersAndTextRoundTrip) {
    auto db = SqlDatabase::Open(url_);
    ASSERT_TRUE(db && db->Exec("CREATE TABLE t (v BIGINT, s TEXT)"));
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    const std::string text = "quote ' and \" and ? and ünïcode";
    ASSERT_TRUE(db->Prepare("INSERT INTO t (v, s) VALUES (?1, ?2), (?3, NULL)")
                    .Bind(1, big)
                    .Bind(2, text)
                    .Bind(3, std::numeric_limits<std::int64_t>::min())
                    .Run());
    EXPECT_EQ(db->Changes(), 2);
    auto read = db->Prepare("SELECT v, s FROM t ORDER BY v DESC");
    ASSERT_TRUE(read.Step());
    EXPECT_EQ(read.Int(0), big);
    EXPECT_EQ(read.Text(1), text);
    ASSERT_TRUE(read.Step());
    EXPECT_EQ(read.Int(0), std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(read.IsNull(1));
    EXPECT_FALSE(read.Step());
    EXPECT_FALSE(read.Failed());
}

// Every case of this suite stops the one cluster for a while; they run one after the other.
TEST_F(PostgresDatabaseTest, AnUnreachableDatabaseFailsCallsCleanlyAndTheConnectionComesBack) {
    auto store = SqlAccountStore::Open(url_);
    ASSERT_TRUE(store);
    auto account = store->Create({LoginKind::Guest, "p", "p", 100, 0});
    ASSERT_TRUE(account);
    auto* cluster = SharedPostgres();
    ASSERT_TRUE(cluster->Pause());
    EXPECT_FALSE(store->BalanceOf(account->playerId));
    EXPECT_FALSE(store->Adjust(account->playerId, 5, 0, "grant", 1));
    EXPECT_FALSE(store->Create({LoginKind::Guest, "q", "q", 100, 0}));
    EXPECT_FALSE(store->SetSetting("k", "v"));
    EXPECT_FALSE(store->Database().InTransaction());
    std::string error;
    EXPECT_EQ(SqlAccountStore::Open(url_, &error), nullptr);
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(cluster->Resume());
    ASSERT_TRUE(store->Adjust(account->playerId, 5, 0, "grant", 2));
    EXPECT_EQ(store->BalanceOf(account->playerId)->chips, 105);
    EXPECT_TRUE(store->Create({LoginKind::Guest, "q", "q", 100, 0}));
}

}  // namespace
}  // namespace tp::server
