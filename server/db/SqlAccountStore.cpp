/*
 * Keeps player accounts, their money, rewards, purchases, settings and the list of open tables in
 * one SQL database, over a single connection that all methods share. Lookups of a whole account go
 * through one reader, and every change of chips or credits goes through one checked update that
 * also writes a ledger line. Methods that need several statements to stand or fall together open a
 * transaction and reach its commit only after every step has succeeded. Callers name accounts by
 * player id, while the related tables refer to them by the internal row id.
 */
#include "server/db/SqlAccountStore.h"

#include <openssl/rand.h>

#include <algorithm>
#include <limits>

#include "server/db/Migrations.h"
#include "server/db/SqlDatabase.h"
#include "server/db/SqlTransaction.h"
#include "server/db/SecureRandom.h"

namespace tp::server {
namespace {

// FindWhere reads these columns by position, counted from 0, so a column added or moved here
// shifts the indexes there. The trailing space separates the table name from the WHERE clause
// appended to it.
constexpr const char* ACCOUNT_COLUMNS =
    "SELECT id, player_id, uid, login_kind, external_id, name, tempname, profile, chips, credits, vip, vip_detail, "
    "blocked, device_id, last_bonus_at, session_hash, session_used_at FROM accounts ";

// The words stored in login_kind. FindWhere turns them back and reads any word other than "google"
// as a guest.
const char* KindWord(LoginKind kind) {
    return kind == LoginKind::Google ? "google" : "guest";
}

// Makes an eight-digit number, from 10000000 to 99999999, so it never starts with a zero. For n =
// 4294967295 the remainder is 64967295 and the uid 74967295. An empty string means that the
// generator failed. Uniqueness is left to the insert in Create.
std::string RandomUid() {
    unsigned char raw[4];
    if (RAND_bytes(raw, sizeof raw) != 1) return {};
    std::uint32_t n =
        (std::uint32_t(raw[0]) << 24) | (std::uint32_t(raw[1]) << 16) | (std::uint32_t(raw[2]) << 8) | raw[3];
    return std::to_string(10000000 + n % 90000000);
}

}  // namespace

SqlAccountStore::SqlAccountStore(std::unique_ptr<SqlDatabase> db) : db_(std::move(db)) {}
// Defined here because the header only declares SqlDatabase, and deleting it through the
// unique_ptr needs the complete type.
SqlAccountStore::~SqlAccountStore() = default;

std::unique_ptr<SqlAccountStore> SqlAccountStore::Open(const std::string& location, std::string* error) {
    return Open(SqlDatabase::Open(location, error), error);
}

// The schema is migrated before a store exists, so the other methods can rely on their tables. A
// null database stops here without touching `error`, which keeps the message of a failed
// connection.
std::unique_ptr<SqlAccountStore> SqlAccountStore::Open(std::unique_ptr<SqlDatabase> db, std::string* error) {
    if (!db || !Migrations::Apply(*db, error)) return nullptr;
    return std::unique_ptr<SqlAccountStore>(new SqlAccountStore(std::move(db)));
}

// Runs the shared SELECT with the given clause and returns the first row. `where` is pasted into
// the SQL and so has to be a fixed text, while the values are bound. Clauses with one placeholder
// leave `b` empty, and it is then not bound, as there is no ?2 to take it. No row and a failed
// query both give nullopt.
std::optional<Account> SqlAccountStore::FindWhere(const char* where, const std::string& a, const std::string& b) {
    auto stmt = db_->Prepare(std::string(ACCOUNT_COLUMNS) + where);
    stmt.Bind(1, a);
    if (!b.empty()) stmt.Bind(2, b);
    if (!stmt.Step()) return std::nullopt;
    Account account;
    account.playerId = stmt.Text(1);
    account.uid = stmt.Text(2);
    account.kind = stmt.Text(3) == "google" ? LoginKind::Google : LoginKind::Guest;
    account.externalId = stmt.Text(4);
    account.name = stmt.Text(5);
    account.tempname = stmt.Text(6);
    account.profile = stmt.Text(7);
    account.chips = stmt.Int(8);
    account.credits = stmt.Int(9);
    account.vip = stmt.Int(10) != 0;
    account.vipDetail = stmt.Int(11) != 0;
    account.blocked = stmt.Int(12) != 0;
    account.deviceId = stmt.Text(13);
    account.lastBonusAt = stmt.Int(14);
    account.sessionHash = stmt.Text(15);
    account.sessionUsedAt = stmt.Int(16);
    return account;
}

std::optional<Account> SqlAccountStore::FindByLogin(LoginKind kind, const std::string& externalId) {
    return FindWhere("WHERE login_kind = ?1 AND external_id = ?2", KindWord(kind), externalId);
}

std::optional<Account> SqlAccountStore::FindByPlayerId(const std::string& playerId) {
    return FindWhere("WHERE player_id = ?1", playerId);
}

// One bound value serves both comparisons, so the caller need not know which of the two ids it
// holds.
std::optional<Account> SqlAccountStore::FindByAnyId(const std::string& id) {
    return FindWhere("WHERE player_id = ?1 OR uid = ?1", id);
}

// Inserts the account, or returns the one that already has this login, with its own name and
// balances unchanged. An insert that changed no row met either an existing login, which the lookup
// finds, or a clash of random ids, which the next attempt answers with new ones. Negative opening
// balances are refused.
std::optional<Account> SqlAccountStore::Create(const NewAccount& account) {
    if (account.chips < 0 || account.credits < 0) return std::nullopt;
    // Random ids may collide in theory; a few tries make that practically impossible.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Twelve bytes become 24 hex characters. A generator failure turns into an empty id, which
        // ends the call below instead of being stored.
        std::string playerId = SecureRandom::Hex(12).value_or("");
        std::string uid = RandomUid();
        if (playerId.empty() || uid.empty()) return std::nullopt;
        // A clash is skipped, not an error: on PostgreSQL an error would spoil the writer's whole batch.
        auto stmt = db_->Prepare(
            "INSERT INTO accounts (player_id, uid, login_kind, external_id, name, chips, credits) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT DO NOTHING");
        stmt.Bind(1, playerId).Bind(2, uid).Bind(3, KindWord(account.kind)).Bind(4, account.externalId);
        stmt.Bind(5, account.name).Bind(6, account.chips).Bind(7, account.credits);
        if (!stmt.Run()) return std::nullopt;
        // Read back rather than built from the input, so the result also carries the values the
        // database filled in.
        if (db_->Changes() == 1) return FindByPlayerId(playerId);
        if (auto existing = FindByLogin(account.kind, account.externalId)) return existing;
    }
    return std::nullopt;
}

