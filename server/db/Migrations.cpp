#include "server/db/Migrations.h"

#include <array>
#include <string_view>

#include "server/db/SqlTransaction.h"

namespace tp::server {
namespace {

// Append only: a released step never changes. Written once for both engines: {KEY} stands for a new row's own
// 64-bit key and {INT} for a 64-bit integer, spelled the way each engine wants (see ForDialect).
constexpr std::array<const char*, 5> STEPS = {
    R"sql(
CREATE TABLE accounts (
  id {KEY},
  player_id TEXT NOT NULL UNIQUE,
  uid TEXT NOT NULL UNIQUE,
  login_kind TEXT NOT NULL CHECK (login_kind IN ('guest', 'google')),
  external_id TEXT NOT NULL,
  name TEXT NOT NULL DEFAULT '',
  tempname TEXT NOT NULL DEFAULT '-1',
  profile TEXT NOT NULL DEFAULT '0',
  chips {INT} NOT NULL DEFAULT 0 CHECK (chips >= 0),
  credits {INT} NOT NULL DEFAULT 0 CHECK (credits >= 0),
  vip {INT} NOT NULL DEFAULT 0,
  vip_detail {INT} NOT NULL DEFAULT 0,
  vip_mobile TEXT NOT NULL DEFAULT '',
  vip_email TEXT NOT NULL DEFAULT '',
  blocked {INT} NOT NULL DEFAULT 0,
  device_id TEXT NOT NULL DEFAULT '',
  notification_id TEXT NOT NULL DEFAULT '',
  last_bonus_at {INT} NOT NULL DEFAULT 0,
  created_at {INT} NOT NULL DEFAULT 0,
  last_login_at {INT} NOT NULL DEFAULT 0,
  UNIQUE (login_kind, external_id)
);
CREATE TABLE account_devices (
  device_id TEXT NOT NULL,
  account_id {INT} NOT NULL REFERENCES accounts(id),
  PRIMARY KEY (device_id, account_id)
);
CREATE TABLE ledger (
  id {KEY},
  account_id {INT} NOT NULL REFERENCES accounts(id),
  chips_delta {INT} NOT NULL,
  credits_delta {INT} NOT NULL,
  reason TEXT NOT NULL,
  at {INT} NOT NULL
);
CREATE TABLE video_rewards (
  account_id {INT} NOT NULL REFERENCES accounts(id),
  day {INT} NOT NULL,
  count {INT} NOT NULL CHECK (count >= 0),
  PRIMARY KEY (account_id, day)
);
CREATE TABLE purchases (
  order_id TEXT PRIMARY KEY,
  account_id {INT} NOT NULL REFERENCES accounts(id),
  kind TEXT NOT NULL,
  package_name TEXT NOT NULL,
  chips {INT} NOT NULL CHECK (chips >= 0),
  credits {INT} NOT NULL CHECK (credits >= 0),
  answer TEXT NOT NULL,
  at {INT} NOT NULL
);
CREATE TABLE settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
)sql",
    R"sql(
CREATE TABLE open_tables (
  tbid TEXT PRIMARY KEY,
  type TEXT NOT NULL,
  boot_amount {INT} NOT NULL,
  host TEXT NOT NULL,
  port TEXT NOT NULL,
  private_code TEXT NOT NULL DEFAULT '',
  players {INT} NOT NULL DEFAULT 0
);
)sql",
    R"sql(
CREATE TABLE open_pots (
  id {KEY},
  pot_id TEXT NOT NULL,
  account_id {INT} NOT NULL REFERENCES accounts(id),
  chips {INT} NOT NULL,
  credits {INT} NOT NULL
);
CREATE INDEX open_pots_by_pot ON open_pots (pot_id);
)sql",
    // One session per account: the SHA-256 of its token (hex; empty when none) and when it was last used.
    R"sql(
ALTER TABLE accounts ADD COLUMN session_hash TEXT NOT NULL DEFAULT '';
ALTER TABLE accounts ADD COLUMN session_used_at {INT} NOT NULL DEFAULT 0;
)sql",
    // Several table processes on one database: each registers with a heartbeat; its tables, seats, the lobby's
    // seat reservations and its games' escrow name it, so a live process can take over what a dead one left.
    R"sql(
CREATE TABLE table_processes (
  id TEXT PRIMARY KEY,
  host TEXT NOT NULL,
  port TEXT NOT NULL,
  proto TEXT NOT NULL,
  capacity {INT} NOT NULL,
  heartbeat_at {INT} NOT NULL
);
CREATE TABLE table_reservations (
  player_id TEXT PRIMARY KEY,
  tbid TEXT NOT NULL,
  process_id TEXT NOT NULL,
  until_at {INT} NOT NULL
);
CREATE INDEX table_reservations_by_table ON table_reservations (tbid);
CREATE TABLE table_seats (
  player_id TEXT NOT NULL,
  tbid TEXT NOT NULL,
  process_id TEXT NOT NULL,
  PRIMARY KEY (player_id, tbid)
);
CREATE INDEX table_seats_by_table ON table_seats (tbid);
ALTER TABLE open_tables ADD COLUMN process_id TEXT NOT NULL DEFAULT '';
ALTER TABLE open_tables ADD COLUMN pending {INT} NOT NULL DEFAULT 0;
CREATE INDEX open_tables_by_process ON open_tables (process_id);
ALTER TABLE open_pots ADD COLUMN process_id TEXT NOT NULL DEFAULT '';
CREATE INDEX open_pots_by_process ON open_pots (process_id);
)sql",
};

// The one place the engines' schema differs: SQLite's INTEGER is 64-bit and INTEGER PRIMARY KEY numbers new rows
// itself; PostgreSQL needs BIGINT and an identity column for the same.
std::string ForDialect(std::string_view step, SqlDialect dialect) {
    const bool sqlite = dialect == SqlDialect::Sqlite;
    const std::pair<std::string_view, std::string_view> words[] = {
        {"{KEY}", sqlite ? "INTEGER PRIMARY KEY" : "BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY"},
        {"{INT}", sqlite ? "INTEGER" : "BIGINT"},
    };
    std::string sql(step);
    for (const auto& [word, spelled] : words)
        for (auto at = sql.find(word); at != std::string::npos; at = sql.find(word, at + spelled.size()))
            sql.replace(at, word.size(), spelled);
    return sql;
}

}  // namespace

int Migrations::LatestVersion() { return static_cast<int>(STEPS.size()); }

bool Migrations::Apply(SqlDatabase& db, std::string* error) {
    // Up to date: no lock needed, so opening a reader never waits for a busy writer.
    if (db.SchemaVersion() == LatestVersion()) return true;
    // Each step reads the version again under the schema lock, so processes starting together migrate once.
    for (;;) {
        SqlTransaction transaction(db);
        if (!transaction.Active() || !db.LockSchema()) {
            if (error) *error = "cannot lock the schema: " + db.LastError();
            return false;
        }
        std::int64_t version = db.SchemaVersion();
        if (version < 0 || version > LatestVersion()) {
            if (error) *error = "unknown schema version " + std::to_string(version);
            return false;
        }
        if (version == LatestVersion()) return true;
        auto step = static_cast<std::size_t>(version);
        std::string sql = ForDialect(STEPS[step], db.Dialect());
        if (!db.Exec(sql.c_str()) || !db.SetSchemaVersion(version + 1) || !transaction.Commit()) {
            if (error) *error = "migration " + std::to_string(step + 1) + " failed: " + db.LastError();
            return false;
        }
    }
}

}  // namespace tp::server
