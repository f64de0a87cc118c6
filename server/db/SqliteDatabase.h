#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/db/SqlDatabase.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tp::server {

// An SQLite connection in WAL mode with foreign keys on and full syncs, so a committed change survives a crash.
class SqliteDatabase : public SqlDatabase {
public:
    static std::unique_ptr<SqliteDatabase> Open(const std::string& path, std::string* error = nullptr);
    ~SqliteDatabase() override;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    SqlDialect Dialect() const override { return SqlDialect::Sqlite; }
    bool Exec(const char* sql) override;
    // A statement still in use when asked for again is compiled anew.
    SqlStatement Prepare(std::string_view sql) override;
    std::int64_t Changes() const override;
    std::string LastError() const override;
    // SQLite serializes writers with BEGIN IMMEDIATE, so nothing asks for a retry.
    std::int64_t RetryableFailures() const override { return 0; }

    // The outermost transaction is BEGIN IMMEDIATE … COMMIT.
    bool Begin() override;
    bool Commit() override;
    void Rollback() override;
    bool InTransaction() const override;

    // In the user_version pragma.
    std::int64_t SchemaVersion() override { return UserVersion(); }
    bool SetSchemaVersion(std::int64_t version) override { return SetUserVersion(version); }
    // BEGIN IMMEDIATE already holds the one write lock.
    bool LockSchema() override { return true; }

    std::int64_t UserVersion();
    bool SetUserVersion(std::int64_t version);

private:
    class Statement;
    explicit SqliteDatabase(sqlite3* db);
    static std::string Savepoint(int depth);
    bool RunFixed(std::string_view sql);

    sqlite3* db_;
    int depth_ = 0;  // open transactions, the outermost included
    std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
};

}  // namespace tp::server
