#pragma once

#include "server/rules/DeckSource.h"
#include "server/rules/HandEvaluator.h"
#include "server/table/BalanceStore.h"
#include "server/table/BotBrain.h"
#include "server/table/BotPool.h"
#include "server/table/GameRound.h"
#include "server/table/PlayerInfo.h"
#include "server/table/Refusal.h"
#include "server/table/TableConfig.h"
#include "server/table/TableLobby.h"
#include "server/table/TableMessageBuilder.h"
#include "server/table/TablePlayer.h"
#include "server/table/TableTransport.h"
#include "server/table/TimerService.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tp::server {

// What a table runs on. All references must outlive the table; lobby and bots may be null.
struct TableServices {
    TimerService& timers;
    TableTransport& transport;
    BalanceStore& balances;
    DeckSource& decks;
    TableLobby* lobby = nullptr;
    BotPool* bots = nullptr;
    uint64_t seed = 1;  // bots' choices and delays, random variations
};

// One table of five seats and the game it runs. Events come from players (HandleEvent, Join) and from the
// timers it schedules; everything it says goes out through the transport. Refused events change nothing.
class Table {
public:
    Table(std::string tableId, TableConfig config, TableServices services);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // "play": seats the player (or brings a seated player back into the running game). False when the table is
    // full, in maintenance, or the account is unknown.
    bool Join(const PlayerInfo& player);
    // Seats a bot directly (simulations); bots otherwise come from the pool.
    bool SeatBot(const PlayerInfo& bot);
    // A client event with its decrypted body (empty for events without one). True when it was accepted; a
    // refused event of a seated player changes nothing and is answered to that player alone.
    bool HandleEvent(const std::string& playerId, const std::string& event, const std::string& body);
    // An event whose body did not decrypt: refused like a body that does not parse.
    void RefuseUnreadable(const std::string& playerId, const std::string& event);
    // The events a seated player sends to the table.
    static bool IsPlayerEvent(const std::string& event);
    // The player's connection closed: a player dealt into the running game keeps the seat (turns time out as
    // usual) and can come back with Join until the game ends; then, or at once when not in a game, they leave.
    void Disconnect(const std::string& playerId);
    // Maintenance: no new games; once the running game ends every player is sent away with MMmode 1.
    void SetMaintenance(bool on);
    // The leave_table that tells a seated player their session ended elsewhere; nullopt when not seated.
    std::optional<nlohmann::json> SignedOutNotice(const std::string& playerId, const std::string& title,
                                                  const std::string& body) const;

    // The stakes in the running game, per player (including players who left it).
    std::vector<PotEntry> RunningPot() const;

    const std::string& Id() const { return tableId; }
    const TableConfig& Config() const { return config; }
    RoundPhase Phase() const { return round.phase; }
    const GameRound& Round() const { return round; }
    const Seats& SeatList() const { return seats; }
    int SeatedCount() const;
    int HumanCount() const;
    bool IsSeated(const std::string& playerId) const { return SeatOf(playerId) >= 0; }
    uint64_t GamesPlayed() const { return gamesPlayed; }

private:
    enum class LeaveKind { Leave, Switch, BootedOut, OutOfChips, Maintenance };
    enum class Slot { Start, Turn, SideShow, Variation, BotJoin, BotAct, Count };

    bool Seat(const PlayerInfo& player, bool isBot);
    int SeatOf(const std::string& playerId) const;
    TablePlayer& At(int seat) { return *seats[static_cast<size_t>(seat)]; }
    TableMessageBuilder Builder() const;
    std::vector<std::string> Humans(const std::string& except = "") const;
    // Builds the message only when someone is there to read it.
    void ToAll(const std::function<nlohmann::json()>& make);
    void ToPlayer(const TablePlayer& player, const nlohmann::json& message);
    // To these players (all seated), each guest among them with the whole name in their own entries.
    void ToSome(const std::vector<std::string>& playerIds, const nlohmann::json& message);
    // new_players_connected to every seated human, each from their own seat.
    void WelcomeAll();
    // Records the hold a message puts on the clients' queues.
    void NoteHold(const std::string& kind);
    // Seconds until the clients have shown everything sent so far.
    double ClientLag() const;
    void Schedule(Slot slot, double seconds, std::function<void()> callback);
    void CancelTimer(Slot slot);

