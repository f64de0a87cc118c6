// Records what one player at the server's tables hears during real games with the server's bots: the plain JSON of
// every "tableResponse" message sent to that player, one per line, exactly as the table hands it to the cipher.
// The player sits at a table of each kind, lets the bots fill all five seats, plays by a simple script (looks,
// stakes blind and seen, raises, asks for shows and side shows, answers them, chooses variations, chats, sends a
// gift, comes back once mid-game) and stops after a few games. The recording feeds the client's benchmark.
// Usage: record_table_messages OUTPUT_FILE
#include "server/rules/ShuffledDeckSource.h"
#include "server/table/BotPool.h"
#include "server/table/ManualClock.h"
#include "server/table/MemoryBalanceStore.h"
#include "server/table/PayloadCodec.h"
#include "server/table/Table.h"

#include <fstream>
#include <iostream>
#include <random>

namespace tp::server {
namespace {

constexpr const char* ME = "5f2b9c0e7a1d4e3b8c6a9f10";
constexpr const char* NAMES[] = {"Aarav", "Priya", "Rohan", "Ananya", "Vikram", "Kavya", "Arjun", "Isha"};

class Recorder : public TableTransport {
public:
    explicit Recorder(std::ostream& out) : out(out) {}
    void Send(const std::string& playerId, const nlohmann::json& message) override {
        if (playerId != ME) return;
        // The text the gateway encrypts (PayloadCodec::Wrap).
        out << message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        ++count;
    }
    std::ostream& out;
    size_t count = 0;
};

int SeatOf(const Table& table, const std::string& id) {
    for (int s = 0; s < SEAT_COUNT; ++s) {
        if (table.SeatList()[static_cast<size_t>(s)] && table.SeatList()[static_cast<size_t>(s)]->info.playerId == id)
            return s;
    }
    return -1;
}

void Play(const char* type, int64_t boot, uint64_t games, Recorder& recorder, MemoryBalanceStore& store,
          std::mt19937& rng) {
    ManualClock clock;
    ShuffledDeckSource deck(rng());
    std::vector<PlayerInfo> bots;
    for (int i = 0; i < 8; ++i) {
        bots.push_back(
            PlayerInfo{std::string("bot-") + type + std::to_string(i), NAMES[i], "-1", std::to_string(i % 20), false});
        store.SetBalance(bots.back().playerId, Balance{50'000'000, 0});
    }
    BotPool pool(bots);
    TableConfig config = TableConfig::ForType(type, boot);
    config.botFillTo = SEAT_COUNT;
    Table table(std::string("table-") + type, config,
                TableServices{clock, recorder, store, deck, nullptr, &pool, rng()});
    const PlayerInfo me{ME, "Guest 4711", "Guest4711", "3", false};
    store.SetBalance(ME, Balance{5'000'000, 10});
    if (!table.Join(me)) return;
    bool chatted = false, returned = false;
    for (int step = 0; step < 100000 && table.GamesPlayed() < games && clock.RunNext(); ++step) {
        const auto& round = table.Round();
        const int seat = SeatOf(table, ME);
        if (seat < 0) return;
        if (round.phase == RoundPhase::ChoosingVariation && round.chooser == seat) {
            static constexpr const char* KINDS[] = {"muflis", "AK47", "LowJoker", "HighJoker"};
            table.HandleEvent(ME, "set_variations", std::string(R"({"var_type":")") + KINDS[rng() % 4] + "\"}");
        }
        if (round.phase == RoundPhase::SideShow && round.asked == seat) {
            table.HandleEvent(ME, rng() % 2 ? "side_show_accept" : "side_show_decline", "");
        }
        if (round.phase != RoundPhase::Betting || round.turn != seat) continue;
        if (!chatted) {
            chatted = table.HandleEvent(
                ME, "send_message", std::string(R"({"playerId":")") + ME + R"(","messages":"Good luck everyone!"})");
            table.HandleEvent(ME, "send_items",
                              std::string(R"({"type":"nonlocal","firstPerson":")") + ME + R"(","secondPerson":")" +
                                  table.SeatList()[static_cast<size_t>((seat + 1) % SEAT_COUNT)]->info.playerId +
                                  R"(","itemNumber":"4"})");
        }
        if (!returned && table.GamesPlayed() == 1) {
            // A return mid-game: the whole table again, five seats with the running game.
            returned = table.Join(me);
        }
        const int r = static_cast<int>(rng() % 12);
        if (r < 4) table.HandleEvent(ME, "view_cards", "");
        if (r == 4) table.HandleEvent(ME, "side_show", "");
        if (r == 5) table.HandleEvent(ME, "force_side_show", "");
        if (r == 6 || r == 7) table.HandleEvent(ME, "user_show", "");
        if (r == 8) table.HandleEvent(ME, "pack", "");
        if (table.Round().turn == seat && table.Round().phase == RoundPhase::Betting) {
            table.HandleEvent(ME, "play_chaal", r == 9 ? R"({"multiplier":"2"})" : R"({"multiplier":"1"})");
        }
    }
    table.HandleEvent(ME, "leave_table", "");
}

}  // namespace
}  // namespace tp::server

int main(int argc, char** argv) {
    using namespace tp::server;
    if (argc != 2) {
        std::cerr << "usage: record_table_messages OUTPUT_FILE\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    if (!out) {
        std::cerr << "cannot write " << argv[1] << "\n";
        return 1;
    }
    Recorder recorder(out);
    MemoryBalanceStore store;
    std::mt19937 rng(2026);
    Play("limit", 100, 3, recorder, store, rng);
    Play("variation_limit", 1000, 3, recorder, store, rng);
    Play("nolimit", 500, 2, recorder, store, rng);
    Play("OLC", 1000, 2, recorder, store, rng);
    out.flush();
    if (!out) return 1;
    std::cout << recorder.count << " messages\n";
    return 0;
}
