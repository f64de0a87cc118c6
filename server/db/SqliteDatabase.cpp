#include "server/db/SqliteDatabase.h"

#include <sqlite3.h>

namespace tp::server {

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        failed_ = true;
    }
}

SqliteStatement::~SqliteStatement() {
    if (!inUse_) {
        sqlite3_finalize(stmt_);
        return;
    }
    // Reset at once: a statement left mid-read would hold its snapshot open.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    *inUse_ = false;
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
    if (stmt_ && sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) failed_ = true;
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view value) {
    if (stmt_ &&
        sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        failed_ = true;
    return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index) {
    if (stmt_ && sqlite3_bind_null(stmt_, index) != SQLITE_OK) failed_ = true;
    return *this;
}

bool SqliteStatement::Step() {
    if (!stmt_ || failed_) return false;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) failed_ = true;
    return false;
}

bool SqliteStatement::Run() {
    while (Step()) {
    }
    return !failed_;
}

void SqliteStatement::Reset() {
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    failed_ = false;
}

std::int64_t SqliteStatement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string SqliteStatement::Text(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

bool SqliteStatement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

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
    if (!db->Exec("PRAGMA journal_mode=WAL;") || !db->Exec("PRAGMA synchronous=FULL;") ||
        !db->Exec("PRAGMA foreign_keys=ON;")) {
        if (error) *error = db->LastError();
        return nullptr;
    }
    return db;
}

SqliteDatabase::~SqliteDatabase() {
    for (auto& [sql, cached] : cache_) sqlite3_finalize(cached.stmt);
    sqlite3_close(db_);
}

bool SqliteDatabase::Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

SqliteStatement SqliteDatabase::Prepare(std::string_view sql) {
    auto it = cache_.find(std::string(sql));
    if (it == cache_.end()) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return SqliteStatement(db_, sql);  // reports the failure the usual way
        }
        it = cache_.emplace(std::string(sql), Cached{stmt, false}).first;
    }
    if (it->second.inUse) return SqliteStatement(db_, sql);
    it->second.inUse = true;
    return SqliteStatement(it->second.stmt, &it->second.inUse);
}

std::int64_t SqliteDatabase::Changes() const { return sqlite3_changes(db_); }

std::string SqliteDatabase::LastError() const { return sqlite3_errmsg(db_); }

// Our own numbered names, never input. The few statements that open and close transactions are cached like any.
std::string SqliteDatabase::Savepoint(int depth) { return "level" + std::to_string(depth); }

bool SqliteDatabase::Begin() {
    // SQLite rolled the outer transaction back by itself: nothing may start anew until the outermost ends.
    if (depth_ > 0 && !InTransaction()) return false;
    bool begun = depth_ == 0 ? Prepare("BEGIN IMMEDIATE;").Run() : Prepare("SAVEPOINT " + Savepoint(depth_ + 1)).Run();
    if (begun) ++depth_;
    return begun;
}

bool SqliteDatabase::Commit() {
    if (depth_ <= 0) return false;
    bool done = depth_ == 1 ? Prepare("COMMIT;").Run() : Prepare("RELEASE " + Savepoint(depth_)).Run();
    if (done) --depth_;
    return done;
}

void SqliteDatabase::Rollback() {
    if (depth_ <= 0) return;
    if (depth_ == 1 || !InTransaction()) {
        Prepare("ROLLBACK;").Run();
        depth_ = 0;
        return;
    }
    std::string name = Savepoint(depth_);
    Prepare("ROLLBACK TO " + name).Run();
    Prepare("RELEASE " + name).Run();
    --depth_;
}

bool SqliteDatabase::InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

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