// Counts the links that RecordLogin adds to account_devices. The device_id in accounts would not
// do, as it holds just the device of the latest login.
std::int64_t SqlAccountStore::AccountsOnDevice(const std::string& deviceId) {
    auto stmt = db_->Prepare("SELECT COUNT(*) FROM account_devices WHERE device_id = ?1");
    stmt.Bind(1, deviceId);
    return stmt.Step() ? stmt.Int(0) : 0;
}

// Translates a player id into the internal row id that ledger, purchases, open_pots and the other
// related tables use.
std::optional<std::int64_t> SqlAccountStore::AccountKey(const std::string& playerId) {
    auto stmt = db_->Prepare("SELECT id FROM accounts WHERE player_id = ?1");
    stmt.Bind(1, playerId);
    if (!stmt.Step()) return std::nullopt;
    return stmt.Int(0);
}

// Stores the login on the account and links the account to the device, both in one transaction.
// The new session hash replaces the former one, so an account has one session at a time.
bool SqlAccountStore::RecordLogin(const std::string& playerId, const std::string& deviceId,
                                  const std::string& notificationId, const std::string& name,
                                  const std::string& sessionHash, std::int64_t now) {
    SqlTransaction transaction(*db_);
    if (!transaction.Active()) return false;
    // ?4 is used twice, so the login also counts as the session's first use. RETURNING hands over
    // the row id for the device link without another query, and no row means an unknown player.
    auto update = db_->Prepare(
        "UPDATE accounts SET device_id = ?1, notification_id = ?2, name = ?3, last_login_at = ?4, session_hash = ?5, "
        "session_used_at = ?4 WHERE player_id = ?6 RETURNING id");
    update.Bind(1, deviceId).Bind(2, notificationId).Bind(3, name).Bind(4, now).Bind(5, sessionHash).Bind(6, playerId);
    if (!update.Step()) return false;
    std::int64_t key = update.Int(0);
    // Steps past the one expected row: a second row or a late error ends the call before the
    // commit.
    if (update.Step() || update.Failed()) return false;
    auto device =
        db_->Prepare("INSERT INTO account_devices (device_id, account_id) VALUES (?1, ?2) ON CONFLICT DO NOTHING");
    device.Bind(1, deviceId).Bind(2, key);
    return device.Run() && transaction.Commit();
}

