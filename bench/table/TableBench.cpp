/*
 * Measures the table code without a network or real waiting: whole games, the rating of single
 * hands, and deck shuffling. The games run on one thread against a manual clock, balances in
 * memory and a transport that discards what it gets, so the time is spent on game logic and
 * message building. One table lives through all iterations of a run.
 */
#include "server/rules/HandEvaluator.h"
#include "server/rules/ShuffledDeckSource.h"
#include "server/table/ManualClock.h"
#include "server/table/MemoryBalanceStore.h"
#include "server/table/Table.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace tp::server {
namespace {

// Counts and drops messages: the cost of building them stays in the measurement.
class CountingTransport : public TableTransport {
public:
    void Send(const std::string&, const nlohmann::json& message) override {
        // Keeps the compiler from treating the message as unused.
        benchmark::DoNotOptimize(message);
        ++sent;
    }
    size_t sent = 0;
};

// Whole games on one table of five bots on the manual clock; with `watcher` one seated human receives every
// message (and packs on its turns), so message building is part of the cost.
void SimulatedGames(benchmark::State& state, const char* type, bool watcher) {
    ManualClock clock;
    CountingTransport transport;
    MemoryBalanceStore store;
    ShuffledDeckSource deck(1);
    TableConfig config = TableConfig::ForType(type, 100);
    config.botsStayWithoutHumans = true;
    Table table("bench", config, TableServices{clock, transport, store, deck, nullptr, nullptr, 1});
    // Five players either way, so runs with and without the person compare like with like.
    const int bots = watcher ? 4 : 5;
    for (int i = 0; i < bots; ++i) {
        PlayerInfo bot{"b" + std::to_string(i), "Bot", "-1", "", false};
        // 2^50 is about 1.1e15, which leaves room for a very long run on the same balances.
        store.SetBalance(bot.playerId, Balance{int64_t{1} << 50, 1 << 20});
        table.SeatBot(bot);
    }
    if (watcher) {
        store.SetBalance("me", Balance{int64_t{1} << 50, 0});
        table.Join(PlayerInfo{"me", "Me", "-1", "", false});
    }
    for (auto _ : state) {
        // One iteration is one more finished game. The target is relative because the table's
        // count carries on from the iteration before.
        const uint64_t target = table.GamesPlayed() + 1;
        while (table.GamesPlayed() < target) {
            // Time moves by running the next due timer, so the waits between moves cost nothing.
            clock.RunNext();
            // Relies on the person, who joins after four bots, having seat 4 counted from zero.
            // Packing at once ends that turn without waiting for a timer.
            if (watcher && table.Phase() == RoundPhase::Betting && table.Round().turn == 4) {
                table.HandleEvent("me", "pack", "");
            }
        }
    }
    // Each iteration is one game, so iterations over elapsed time is the game rate.
    state.counters["games/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["messages/game"] = static_cast<double>(transport.sent) / static_cast<double>(state.iterations());
}

BENCHMARK_CAPTURE(SimulatedGames, limit_bots, "limit", false);
BENCHMARK_CAPTURE(SimulatedGames, variation_bots, "variation_limit", false);
BENCHMARK_CAPTURE(SimulatedGames, limit_with_human, "limit", true);
BENCHMARK_CAPTURE(SimulatedGames, variation_with_human, "variation_limit", true);

void EvaluateHands(benchmark::State& state, Variation variation) {
    HandEvaluator evaluator;
    ShuffledDeckSource deck(2);
    auto cards = deck.NextDeck();
    size_t i = 0;
    for (auto _ : state) {
        // Hands are dealt from one deck until fewer than three cards remain. With 52 cards that is
        // 17 hands: at i = 51, 54 > 52 fetches a new deck, so shuffling adds a small share to the
        // time.
        if (i + 3 > cards.size()) {
            cards = deck.NextDeck();
            i = 0;
        }
        Hand hand{cards[i], cards[i + 1], cards[i + 2]};
        i += 3;
        benchmark::DoNotOptimize(evaluator.Evaluate(hand, variation));
    }
}

BENCHMARK_CAPTURE(EvaluateHands, plain, Variation::None);
BENCHMARK_CAPTURE(EvaluateHands, ak47, Variation::AK47);

// Times one fresh deck per iteration, from a source built without the fixed argument the other
// benchmarks pass.
void SecureShuffle(benchmark::State& state) {
    ShuffledDeckSource deck;
    for (auto _ : state)
        benchmark::DoNotOptimize(deck.NextDeck());
}

BENCHMARK(SecureShuffle);

}  // namespace
}  // namespace tp::server
