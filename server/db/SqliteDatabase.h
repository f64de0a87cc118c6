#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace tp::server {

// One prepared statement. Values are bound by position (1-based); text never becomes SQL.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool Ok() const { return stmt_ != nullptr; }
    SqliteStatement& Bind(int index, std::int64_t value);
    SqliteStatement& Bind(int index, std::string_view value);
    SqliteStatement& BindNull(int index);

    // Steps once: true while a row is available. Errors end the steps and are kept in Failed().
    bool Step();
    // Runs to the end (for statements without rows); false on an error such as a failed CHECK.
    bool Run();
    bool Failed() const { return failed_; }
    void Reset();

    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    friend class SqliteDatabase;
    // A statement borrowed from the connection's cache; given back (reset) when this handle ends.
    SqliteStatement(sqlite3_stmt* stmt, bool* inUse) : stmt_(stmt), inUse_(inUse) {}

    sqlite3_stmt* stmt_ = nullptr;
    bool* inUse_ = nullptr;
    bool failed_ = false;
};

// An SQLite connection in WAL mode with foreign keys on and full syncs, so a committed change survives a crash.
class SqliteDatabase {
public:
    static std::unique_ptr<SqliteDatabase> Open(const std::string& path, std::string* error = nullptr);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // For fixed statements only (schema, pragmas); never for anything built from input.
    bool Exec(const char* sql);
    // Compiled once per connection and reused; a statement still in use when asked for again is compiled anew.
    SqliteStatement Prepare(std::string_view sql);
    std::int64_t Changes() const;
    std::string LastError() const;

    // Transactions nest: the outermost is BEGIN IMMEDIATE … COMMIT, an inner one a savepoint that its rollback
    // takes back alone, so a change that is one transaction on its own can also run inside a larger batch.
    bool Begin();
    bool Commit();
    void Rollback();
    // Whether a transaction is open on the connection (SQLite ends one by itself after some I/O errors).
    bool InTransaction() const;

    std::int64_t UserVersion();
    bool SetUserVersion(std::int64_t version);

private:
    explicit SqliteDatabase(sqlite3* db) : db_(db) {}
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    static std::string Savepoint(int depth);

    sqlite3* db_;
    int depth_ = 0;  // open transactions, the outermost included
    std::unordered_map<std::string, Cached> cache_;
};

// Rolls back unless committed; one per balance change. Inside an open transaction it is a savepoint.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& db) : db_(db), open_(db.Begin()) {}
    ~SqliteTransaction() {
        if (open_) db_.Rollback();
    }
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    bool Active() const { return open_; }
    bool Commit() {
        if (!open_) return false;
        open_ = false;
        if (db_.Commit()) return true;
        db_.Rollback();
        return false;
    }

private:
    SqliteDatabase& db_;
    bool open_;
};

}  // namespace tp::server