// The test on session_hash keeps an ended session from being marked as used. The result is then
// false, just as for an unknown player.
bool SqlAccountStore::TouchSession(const std::string& playerId, std::int64_t now) {
    auto stmt = db_->Prepare("UPDATE accounts SET session_used_at = ?1 WHERE player_id = ?2 AND session_hash != ''");
    stmt.Bind(1, now).Bind(2, playerId);
    return stmt.Run() && db_->Changes() == 1;
}

// An empty hash stands for no session. Ending one that has already ended still matches the row and
// returns true.
bool SqlAccountStore::EndSession(const std::string& playerId) {
    auto stmt = db_->Prepare("UPDATE accounts SET session_hash = '' WHERE player_id = ?1");
    stmt.Bind(1, playerId);
    return stmt.Run() && db_->Changes() == 1;
}

// The one place where balances change. It makes two writes, the balance and its ledger line, so
// the caller's transaction is what keeps them together. `byPlayer` chooses which of the two ids is
// used, and the other is ignored. With a balance of 50 and a delta of -80 the sum is -30, no row
// matches, and the result is nullopt.
std::optional<std::int64_t> SqlAccountStore::ApplyDeltaWhere(bool byPlayer, std::int64_t accountId,
                                                             const std::string& playerId, std::int64_t chips,
                                                             std::int64_t credits, const std::string& reason,
                                                             std::int64_t now, AccountBalance* after) {
    // The WHERE clause refuses a change that would go negative even without the CHECK constraints, and one that
    // would overflow: ?4 and ?5 are the highest balances the deltas can be added to.
    static constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
    auto update = db_->Prepare(byPlayer ? "UPDATE accounts SET chips = chips + ?1, credits = credits + ?2 "
                                          "WHERE player_id = ?3 AND chips <= ?4 AND credits <= ?5 "
                                          "AND chips + ?1 >= 0 AND credits + ?2 >= 0 RETURNING id, chips, credits"
                                        : "UPDATE accounts SET chips = chips + ?1, credits = credits + ?2 "
                                          "WHERE id = ?3 AND chips <= ?4 AND credits <= ?5 "
                                          "AND chips + ?1 >= 0 AND credits + ?2 >= 0 RETURNING id, chips, credits");
    update.Bind(1, chips).Bind(2, credits);
    if (byPlayer)
        update.Bind(3, playerId);
    else
        update.Bind(3, accountId);
    // For a delta of 100 the highest allowed balance is MAX - 100. A negative delta cannot
    // overflow upwards and gets MAX itself, because MAX - (-100) would overflow here.
    update.Bind(4, chips > 0 ? MAX - chips : MAX).Bind(5, credits > 0 ? MAX - credits : MAX);
    if (!update.Step()) return std::nullopt;
    std::int64_t key = update.Int(0);
    // RETURNING gives the values after the update. They are written before the ledger line is
    // stored, so `after` counts only when the call returns a key.
    if (after) *after = {update.Int(1), update.Int(2)};
    // Runs the update to its end, so that an error after the first row is noticed before the
    // ledger line is written.
    if (update.Step() || update.Failed()) return std::nullopt;
    auto ledger = db_->Prepare(
        "INSERT INTO ledger (account_id, chips_delta, credits_delta, reason, at) VALUES (?1, ?2, ?3, ?4, ?5)");
    ledger.Bind(1, key).Bind(2, chips).Bind(3, credits).Bind(4, reason).Bind(5, now);
    if (!ledger.Run()) return std::nullopt;
    return key;
}

bool SqlAccountStore::ApplyDelta(std::int64_t accountId, std::int64_t chips, std::int64_t credits,
                                 const std::string& reason, std::int64_t now) {
    return ApplyDeltaWhere(false, accountId, {}, chips, credits, reason, now, nullptr).has_value();
}

