#pragma once

#include <string>

namespace tp::server {

class SqliteDatabase;

// Brings the schema up to the newest version, one transaction per step, recorded in the user_version pragma.
class Migrations {
public:
    static int LatestVersion();
    static bool Apply(SqliteDatabase& db, std::string* error = nullptr);
};

}  // namespace tp::server
