#include "server/app/DatabaseBalanceStore.h"

#include "server/api/Clock.h"
#include "server/db/AccountStore.h"
#include "server/db/SqliteAccountStore.h"

namespace tp::server {

void DatabaseBalanceStore::UseWriter(AccountWriter* writer, AccountWriter::Post post) {
    writer_ = writer;
    post_ = std::move(post);
}

void DatabaseBalanceStore::Run(Change change, Done done) {
    const std::int64_t now = clock_.NowSeconds();
    if (writer_ == nullptr) {
        done(change(accounts_, now));
        return;
    }
    writer_->Submit(
        post_, [change = std::move(change), now](SqliteAccountStore& store) { return change(store, now); },
        [done = std::move(done)](AccountWriter::Outcome outcome) { done(outcome == AccountWriter::Outcome::Durable); });
}

std::optional<Balance> DatabaseBalanceStore::Get(const std::string& playerId) const {
    auto balance = accounts_.BalanceOf(playerId);
    if (!balance) return std::nullopt;
    return Balance{balance->chips, balance->credits};
}

void DatabaseBalanceStore::Stake(const PotEntry& stake, Done done) {
    Run(
        [stake](AccountStore& accounts, std::int64_t now) {
            return stake.chips >= 0 && stake.credits >= 0 &&
                   accounts.SettleGame(stake.potId, {{stake.playerId, -stake.chips, -stake.credits}}, false, now);
        },
        std::move(done));
}

void DatabaseBalanceStore::Settle(const GameSettlement& settlement, Done done) {
    std::vector<BalanceDelta> deltas;
    deltas.reserve(settlement.changes.size());
    for (const auto& change : settlement.changes)
        deltas.push_back({change.playerId, change.chips, change.credits});
    Run([potId = settlement.potId, deltas](AccountStore& accounts,
                                           std::int64_t now) { return accounts.SettleGame(potId, deltas, true, now); },
        std::move(done));
}

void DatabaseBalanceStore::RefundPot(const std::string& potId, Done done) {
    Run(
        [potId](AccountStore& accounts, std::int64_t now) {
            // The pot's own entries, credited back in the transaction that closes them: each goes back once.
            std::vector<BalanceDelta> back;
            for (const auto& entry : accounts.OpenPots()) {
                if (entry.potId == potId) back.push_back({entry.playerId, entry.chips, entry.credits});
            }
            return accounts.SettleGame(potId, back, true, now);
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
    accounts_.RefundOpenPots(clock_.NowSeconds());
}

}  // namespace tp::server