std::optional<std::int64_t> SqlAccountStore::ApplyDeltaTo(const std::string& playerId, std::int64_t chips,
                                                          std::int64_t credits, const std::string& reason,
                                                          std::int64_t now, AccountBalance* after) {
    return ApplyDeltaWhere(true, 0, playerId, chips, credits, reason, now, after);
}

// All deltas or none: one refused delta returns before the commit. They are applied in order, so a
// player listed twice is checked the second time against the balance the first delta left.
bool SqlAccountStore::Settle(const std::vector<BalanceDelta>& deltas, const std::string& reason, std::int64_t now) {
    SqlTransaction transaction(*db_);
    if (!transaction.Active()) return false;
    for (const auto& delta : deltas)
        if (!ApplyDeltaTo(delta.playerId, delta.chips, delta.credits, reason, now)) return false;
    return transaction.Commit();
}

// With a balance of 120, a stake of 100 and a return of 250, the balance goes to 20 and then to
// 270. With a balance of 50 the same wager is refused, although its net result of +150 would have
// passed.
std::optional<AccountBalance> SqlAccountStore::SettleWager(const std::string& playerId, std::int64_t stake,
                                                           std::int64_t returned, const std::string& reason,
                                                           std::int64_t now) {
    if (stake < 0 || returned < 0) return std::nullopt;
    SqlTransaction transaction(*db_);
    if (!transaction.Active()) return std::nullopt;
    // The stake and the return are two ledger lines, so that the stake is checked against the balance alone.
    AccountBalance balance;
    auto key = ApplyDeltaTo(playerId, -stake, 0, reason + " stake", now, &balance);
    if (!key) return std::nullopt;
    // Reuses the row id from the stake and overwrites `balance` with the later value. A lost wager
    // has no return line, and `balance` keeps what the stake left.
    if (returned > 0 && !ApplyDeltaWhere(false, *key, {}, returned, 0, reason + " return", now, &balance))
        return std::nullopt;
    if (!transaction.Commit()) return std::nullopt;
    return balance;
}

// Applies the deltas of one game and keeps open_pots in step with them, in the same transaction.
// While the pot stays open, each delta is also recorded as an amount held for that player. The
// closing call pays out and removes the pot's entries, so RefundOpenPots finds nothing left to
// give back.
bool SqlAccountStore::SettleGame(const std::string& potId, const std::vector<BalanceDelta>& deltas, bool closesPot,
                                 std::int64_t now) {
    SqlTransaction transaction(*db_);
    if (!transaction.Active()) return false;
    const std::string reason = "game " + potId;
    for (const auto& delta : deltas) {
        auto key = ApplyDeltaTo(delta.playerId, delta.chips, delta.credits, reason, now);
        if (!key) return false;
        if (closesPot) continue;
        auto held = db_->Prepare("INSERT INTO open_pots (pot_id, account_id, chips, credits) VALUES (?1, ?2, ?3, ?4)");
        // The sign is turned round: a player who paid 50 has a delta of -50 and a held entry of
        // 50, which is the amount a refund adds again.
        held.Bind(1, potId).Bind(2, *key).Bind(3, -delta.chips).Bind(4, -delta.credits);
        if (!held.Run()) return false;
    }
    if (closesPot) {
        auto clear = db_->Prepare("DELETE FROM open_pots WHERE pot_id = ?1");
        clear.Bind(1, potId);
        if (!clear.Run()) return false;
    }
    return transaction.Commit();
}

// Joins accounts to give callers the player id instead of the internal row id stored with the
// entry.
std::vector<OpenPotEntry> SqlAccountStore::OpenPots() {
    std::vector<OpenPotEntry> entries;
    auto stmt = db_->Prepare(
        "SELECT p.pot_id, a.player_id, p.chips, p.credits FROM open_pots p JOIN accounts a ON a.id = p.account_id "
        "ORDER BY p.id");
    while (stmt.Step())
        entries.push_back({stmt.Text(0), stmt.Text(1), stmt.Int(2), stmt.Int(3)});
    return entries;
}

