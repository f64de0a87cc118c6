/*
 * Keeps game balances in the account database by turning stakes, settlements and refunds into
 * change functions for Run. Run either executes a change in the call or hands it to the writer,
 * and reports success through the done callback. Changes get their store as an argument, since on
 * the writer it is not the connection held here. Plain reads and the restart refund use the held
 * connection directly.
 */
#include "server/app/DatabaseBalanceStore.h"

#include <algorithm>

#include "server/api/Clock.h"
#include "server/db/ClusterRegistry.h"
#include "server/db/SqlAccountStore.h"
#include "server/db/SqlDatabase.h"
#include "server/db/SqlTransaction.h"

namespace tp::server {

void DatabaseBalanceStore::UseWriter(AccountWriter* writer, AccountWriter::Post post) {
    writer_ = writer;
    post_ = std::move(post);
}

void DatabaseBalanceStore::Run(const std::string& potId, Change change, Done done) {
    // Taken once when the change is requested, so time spent waiting in the writer does not shift
    // the recorded time.
    const std::int64_t now = clock_.NowSeconds();
    if (writer_ == nullptr) {
        done(change(accounts_, now));
        return;
    }
    // The part of the pot id before the last slash picks the lane: "t7/12" runs in lane "t7", so
    // all pots of one table stay in order. An id without a slash is used whole. Any outcome other
    // than Durable is answered as false.
    writer_->Submit(
        post_, [change = std::move(change), now](SqlAccountStore& store) { return change(store, now); },
        [done = std::move(done)](AccountWriter::Outcome outcome) { done(outcome == AccountWriter::Outcome::Durable); },
        potId.substr(0, potId.rfind('/')));  // a pot is named "table/number"
}

std::optional<Balance> DatabaseBalanceStore::Get(const std::string& playerId) const {
    auto balance = accounts_.BalanceOf(playerId);
    if (!balance) return std::nullopt;
    return Balance{balance->chips, balance->credits};
}

void DatabaseBalanceStore::Stake(const PotEntry& stake, Done done) {
    Run(
        stake.potId,
        [stake, owner = owner_](SqlAccountStore& accounts, std::int64_t now) {
            // The amounts are negated below, so a negative stake would add money to the player
            // instead of taking it.
            if (stake.chips < 0 || stake.credits < 0) return false;
            SqlTransaction transaction(accounts.Database());
            // The debit and the owner mark share one transaction, so a stake is not committed
            // without its owner. The chain stops at the first failure, before Commit is reached.
            // Without an owner set, the marking step is skipped.
            return transaction.Active() &&
                   accounts.SettleGame(stake.potId, {{stake.playerId, -stake.chips, -stake.credits}}, false, now) &&
                   (owner.empty() || ClusterRegistry::OwnPot(accounts, stake.potId, owner)) && transaction.Commit();
        },
        std::move(done));
}

namespace {

// The pot's escrow entries, read inside the change's transaction.
std::vector<BalanceDelta> EscrowOf(SqlAccountStore& accounts, const std::string& potId) {
    // Entries store the account's internal id; the join turns it back into the player id that
    // SettleGame takes. A pot with no entries gives an empty list.
    auto read = accounts.Database().Prepare(
        "SELECT a.player_id, p.chips, p.credits FROM open_pots p JOIN accounts a ON a.id = p.account_id "
        "WHERE p.pot_id = ?1 ORDER BY p.id");
    read.Bind(1, potId);
    std::vector<BalanceDelta> entries;
    while (read.Step())
        entries.push_back({read.Text(0), read.Int(1), read.Int(2)});
    return entries;
}

}  // namespace

void DatabaseBalanceStore::Settle(const GameSettlement& settlement, Done done) {
    std::vector<BalanceDelta> deltas;
    deltas.reserve(settlement.changes.size());
    // Sums winnings only: changes of +300 and -50 give 300, so a loss cannot hide an excessive
    // pay-out.
    std::int64_t paid = 0;
    for (const auto& change : settlement.changes) {
        deltas.push_back({change.playerId, change.chips, change.credits});
        paid += std::max<std::int64_t>(change.chips, 0);
    }
    Run(
        settlement.potId,
        [potId = settlement.potId, award = settlement.award, deltas, paid](SqlAccountStore& accounts,
                                                                           std::int64_t now) {
            // Unless it is an award, a game may pay out no more chips than its pot holds: with 200
            // in escrow, a pay-out of 300 is refused. The escrow is read inside the job, after
            // earlier changes of the same table.
            if (!award) {
                std::int64_t held = 0;
                for (const auto& entry : EscrowOf(accounts, potId))
                    held += entry.chips;
                if (paid > held) return false;
            }
            return accounts.SettleGame(potId, deltas, true, now);
        },
        std::move(done));
}

void DatabaseBalanceStore::RefundPot(const std::string& potId, Done done) {
    Run(
        potId,
        [potId](SqlAccountStore& accounts, std::int64_t now) {
            // Credited back in the transaction that closes the entries: each goes back once.
            return accounts.SettleGame(potId, EscrowOf(accounts, potId), true, now);
        },
        std::move(done));
}

std::vector<PotEntry> DatabaseBalanceStore::OpenPots() const {
    std::vector<PotEntry> entries;
    for (const auto& entry : accounts_.OpenPots())
        entries.push_back({entry.potId, entry.playerId, entry.chips, entry.credits});
    return entries;
}

void DatabaseBalanceStore::RefundOpenPots() {
    // Bypasses the writer and finishes before returning.
    accounts_.RefundOpenPots(clock_.NowSeconds());
}

}  // namespace tp::server
