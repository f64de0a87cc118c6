#pragma once

#include "server/db/SqlDatabase.h"

namespace tp::server {

// Rolls back unless committed; one per balance change. Inside an open transaction it is a savepoint.
class SqlTransaction {
public:
    explicit SqlTransaction(SqlDatabase& db) : db_(db), open_(db.Begin()) {}
    ~SqlTransaction() {
        if (open_) db_.Rollback();
    }
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;
    bool Active() const { return open_; }
    bool Commit() {
        if (!open_) return false;
        open_ = false;
        if (db_.Commit()) return true;
        db_.Rollback();
        return false;
    }

private:
    SqlDatabase& db_;
    bool open_;
};

}  // namespace tp::server