// Gives every held amount back to its account. Deletion and credits share one transaction, so a
// credit that is refused returns before the deletion is committed.
bool SqlAccountStore::RefundOpenPots(std::int64_t now) {
    SqlTransaction transaction(*db_);
    if (!transaction.Active()) return false;
    // Deleting is the claim: of two processes refunding at once, each entry goes to the one whose delete took it.
    struct Entry {
        std::int64_t id, accountId, chips, credits;
        std::string potId;
    };
    // All rows are collected before the first credit, so the delete has finished before other
    // statements run.
    std::vector<Entry> entries;
    auto take = db_->Prepare("DELETE FROM open_pots RETURNING id, pot_id, account_id, chips, credits");
    while (take.Step())
        entries.push_back({take.Int(0), take.Int(2), take.Int(3), take.Int(4), take.Text(1)});
    // Step returns false both at the end and on an error. Without this check a partly read list
    // would be refunded as if it were whole.
    if (take.Failed()) return false;
    // RETURNING promises no order, so sorting by entry id gives the ledger lines a fixed one.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
    for (const auto& entry : entries)
        if (!ApplyDelta(entry.accountId, entry.chips, entry.credits, "refund " + entry.potId, now)) return false;
    return transaction.Commit();
}

std::optional<AccountBalance> SqlAccountStore::BalanceOf(const std::string& playerId) {
    auto stmt = db_->Prepare("SELECT chips, credits FROM accounts WHERE player_id = ?1");
    stmt.Bind(1, playerId);
    if (!stmt.Step()) return std::nullopt;
    return AccountBalance{stmt.Int(0), stmt.Int(1)};
}

// Common ending of both bonus claims. The balance is read inside the transaction and so includes a
// credit just made. A granted result is returned only once the commit has succeeded.
std::optional<AccountStore::BonusResult> SqlAccountStore::FinishBonus(SqlTransaction& transaction,
                                                                      const std::string& playerId, BonusResult result) {
    auto balance = BalanceOf(playerId);
    if (!balance) return std::nullopt;
    result.balance = *balance;
    // A refused claim changed nothing; the transaction simply ends.
    if (result.granted && !transaction.Commit()) return std::nullopt;
    return result;
}

// Grants the bonus when none was claimed before, which last_bonus_at shows as 0, or when at least
// `interval` has passed. With interval 86400, last 1000 and now 50000, 49000 have passed and
// secondsLeft is 37400. A refusal is still a result, with the balance, while nullopt means an
// unknown player or a failure.
std::optional<AccountStore::BonusResult> SqlAccountStore::ClaimDailyBonus(const std::string& playerId, std::int64_t now,
                                                                          std::int64_t interval, std::int64_t chips,
                                                                          std::int64_t credits) {
    SqlTransaction transaction(*db_);
    auto read = db_->Prepare("SELECT id, last_bonus_at FROM accounts WHERE player_id = ?1");
    read.Bind(1, playerId);
    if (!transaction.Active() || !read.Step()) return std::nullopt;
    std::int64_t key = read.Int(0);
    std::int64_t last = read.Int(1);
    BonusResult result;
    if (last != 0 && now - last < interval) {
        result.secondsLeft = interval - (now - last);
        return FinishBonus(transaction, playerId, result);
    }
    // Checked again in the update: another process may have granted it since the read.
    auto mark = db_->Prepare("UPDATE accounts SET last_bonus_at = ?1 WHERE id = ?2 AND last_bonus_at = ?3");
    mark.Bind(1, now).Bind(2, key).Bind(3, last);
    if (!mark.Run()) return std::nullopt;
    // No row changed means that last_bonus_at is no longer the value read above. It is read again,
    // so that the wait is counted from the other claim, and the result is kept from going below 0.
    if (db_->Changes() != 1) {
        read.Reset();
        read.Bind(1, playerId);
        if (!read.Step()) return std::nullopt;
        result.secondsLeft = std::max<std::int64_t>(0, interval - (now - read.Int(1)));
        return FinishBonus(transaction, playerId, result);
    }
    // The mark and the credit are committed together, so a refused credit does not use up the
    // player's claim.
    if (!ApplyDelta(key, chips, credits, "dailyReward", now)) return std::nullopt;
    result.granted = true;
    return FinishBonus(transaction, playerId, result);
}