    // Between games.
    void MaybeStart();
    void MaybeAddBot();
    void AddBot();
    void StartGame();
    void ChooseVariation(Variation variation);
    void Deal();

    // The betting round.
    int PlayersIn() const;
    int NextIn(int seat) const;
    int PreviousIn(int seat) const;
    void BeginTurn(int seat);
    void AdvanceFrom(int seat);
    void TurnTimedOut();
    // Takes the stake into the game's escrow. False when the store refused it at once (the usual refusal); a
    // refusal heard later packs the player (StakeRefused).
    bool TakeStake(TablePlayer& player, int64_t amount, int64_t credits = 0);
    // Asks the store to escrow the stake: the answer when it came at once, nullopt while it is pending.
    std::optional<bool> Escrow(const PotEntry& stake);
    void StakeAnswered(const PotEntry& stake, bool committed);
    void StakeRefused(const PotEntry& stake);
    // Why the seat may not act now (None on its turn of the betting round).
    Refusal TurnRefusal(int seat) const;
    Refusal ViewCards(int seat);
    Refusal Chaal(int seat, int multiplier);
    Refusal Pack(int seat);
    Refusal Show(int seat);
    Refusal SideShow(int seat);
    Refusal AnswerSideShow(int seat, bool accept);
    Refusal ForceSideShow(int seat);
    // Side show and force side show ask the same of both parties and the stake.
    Refusal SideShowRefusal(int seat, int target, int64_t amount) const;
    // Out of the game, told to the table.
    void Fold(int seat);
    void PackAndContinue(int seat);
    void PotLimitShowdown();
    // Seats still in the game, from the one after the dealer; and those of them with the best hand.
    std::vector<int> SeatsIn() const;
    std::vector<int> BestOf(const std::vector<int>& in) const;
    // Ends the game, once the store has answered every stake.
    void Finish(std::vector<int> winners, bool showdown);
    void Conclude();
    void PayOut(std::vector<int> winners, bool showdown);
    // Sends a change of balances to the store and runs `then` with its answer; the next game waits for every
    // such change, so that it reads balances that include it.
    void Track(const std::function<void(BalanceStore::Done)>& submit, std::function<void(bool)> then);
    // Gives the pot's escrow back to whoever put it in (a game called off).
    void RefundPot(const std::string& potId);
    void RefreshBalances();
    void SettleOlcRound();
    void SendAllAway();
    void DropDisconnected();

    // Leaving.
    void Leave(int seat, LeaveKind kind);

    // Events of a seated player.
    Refusal Act(int seat, const std::string& event, const std::string& body);
    Refusal SetVariation(int seat, const std::string& body);
    Refusal SwitchRefusal() const;
    void Refuse(int seat, const std::string& event, Refusal refusal);

    // Chat and gifts.
    Refusal Chat(int seat, const std::string& body);
    Refusal Gift(int seat, const std::string& body);

    // Bots.
    void ScheduleBotTurn(int seat);
    void BotAct(int seat);
    BotView ViewFor(int seat) const;

    std::string tableId;
    TableConfig config;
    TableServices services;
    HandEvaluator evaluator;
    BotBrain brain;
    Seats seats;
    GameRound round;
    TimerId timers[static_cast<size_t>(Slot::Count)] = {};
    double clientsBusyUntil = 0;
    bool maintenance = false;
    uint64_t gamesPlayed = 0;
    uint64_t potsOpened = 0;
    int olcGames = 0;
    int settlementsPending = 0;
    bool startWhenSettled = false;
    // Answers of the store that come after the table is gone find it expired.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace tp::server
