#include "server/db/SqliteDatabase.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace tp::server {

// A compiled statement: kept in the connection's cache (lent to one handle at a time), or owned by its one handle.
class SqliteDatabase::Statement : public SqlStatement::Backend {
public:
    Statement(sqlite3* db, std::string_view sql, bool cached) : cached_(cached) {
        if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            failed_ = true;
        }
    }
    ~Statement() override { sqlite3_finalize(stmt_); }

    bool Compiled() const { return stmt_ != nullptr; }
    bool inUse = false;

    void BindInt(int index, std::int64_t value) override {
        if (stmt_ && sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) failed_ = true;
    }
    void BindText(int index, std::string_view value) override {
        if (stmt_ && sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) !=
                         SQLITE_OK)
            failed_ = true;
    }
    void BindNull(int index) override {
        if (stmt_ && sqlite3_bind_null(stmt_, index) != SQLITE_OK) failed_ = true;
    }
    bool Step() override {
        if (!stmt_ || failed_) return false;
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) failed_ = true;
        return false;
    }
    bool Failed() const override { return failed_; }
    void Reset() override {
        if (!stmt_) return;
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        failed_ = false;
    }
    std::int64_t Int(int column) const override { return sqlite3_column_int64(stmt_, column); }
    std::string Text(int column) const override {
        const unsigned char* text = sqlite3_column_text(stmt_, column);
        if (!text) return {};
        return std::string(reinterpret_cast<const char*>(text),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
    }
    bool IsNull(int column) const override { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    void Release() override {
        if (!cached_) {
            delete this;
            return;
        }
        // Reset at once: a statement left mid-read would hold its snapshot open.
        Reset();
        inUse = false;
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    bool cached_;
    bool failed_ = false;
};

std::unique_ptr<SqliteDatabase> SqliteDatabase::Open(const std::string& path, std::string* error) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        if (error) *error = raw ? sqlite3_errmsg(raw) : "cannot open database";
        sqlite3_close(raw);
        return nullptr;
    }
    std::unique_ptr<SqliteDatabase> db(new SqliteDatabase(raw));
    sqlite3_busy_timeout(raw, 5000);
    // Switching a new file to WAL needs it alone for a moment, and SQLite then answers "locked" at once instead of
    // waiting: processes starting together on one new file try again, for about as long as the busy timeout.
    bool wal = db->Exec("PRAGMA journal_mode=WAL;");
    for (int tries = 0; !wal && tries < 500 && sqlite3_errcode(raw) == SQLITE_BUSY; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        wal = db->Exec("PRAGMA journal_mode=WAL;");
    }
    if (!wal || !db->Exec("PRAGMA synchronous=FULL;") || !db->Exec("PRAGMA foreign_keys=ON;")) {
        if (error) *error = db->LastError();
        return nullptr;
    }
    return db;
}

SqliteDatabase::SqliteDatabase(sqlite3* db) : db_(db) {}

SqliteDatabase::~SqliteDatabase() {
    cache_.clear();
    sqlite3_close(db_);
}

bool SqliteDatabase::Exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

SqlStatement SqliteDatabase::Prepare(std::string_view sql) {
    auto it = cache_.find(std::string(sql));
    if (it == cache_.end()) {
        auto compiled = std::make_unique<Statement>(db_, sql, true);
        // A failed compile is not cached; its handle reports the failure the usual way.
        if (!compiled->Compiled()) return SqlStatement(new Statement(db_, sql, false));
        it = cache_.emplace(std::string(sql), std::move(compiled)).first;
    }
    if (it->second->inUse) return SqlStatement(new Statement(db_, sql, false));
    it->second->inUse = true;
    return SqlStatement(it->second.get());
}

std::int64_t SqliteDatabase::Changes() const {
    return sqlite3_changes(db_);
}

std::string SqliteDatabase::LastError() const {
    return sqlite3_errmsg(db_);
}

// Our own numbered names, never input. The few statements that open and close transactions are cached like any.
std::string SqliteDatabase::Savepoint(int depth) {
    return "level" + std::to_string(depth);
}

bool SqliteDatabase::RunFixed(std::string_view sql) {
    return Prepare(sql).Run();
}

bool SqliteDatabase::Begin() {
    // SQLite rolled the outer transaction back by itself: nothing may start anew until the outermost ends.
    if (depth_ > 0 && !InTransaction()) return false;
    bool begun = depth_ == 0 ? RunFixed("BEGIN IMMEDIATE;") : RunFixed("SAVEPOINT " + Savepoint(depth_ + 1));
    if (begun) ++depth_;
    return begun;
}

bool SqliteDatabase::Commit() {
    if (depth_ <= 0) return false;
    bool done = depth_ == 1 ? RunFixed("COMMIT;") : RunFixed("RELEASE " + Savepoint(depth_));
    if (done) --depth_;
    return done;
}

void SqliteDatabase::Rollback() {
    if (depth_ <= 0) return;
    if (depth_ == 1 || !InTransaction()) {
        RunFixed("ROLLBACK;");
        depth_ = 0;
        return;
    }
    std::string name = Savepoint(depth_);
    RunFixed("ROLLBACK TO " + name);
    RunFixed("RELEASE " + name);
    --depth_;
}

bool SqliteDatabase::InTransaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}

std::int64_t SqliteDatabase::UserVersion() {
    auto stmt = Prepare("PRAGMA user_version;");
    return stmt.Step() ? stmt.Int(0) : -1;
}

bool SqliteDatabase::SetUserVersion(std::int64_t version) {
    // A pragma takes no bound parameter; the value is our own integer, never input.
    std::string sql = "PRAGMA user_version=" + std::to_string(version) + ";";
    return Exec(sql.c_str());
}

}  // namespace tp::server