// Counts the rewards per account and day, so a new `day` value starts again with a new row. With a
// cap of 3, the first claim inserts 1, the next two raise it to 2 and 3, and the fourth changes no
// row and is not granted. A cap of 0 or less grants nothing but still returns the balance.
std::optional<AccountStore::BonusResult> SqlAccountStore::ClaimVideoReward(const std::string& playerId,
                                                                           std::int64_t now, std::int64_t day,
                                                                           std::int64_t dailyCap, std::int64_t chips,
                                                                           std::int64_t credits) {
    SqlTransaction transaction(*db_);
    auto key = AccountKey(playerId);
    if (!transaction.Active() || !key) return std::nullopt;
    BonusResult result;
    if (dailyCap > 0) {
        // The cap is checked in the counting upsert itself, so claims racing from other processes cannot pass it.
        auto mark = db_->Prepare(
            "INSERT INTO video_rewards (account_id, day, count) VALUES (?1, ?2, 1) "
            "ON CONFLICT (account_id, day) DO UPDATE SET count = video_rewards.count + 1 "
            "WHERE video_rewards.count < ?3");
        mark.Bind(1, *key).Bind(2, day).Bind(3, dailyCap);
        if (!mark.Run()) return std::nullopt;
        result.granted = db_->Changes() == 1;
        if (result.granted && !ApplyDelta(*key, chips, credits, "videoSeenReward", now)) return std::nullopt;
    }
    return FinishBonus(transaction, playerId, result);
}

// Credits an order once and stores the answer with it, so a repeated order gets the same text
// without a second credit. The first field of the result tells a new credit (true) from a repeat
// (false).
std::optional<AccountStore::PurchaseResult> SqlAccountStore::CreditPurchase(
    const Purchase& purchase, std::int64_t now,
    const std::function<std::string(const AccountBalance&, bool vip)>& makeAnswer) {
    SqlTransaction transaction(*db_);
    if (!transaction.Active()) return std::nullopt;
    bool failed = false;
    // Looks up an order already credited and returns the player it was credited to, who need not
    // be the one in `purchase`. As nullopt alone could mean either no such order or a failed read,
    // `failed` tells them apart.
    auto earlier = [&]() -> std::optional<PurchaseResult> {
        auto seen = db_->Prepare(
            "SELECT a.player_id, p.answer FROM purchases p JOIN accounts a ON a.id = p.account_id "
            "WHERE p.order_id = ?1");
        seen.Bind(1, purchase.orderId);
        if (seen.Step()) return PurchaseResult{false, seen.Text(0), seen.Text(1)};
        failed = seen.Failed();
        return std::nullopt;
    };
    if (auto result = earlier()) return result;
    if (failed) return std::nullopt;

    auto key = AccountKey(purchase.playerId);
    if (!key) return std::nullopt;
    // The order's row is the claim, taken before any credit: a process crediting the same order at the same time
    // waits on it and then finds the order seen.
    auto claim = db_->Prepare(
        "INSERT INTO purchases (order_id, account_id, kind, package_name, chips, credits, answer, at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, '', ?7) ON CONFLICT (order_id) DO NOTHING");
    claim.Bind(1, purchase.orderId).Bind(2, *key).Bind(3, purchase.kind).Bind(4, purchase.packageName);
    claim.Bind(5, purchase.chips).Bind(6, purchase.credits).Bind(7, now);
    if (!claim.Run()) return std::nullopt;
    // Another process inserted the order between the first lookup and the claim, so its stored
    // answer is returned and nothing is credited here.
    if (db_->Changes() != 1) return earlier();

    if (!ApplyDelta(*key, purchase.chips, purchase.credits, purchase.kind, now)) return std::nullopt;
    if (purchase.makesVip) {
        auto vip = db_->Prepare("UPDATE accounts SET vip = 1 WHERE id = ?1");
        vip.Bind(1, *key);
        if (!vip.Run()) return std::nullopt;
    }
    // Read after the credit and the VIP change, so makeAnswer sees the new balances and status. It
    // runs while the transaction is still open.
    auto account = FindByPlayerId(purchase.playerId);
    if (!account) return std::nullopt;
    std::string answer = makeAnswer(AccountBalance{account->chips, account->credits}, account->vip);
    // Replaces the empty answer of the claim before the commit, so other connections never see the
    // order without its final answer.
    auto record = db_->Prepare("UPDATE purchases SET answer = ?1 WHERE order_id = ?2");
    record.Bind(1, answer).Bind(2, purchase.orderId);
    if (!record.Run() || !transaction.Commit()) return std::nullopt;
    return PurchaseResult{true, purchase.playerId, answer};
}

