/*
 * Chooses the engine from the location's prefix and hands the location and error pointer on to it.
 */
#include "server/db/SqlDatabase.h"

#include "server/db/PostgresDatabase.h"
#include "server/db/SqliteDatabase.h"

namespace tp::server {

// Only these two lower-case prefixes match; everything else is taken as an SQLite path.
bool SqlDatabase::IsPostgresUrl(std::string_view location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::unique_ptr<SqlDatabase> SqlDatabase::Open(const std::string& location, std::string* error) {
    if (IsPostgresUrl(location)) return PostgresDatabase::Open(location, error);
    return SqliteDatabase::Open(location, error);
}

}  // namespace tp::server
