#pragma once

#include <string>

namespace tp::server {

class SqlDatabase;

// Brings the schema up to the newest version, one transaction per step, recorded the
// engine's own way (SqlDatabase::SchemaVersion).
class Migrations {
public:
    static int LatestVersion();
    static bool Apply(SqlDatabase& db, std::string* error = nullptr);
};

}  // namespace tp::server