// A missing value is bound as NULL, and COALESCE then keeps the column as it is. An empty string
// is a value and overwrites it.
bool SqlAccountStore::SetProfile(const std::string& playerId, const std::optional<std::string>& profile,
                                 const std::optional<std::string>& tempname) {
    auto stmt = db_->Prepare(
        "UPDATE accounts SET profile = COALESCE(?1, profile), tempname = COALESCE(?2, tempname) "
        "WHERE player_id = ?3");
    if (profile)
        stmt.Bind(1, *profile);
    else
        stmt.BindNull(1);
    if (tempname)
        stmt.Bind(2, *tempname);
    else
        stmt.BindNull(2);
    stmt.Bind(3, playerId);
    return stmt.Run() && db_->Changes() == 1;
}

// Sets vip_detail together with the contact data. Account carries just that flag, as FindWhere
// does not select the mobile number or the email.
bool SqlAccountStore::SetVipDetails(const std::string& playerId, const std::string& mobile, const std::string& email) {
    auto stmt =
        db_->Prepare("UPDATE accounts SET vip_mobile = ?1, vip_email = ?2, vip_detail = 1 WHERE player_id = ?3");
    stmt.Bind(1, mobile).Bind(2, email).Bind(3, playerId);
    return stmt.Run() && db_->Changes() == 1;
}

// Changes the flag alone; the stored session hash stays as it is.
bool SqlAccountStore::SetBlocked(const std::string& playerId, bool blocked) {
    auto stmt = db_->Prepare("UPDATE accounts SET blocked = ?1 WHERE player_id = ?2");
    stmt.Bind(1, blocked ? 1 : 0).Bind(2, playerId);
    return stmt.Run() && db_->Changes() == 1;
}

// A setting stored as an empty string comes back as an empty string, whereas nullopt means that no
// row was read.
std::optional<std::string> SqlAccountStore::Setting(const std::string& key) {
    auto stmt = db_->Prepare("SELECT value FROM settings WHERE key = ?1");
    stmt.Bind(1, key);
    if (!stmt.Step()) return std::nullopt;
    return stmt.Text(0);
}

bool SqlAccountStore::SetSetting(const std::string& key, const std::string& value) {
    auto stmt = db_->Prepare(
        "INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    stmt.Bind(1, key).Bind(2, value);
    return stmt.Run();
}

// For a tbid already listed only the player count changes; the type, boot amount, address and code
// stay as first inserted.
bool SqlAccountStore::UpsertTable(const TableRow& row) {
    auto stmt = db_->Prepare(
        "INSERT INTO open_tables (tbid, type, boot_amount, host, port, private_code, players) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (tbid) DO UPDATE SET players = excluded.players");
    stmt.Bind(1, row.tbid).Bind(2, row.type).Bind(3, row.bootAmount).Bind(4, row.host).Bind(5, row.port);
    stmt.Bind(6, row.privateCode).Bind(7, row.players);
    return stmt.Run();
}

// Removing a table that is not listed also returns true, as the number of deleted rows is not
// checked.
bool SqlAccountStore::RemoveTable(const std::string& tbid) {
    auto stmt = db_->Prepare("DELETE FROM open_tables WHERE tbid = ?1");
    stmt.Bind(1, tbid);
    return stmt.Run();
}

bool SqlAccountStore::ClearTables() {
    return db_->Exec("DELETE FROM open_tables;");
}

// Sorted by type, then boot amount, with tbid settling ties so the order is the same on each call.
// The values fill TableRow by position, so the SELECT and the braces have to change together.
std::vector<TableRow> SqlAccountStore::ListTables() {
    std::vector<TableRow> rows;
    auto stmt = db_->Prepare(
        "SELECT tbid, type, boot_amount, host, port, private_code, players FROM open_tables ORDER BY type, "
        "boot_amount, tbid");
    while (stmt.Step())
        rows.push_back(
            {stmt.Text(0), stmt.Text(1), stmt.Int(2), stmt.Text(3), stmt.Text(4), stmt.Text(5), stmt.Int(6)});
    return rows;
}

}  // namespace tp::server
