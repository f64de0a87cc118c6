#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/db/SqlDatabase.h"

struct pg_conn;
struct pg_result;

namespace tp::server {

// A PostgreSQL connection through libpq. `?` and `?N` placeholders become `$n` (outside quotes), statements are
// prepared once per connection, transactions nest as savepoints (sent along with the next command) and run at READ
// COMMITTED. A lost connection fails
// the calls until the transaction in hand ends; the next call outside a transaction connects again (at once when the
// server closed the connection while it was idle, e.g. on a restart).
class PostgresDatabase : public SqlDatabase {
public:
    // `url` is a libpq connection URL (postgresql://user:password@host:port/db?…). A failure message never holds
    // the password.
    static std::unique_ptr<PostgresDatabase> Open(const std::string& url, std::string* error = nullptr);
    ~PostgresDatabase() override;
    PostgresDatabase(const PostgresDatabase&) = delete;
    PostgresDatabase& operator=(const PostgresDatabase&) = delete;

    SqlDialect Dialect() const override { return SqlDialect::Postgres; }
    bool Exec(const char* sql) override;
    SqlStatement Prepare(std::string_view sql) override;
    std::int64_t Changes() const override { return changes_; }
    std::string LastError() const override { return lastError_; }
    std::int64_t RetryableFailures() const override { return retryableFailures_; }

    bool Begin() override;
    bool Commit() override;
    void Rollback() override;
    bool InTransaction() const override;

    // In the one-row table schema_version (absent: version 0).
    std::int64_t SchemaVersion() override;
    bool SetSchemaVersion(std::int64_t version) override;
    // A transaction-scoped advisory lock.
    bool LockSchema() override;

    // `?` / `?N` placeholders to `$n` (numbered as SQLite does), leaving quoted text, quoted names and comments
    // alone; `count` hears the number of parameters.
    static std::string TranslatePlaceholders(std::string_view sql, int* count = nullptr);
    // The URL with its password (if any) replaced by "***", for messages and logs.
    static std::string MaskedUrl(std::string_view url);

private:
    class Statement;
    struct Prepared {
        std::string name;  // ours, never input
        std::string sql;   // translated
        int parameters = 0;
        std::int64_t generation = -1;  // the connection it was prepared on
    };
    explicit PostgresDatabase(std::string url);
    // Connects again when the connection was lost and no transaction is pending; false when unreachable.
    bool EnsureConnected();
    bool Connect();
    // Records the outcome of a result (changes, error, retryable failure); true when it succeeded.
    bool Note(pg_result* result);
    bool RunFixed(const std::string& sql);
    // Runs a prepared statement, with the deferred savepoint commands before it in the same round trip; `out` gets
    // the statement's result (also on an error in the statement itself).
    bool RunPrepared(Prepared& prepared, const std::vector<const char*>& values, pg_result** out);
    static std::string SavepointCommand(int depth);
    // Forgets the innermost savepoint when it was never sent (nothing ran inside it); false when it was.
    bool DropUnsentSavepoint();
    bool Ready(Prepared& prepared);
    static std::string Savepoint(int depth);

    std::string url_;
    pg_conn* conn_ = nullptr;
    std::int64_t generation_ = 0;  // counts connections made
    int depth_ = 0;
    std::int64_t changes_ = 0;
    std::int64_t retryableFailures_ = 0;
    std::string lastError_;
    // Savepoint commands (SAVEPOINT, RELEASE) not sent yet: they go with the next command, saving round trips.
    std::vector<std::string> deferred_;
    std::unordered_map<std::string, Prepared> cache_;
};

}  // namespace tp::server
