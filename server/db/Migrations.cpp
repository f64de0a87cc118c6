#include "server/db/Migrations.h"

#include <array>

#include "server/db/SqliteDatabase.h"

namespace tp::server {
namespace {

// Append only: a released step never changes.
constexpr std::array<const char*, 4> STEPS = {
    R"sql(
CREATE TABLE accounts (
  id INTEGER PRIMARY KEY,
  player_id TEXT NOT NULL UNIQUE,
  uid TEXT NOT NULL UNIQUE,
  login_kind TEXT NOT NULL CHECK (login_kind IN ('guest', 'google')),
  external_id TEXT NOT NULL,
  name TEXT NOT NULL DEFAULT '',
  tempname TEXT NOT NULL DEFAULT '-1',
  profile TEXT NOT NULL DEFAULT '0',
  chips INTEGER NOT NULL DEFAULT 0 CHECK (chips >= 0),
  credits INTEGER NOT NULL DEFAULT 0 CHECK (credits >= 0),
  vip INTEGER NOT NULL DEFAULT 0,
  vip_detail INTEGER NOT NULL DEFAULT 0,
  vip_mobile TEXT NOT NULL DEFAULT '',
  vip_email TEXT NOT NULL DEFAULT '',
  blocked INTEGER NOT NULL DEFAULT 0,
  device_id TEXT NOT NULL DEFAULT '',
  notification_id TEXT NOT NULL DEFAULT '',
  last_bonus_at INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL DEFAULT 0,
  last_login_at INTEGER NOT NULL DEFAULT 0,
  UNIQUE (login_kind, external_id)
);
CREATE TABLE account_devices (
  device_id TEXT NOT NULL,
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  PRIMARY KEY (device_id, account_id)
);
CREATE TABLE ledger (
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  chips_delta INTEGER NOT NULL,
  credits_delta INTEGER NOT NULL,
  reason TEXT NOT NULL,
  at INTEGER NOT NULL
);
CREATE TABLE video_rewards (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  day INTEGER NOT NULL,
  count INTEGER NOT NULL CHECK (count >= 0),
  PRIMARY KEY (account_id, day)
);
CREATE TABLE purchases (
  order_id TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  kind TEXT NOT NULL,
  package_name TEXT NOT NULL,
  chips INTEGER NOT NULL CHECK (chips >= 0),
  credits INTEGER NOT NULL CHECK (credits >= 0),
  answer TEXT NOT NULL,
  at INTEGER NOT NULL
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
  boot_amount INTEGER NOT NULL,
  host TEXT NOT NULL,
  port TEXT NOT NULL,
  private_code TEXT NOT NULL DEFAULT '',
  players INTEGER NOT NULL DEFAULT 0
);
)sql",
    R"sql(
CREATE TABLE open_pots (
  id INTEGER PRIMARY KEY,
  pot_id TEXT NOT NULL,
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  chips INTEGER NOT NULL,
  credits INTEGER NOT NULL
);
CREATE INDEX open_pots_by_pot ON open_pots (pot_id);
)sql",
    // One session per account: the SHA-256 of its token (hex; empty when none) and when it was last used.
    R"sql(
ALTER TABLE accounts ADD COLUMN session_hash TEXT NOT NULL DEFAULT '';
ALTER TABLE accounts ADD COLUMN session_used_at INTEGER NOT NULL DEFAULT 0;
)sql",
};

}  // namespace

int Migrations::LatestVersion() { return static_cast<int>(STEPS.size()); }

bool Migrations::Apply(SqliteDatabase& db, std::string* error) {
    std::int64_t version = db.UserVersion();
    if (version < 0 || version > LatestVersion()) {
        if (error) *error = "unknown schema version " + std::to_string(version);
        return false;
    }
    for (auto step = static_cast<std::size_t>(version); step < STEPS.size(); ++step) {
        SqliteTransaction transaction(db);
        if (!transaction.Active() || !db.Exec(STEPS[step]) ||
            !db.SetUserVersion(static_cast<std::int64_t>(step) + 1) || !transaction.Commit()) {
            if (error) *error = "migration " + std::to_string(step + 1) + " failed: " + db.LastError();
            return false;
        }
    }
    return true;
}

}  // namespace tp::server
