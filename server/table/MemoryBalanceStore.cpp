/*
 * Moves chips and credits between accounts and the escrow of open pots. Stake, Settle and
 * RefundPot each pack their work into a function that Run executes at once or, when deferred,
 * queues for CommitPending; these capture their arguments by value because they may outlive the
 * call. Balance changes in them go through Apply, which takes a list whole or not at all, and
 * escrow changes only after Apply has agreed. Adjust and RefundOpenPots bypass the queue.
 */
#include "server/table/MemoryBalanceStore.h"

#include <algorithm>

namespace tp::server {

std::optional<Balance> MemoryBalanceStore::Get(const std::string& playerId) const {
    auto it = accounts.find(playerId);
    if (it == accounts.end()) return std::nullopt;
    return it->second;
}

// In deferred mode nothing is checked yet: a change is judged against the balances at the time it
// is committed, and done hears the result then.
void MemoryBalanceStore::Run(Change change, Done done) {
    if (deferred) {
        queue.emplace_back(std::move(change), std::move(done));
        return;
    }
    const bool ok = change();
    if (done) done(ok);
}

size_t MemoryBalanceStore::CommitPending() {
    size_t ran = 0;
    // Completions may queue more changes; those run too.
    while (!queue.empty()) {
        // Taken out of the queue before it runs, since done may append to the same queue.
        auto [change, done] = std::move(queue.front());
        queue.pop_front();
        const bool ok = change();
        if (done) done(ok);
        ++ran;
    }
    return ran;
}

// Works on copies, so a refusal leaves every account as it was. The balance is checked after each
// change, not just at the end: with 100 chips, -150 followed by +100 is refused, while +100
// followed by -150 leaves 50.
bool MemoryBalanceStore::Apply(const std::vector<BalanceChange>& changes) {
    std::map<std::string, Balance> after;
    for (const auto& change : changes) {
        auto it = after.find(change.playerId);
        if (it == after.end()) {
            auto account = accounts.find(change.playerId);
            if (account == accounts.end()) return false;
            it = after.emplace(change.playerId, account->second).first;
        }
        it->second.chips += change.chips;
        it->second.credits += change.credits;
        if (it->second.chips < 0 || it->second.credits < 0) return false;
    }
    for (const auto& [id, balance] : after)
        accounts[id] = balance;
    return true;
}

bool MemoryBalanceStore::Adjust(const std::string& playerId, int64_t chips, int64_t credits) {
    return Apply({BalanceChange{playerId, chips, credits}});
}

void MemoryBalanceStore::Stake(const PotEntry& stake, Done done) {
    Run(
        [this, stake] {
            // A negative stake must be refused here, because negating it would credit the player.
            if (stake.chips < 0 || stake.credits < 0 ||
                !Apply({BalanceChange{stake.playerId, -stake.chips, -stake.credits}}))
                return false;
            open[stake.potId].push_back(stake);
            return true;
        },
        std::move(done));
}

void MemoryBalanceStore::Settle(const GameSettlement& settlement, Done done) {
    ++settleCalls;
    Run(
        [this, settlement] {
            // Without award, the gains may not exceed the pot's chips: gains of 200 and 150
            // against an escrow of 300 are refused. Losses in the list do not offset gains.
            if (!settlement.award && PaidOut(settlement) > EscrowOf(settlement.potId)) return false;
            if (!Apply(settlement.changes)) return false;
            open.erase(settlement.potId);
            return true;
        },
        std::move(done));
}

void MemoryBalanceStore::RefundPot(const std::string& potId, Done done) {
    Run(
        [this, potId] {
            auto it = open.find(potId);
            // A pot already settled or refunded counts as success, so a repeated refund pays
            // nothing twice.
            if (it == open.end()) return true;
            std::vector<BalanceChange> back;
            for (const auto& entry : it->second)
                back.push_back(BalanceChange{entry.playerId, entry.chips, entry.credits});
            if (!Apply(back)) return false;
            open.erase(it);
            return true;
        },
        std::move(done));
}

std::vector<PotEntry> MemoryBalanceStore::OpenPots() const {
    std::vector<PotEntry> all;
    for (const auto& [id, entries] : open)
        all.insert(all.end(), entries.begin(), entries.end());
    return all;
}

void MemoryBalanceStore::RefundOpenPots() {
    for (const auto& entry : OpenPots()) {
        auto& account = accounts[entry.playerId];
        account.chips += entry.chips;
        account.credits += entry.credits;
    }
    open.clear();
}

int64_t MemoryBalanceStore::PaidOut(const GameSettlement& settlement) {
    int64_t chips = 0;
    for (const auto& change : settlement.changes)
        chips += std::max<int64_t>(change.chips, 0);
    return chips;
}

int64_t MemoryBalanceStore::EscrowOf(const std::string& potId) const {
    int64_t chips = 0;
    if (auto it = open.find(potId); it != open.end()) {
        for (const auto& entry : it->second)
            chips += entry.chips;
    }
    return chips;
}

int64_t MemoryBalanceStore::EscrowChips() const {
    int64_t total = 0;
    for (const auto& [id, entries] : open)
        total += EscrowOf(id);
    return total;
}

// A stake leaves this total alone: 1000 chips in an account become 900 there and 100 in escrow.
int64_t MemoryBalanceStore::TotalChips() const {
    int64_t total = EscrowChips();
    for (const auto& [id, balance] : accounts)
        total += balance.chips;
    return total;
}

}  // namespace tp::server
