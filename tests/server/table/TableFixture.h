#pragma once

#include "server/rules/FixedDeckSource.h"
#include "server/table/ManualClock.h"
#include "server/table/MemoryBalanceStore.h"
#include "server/table/Table.h"
#include "tests/server/support/HandText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace tp::server::testing {

struct SentMessage {
    std::string to;
    nlohmann::json message;
    std::string Kind() const { return message.value("responseMessage", ""); }
};

class RecordingTransport : public TableTransport {
public:
    void Send(const std::string& playerId, const nlohmann::json& message) override {
        sent.push_back(SentMessage{playerId, message});
    }
    std::vector<SentMessage> sent;
};

class RecordingLobby : public TableLobby {
public:
    void SwitchTable(const PlayerInfo& player, const Table& from) override {
        switched.push_back(player.playerId);
        fromTable = from.Id();
    }
    void Seated(const std::string&, Table&) override {}
    void Unseated(const std::string&, Table&) override {}
    std::vector<std::string> switched;
    std::string fromTable;
};

// A table of humans p0..pN on a manual clock with a fixed deck; bots off unless a test turns them on.
class TableFixture : public ::testing::Test {
protected:
    static constexpr int64_t START_CHIPS = 10000;

    TableConfig Config() {
        TableConfig c = TableConfig::ForType("limit", 100);
        c.botsEnabled = false;
        return c;
    }

    // Hands in deal order: the first goes to the player after the dealer (seat 0 deals the first game).
    void Open(TableConfig config, std::vector<Hand> hands = {}, int players = 2) {
        std::vector<std::vector<Card>> decks;
        if (!hands.empty()) decks.push_back(FixedDeckSource::DeckFromHands(hands));
        deck = std::make_unique<FixedDeckSource>(decks);
        table =
            std::make_unique<Table>("t1", config, TableServices{clock, transport, store, *deck, &lobby, nullptr, 7});
        for (int i = 0; i < players; ++i) {
            store.SetBalance(Id(i), Balance{START_CHIPS, 5});
            EXPECT_TRUE(table->Join(Info(i)));
        }
    }

    static std::string Id(int i) { return "p" + std::to_string(i); }
    static PlayerInfo Info(int i) { return PlayerInfo{Id(i), "Player " + std::to_string(i), "-1", "", false}; }

    void StartGame() {
        clock.Advance(table->Config().startDelay);
        ASSERT_EQ(table->Phase(), RoundPhase::Betting);
    }

    // Until the next game is dealt (or a variation is being chosen).
    void NextGame() {
        for (int i = 0; i < 400 && table->Phase() == RoundPhase::Waiting; ++i)
            clock.Advance(0.25);
    }
    // Up to the time-out of the running turn, side show answer or variation choice.
    void ExpireDeadline() { clock.Advance(table->Round().deadline - clock.Now()); }

    bool Act(int i, const std::string& event, const std::string& body = "") {
        return table->HandleEvent(Id(i), event, body);
    }
    bool Chaal(int i, const char* m = "1") {
        return Act(i, "play_chaal", std::string(R"({"multiplier":")") + m + "\"}");
    }

    // Kinds of the messages `to` received since `from` (an index into transport.sent).
    std::vector<std::string> Kinds(const std::string& to, size_t from = 0) const {
        std::vector<std::string> kinds;
        for (size_t i = from; i < transport.sent.size(); ++i) {
            if (transport.sent[i].to == to) kinds.push_back(transport.sent[i].Kind());
        }
        return kinds;
    }
    const nlohmann::json* Last(const std::string& to, const std::string& kind) const {
        for (auto it = transport.sent.rbegin(); it != transport.sent.rend(); ++it) {
            if (it->to == to && it->Kind() == kind) return &it->message;
        }
        return nullptr;
    }
    int64_t Chips(int i) const { return store.Get(Id(i))->chips; }
    int TurnSeat() const { return table->Round().turn; }

    ManualClock clock;
    RecordingTransport transport;
    MemoryBalanceStore store;
    RecordingLobby lobby;
    std::unique_ptr<FixedDeckSource> deck;
    std::unique_ptr<Table> table;
};

}  // namespace tp::server::testing
