#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "server/db/SqlStatement.h"

namespace tp::server {

// The engines a store runs on; only the schema's few type names tell them apart.
enum class SqlDialect { Sqlite, Postgres };

// One connection to the account database, SQLite or PostgreSQL. Statements use `?` or `?N` placeholders; both engines
// take the same SQL. Nothing throws: a failed call returns false and leaves its message in LastError().
class SqlDatabase {
public:
    // `location` is a PostgreSQL connection URL (postgresql://… or postgres://…) or else an SQLite file path.
    static std::unique_ptr<SqlDatabase> Open(const std::string& location, std::string* error = nullptr);
    static bool IsPostgresUrl(std::string_view location);

    virtual ~SqlDatabase() = default;
    virtual SqlDialect Dialect() const = 0;

    // For fixed statements only (schema, pragmas); never for anything built from input.
    virtual bool Exec(const char* sql) = 0;
    // Compiled once per connection and reused.
    virtual SqlStatement Prepare(std::string_view sql) = 0;
    // Rows changed by the last statement.
    virtual std::int64_t Changes() const = 0;
    virtual std::string LastError() const = 0;
    // Failures the engine asks to retry (a serialization failure or a deadlock) since the connection opened; a
    // batch that saw one may be run again from its start.
    virtual std::int64_t RetryableFailures() const = 0;

    // Transactions nest: the outermost is a real transaction, an inner one a savepoint that its rollback takes back
    // alone, so a change that is one transaction on its own can also run inside a larger batch.
    virtual bool Begin() = 0;
    virtual bool Commit() = 0;
    virtual void Rollback() = 0;
    // Whether a transaction is open on the connection (an engine may end one by itself after some errors).
    virtual bool InTransaction() const = 0;

    // The schema's version, kept the engine's own way; -1 when it cannot be read.
    virtual std::int64_t SchemaVersion() = 0;
    virtual bool SetSchemaVersion(std::int64_t version) = 0;
    // Inside a transaction: keeps other connections from migrating at the same time until it ends.
    virtual bool LockSchema() = 0;
};

}  // namespace tp::server
