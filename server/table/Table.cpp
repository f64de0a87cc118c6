/*
 * Plays the games of one table, from seating to pay-out. A round goes from Waiting, through
 * ChoosingVariation on variation tables, to Betting, with SideShow as a detour, then to Finished
 * and back to Waiting. Player events come in through HandleEvent, while bots and time limits come
 * in through timers, and they share the same move methods, which check the move, escrow the stake,
 * tell the clients and pass the turn. The balance store may answer late: open stakes hold back the
 * pay-out and open settlements hold back the next game. Nothing is locked, so calls, timer
 * callbacks and store answers must all arrive on one thread.
 */
#include "server/table/Table.h"

#include "server/rules/Showdown.h"
#include "server/table/GuestNames.h"
#include "server/table/TableRequests.h"

#include <algorithm>

namespace tp::server {
namespace {

// The random choices call brain.Pick(4), so that argument has to change with the number of
// entries.
constexpr Variation VARIATIONS[] = {Variation::Muflis, Variation::AK47, Variation::LowJoker, Variation::HighJoker};
// Bots that look at their cards act again after this pause.
constexpr double BOT_SECOND_LOOK = 1.0;
// A bot sits down only with this many boots in hand.
constexpr int64_t BOT_MIN_BOOTS = 20;

}  // namespace

// The evaluator reads this->config because the parameter of the same name has already been moved
// from. That needs config to be declared before evaluator in the class.
Table::Table(std::string tableId, TableConfig config, TableServices services)
    : tableId(std::move(tableId)),
      config(std::move(config)),
      services(services),
      evaluator(this->config.a23),
      brain(services.seed) {}

// Timer callbacks hold a plain this, so none may stay scheduled. Late answers of the store are
// caught separately, by the weak copies of alive.
Table::~Table() {
    for (auto id : timers) {
        if (id != 0) services.timers.Cancel(id);
    }
}

// ---- helpers ------------------------------------------------------------------------------------------------

int Table::SeatOf(const std::string& playerId) const {
    for (int s = 0; s < SEAT_COUNT; ++s) {
        if (seats[static_cast<size_t>(s)] && seats[static_cast<size_t>(s)]->info.playerId == playerId) return s;
    }
    return -1;
}

int Table::SeatedCount() const {
    return static_cast<int>(std::count_if(seats.begin(), seats.end(), [](const auto& s) { return s.has_value(); }));
}

int Table::HumanCount() const {
    return static_cast<int>(
        std::count_if(seats.begin(), seats.end(), [](const auto& s) { return s.has_value() && !s->isBot; }));
}

// Reads the clock when called, so a builder should be made for the moment its message is sent and
// not kept across a wait.
TableMessageBuilder Table::Builder() const {
    return TableMessageBuilder(config, seats, round, services.timers.Now());
}

std::vector<std::string> Table::Humans(const std::string& except) const {
    std::vector<std::string> ids;
    for (const auto& s : seats) {
        if (s && !s->isBot && s->info.playerId != except) ids.push_back(s->info.playerId);
    }
    return ids;
}

// make does not run when no human is seated, so it must not do anything the game depends on.
void Table::ToAll(const std::function<nlohmann::json()>& make) {
    // Tables of bots alone build no messages.
    auto humans = Humans();
    if (humans.empty()) return;
    auto message = make();
    ToSome(humans, message);
    NoteHold(message.value("responseMessage", ""));
}

void Table::ToSome(const std::vector<std::string>& playerIds, const nlohmann::json& message) {
    // One broadcast for everyone the message shows nothing of their own; the others get their own copy.
    std::vector<std::string> same;
    for (const auto& id : playerIds) {
        const int seat = SeatOf(id);
        auto own = seat >= 0 ? GuestNames::ForViewer(message, At(seat).info) : std::nullopt;
        if (own)
            services.transport.Send(id, *own);
        else
            same.push_back(id);
    }
    if (!same.empty()) services.transport.Broadcast(same, message);
}

// Holds add up, because clients show one message after the other. At second 10, with clients busy
// until 12, a hold of 3 gives 15; had they been idle since 8, it would give 13.
void Table::NoteHold(const std::string& kind) {
    const double hold = TableMessageBuilder::HoldTime(kind);
    clientsBusyUntil = std::max(clientsBusyUntil, services.timers.Now()) + hold;
}

// Added to turn deadlines, bot moves and the next start, so that the time clients spend showing
// earlier messages is not taken from a player.
double Table::ClientLag() const {
    return std::max(0.0, clientsBusyUntil - services.timers.Now());
}

// Takes the player and not a seat, so that Leave can still write to someone whose seat is already
// empty.
void Table::ToPlayer(const TablePlayer& player, const nlohmann::json& message) {
    if (player.isBot) return;
    auto own = GuestNames::ForViewer(message, player.info);
    services.transport.Send(player.info.playerId, own ? *own : message);
}

void Table::WelcomeAll() {
    for (const auto& seat : seats) {
        if (seat && !seat->isBot) ToPlayer(*seat, Builder().NewPlayersConnected(seat->info.playerId));
    }
}

// A slot holds one timer, and scheduling it again replaces the one before.
void Table::Schedule(Slot slot, double seconds, std::function<void()> callback) {
    CancelTimer(slot);
    const auto i = static_cast<size_t>(slot);
    timers[i] = services.timers.After(seconds, [this, i, callback = std::move(callback)] {
        // Cleared before the callback runs: the callback may schedule the same slot again, and
        // MaybeStart and MaybeAddBot read a nonzero id as a timer still waiting.
        timers[i] = 0;
        callback();
    });
}

void Table::CancelTimer(Slot slot) {
    auto& id = timers[static_cast<size_t>(slot)];
    if (id != 0) services.timers.Cancel(id);
    id = 0;
}

// Players still seated are read from their seats, and those who left from round.leavers. A game
// that waits for the store before its pay-out still counts; otherwise the result is empty.
std::vector<PotEntry> Table::RunningPot() const {
    std::vector<PotEntry> pot;
    if (!round.Running() && !round.concluding) return pot;
    for (const auto& s : seats) {
        if (s && s->inGame) pot.push_back(PotEntry{round.potId, s->info.playerId, s->staked, s->creditsUsed});
    }
    pot.insert(pot.end(), round.leavers.begin(), round.leavers.end());
    return pot;
}

// ---- seating ------------------------------------------------------------------------------------------------

bool Table::Join(const PlayerInfo& player) {
    if (player.playerId.empty()) return false;
    const int seat = SeatOf(player.playerId);
    // Maintenance keeps newcomers out, but a player who already has a seat may still return to it.
    if (seat < 0) return !maintenance && Seat(player, false);
    // A return: the seat and any running game are kept; the player gets the whole table again.
    auto& p = At(seat);
    p.info = player;
    // Takes back the mark that Disconnect set during a game; otherwise DropDisconnected would
    // empty the seat when the game ends.
    p.connected = true;
    ToPlayer(p, Builder().GetTableInfo());
    WelcomeAll();
    return true;
}

bool Table::SeatBot(const PlayerInfo& bot) {
    return !maintenance && Seat(bot, true);
}

// Takes the lowest free seat. The checks come before the seat is written, so false leaves the
// table unchanged, and the seat is written before the messages, because the builder reads the
// seats.
bool Table::Seat(const PlayerInfo& player, bool isBot) {
    if (SeatOf(player.playerId) >= 0) return false;
    int free = -1;
    for (int s = 0; s < SEAT_COUNT && free < 0; ++s) {
        if (!seats[static_cast<size_t>(s)]) free = s;
    }
    auto balance = services.balances.Get(player.playerId);
    if (free < 0 || !balance) return false;
    TablePlayer p;
    p.info = player;
    p.isBot = isBot;
    p.position = free;
    p.balance = balance->chips;
    p.credits = balance->credits;
    seats[static_cast<size_t>(free)] = p;
    if (services.lobby != nullptr) services.lobby->Seated(player.playerId, *this);
    ToPlayer(p, Builder().GetTableInfo());
    WelcomeAll();
    MaybeStart();
    MaybeAddBot();
    return true;
}

// Brings one bot per delay. Seating a bot calls this again, so the table fills step by step: with
// botFillTo 3 and one human, two bots come, one delay apart. A bot that is already on its way is
// not scheduled twice.
void Table::MaybeAddBot() {
    if (!config.botsEnabled || services.bots == nullptr || maintenance || HumanCount() == 0 ||
        SeatedCount() >= std::min(config.botFillTo, SEAT_COUNT) || timers[static_cast<size_t>(Slot::BotJoin)] != 0) {
        return;
    }
    Schedule(Slot::BotJoin, config.botJoinDelay, [this] { AddBot(); });
}

void Table::AddBot() {
    // Asked again, because players may have come or gone during the delay.
    if (HumanCount() == 0 || SeatedCount() >= std::min(config.botFillTo, SEAT_COUNT)) return;
    // Skip bots that cannot afford a few games here; they go back to the pool.
    std::vector<PlayerInfo> skipped;
    std::optional<PlayerInfo> chosen;
    // Rejected bots are set aside until the search is over. If they were returned at once, Take
    // could hand out the same one again and the loop might never end.
    while (!chosen) {
        auto bot = services.bots->Take();
        if (!bot) break;
        auto balance = services.balances.Get(bot->playerId);
        // With a boot of 50, a bot needs 50 * 20 = 1000 chips.
        if (balance && balance->chips >= config.bootAmount * BOT_MIN_BOOTS)
            chosen = bot;
        else
            skipped.push_back(*bot);
    }
    for (const auto& bot : skipped)
        services.bots->Return(bot);
    // Seat can still refuse, and a bot that got no seat must go back or the pool would lose it.
    if (chosen && !Seat(*chosen, true)) services.bots->Return(*chosen);
}

// ---- between games ------------------------------------------------------------------------------------------

void Table::MaybeStart() {
    // A start that is already scheduled keeps its time, so later arrivals do not push it back.
    // With startDelay 5, nextGameDelay 3 and a client lag of 6, the wait is max(5, 6 + 3) = 9
    // seconds.
    if (maintenance || round.phase != RoundPhase::Waiting || SeatedCount() < 2 ||
        timers[static_cast<size_t>(Slot::Start)] != 0) {
        return;
    }
    // A new table waits startDelay for more players; after a game the clients first show its end.
    Schedule(Slot::Start, std::max(config.startDelay, ClientLag() + config.nextGameDelay), [this] { StartGame(); });
}

void Table::StartGame() {
    if (maintenance || round.phase != RoundPhase::Waiting) return;
    // No new timer is needed: Track calls StartGame again when the last open settlement has been
    // answered.
    if (settlementsPending > 0) {
        // The balances read below must include the last game's pay-out.
        startWhenSettled = true;
        return;
    }
    for (int s = 0; s < SEAT_COUNT; ++s) {
        // Tested anew for each seat, since a Leave in this loop can empty others as well: when the
        // last human goes, the bots may follow.
        if (!seats[static_cast<size_t>(s)]) continue;
        auto& p = At(s);
        auto balance = services.balances.Get(p.info.playerId);
        if (balance) {
            p.balance = balance->chips;
            p.credits = balance->credits;
        }
        const bool leaveBot = p.isBot && HumanCount() == 0 && !config.botsStayWithoutHumans;
        // A player for whom the store has no balance leaves in the same way as one who cannot pay
        // the boot.
        if (!balance || p.balance < config.bootAmount)
            Leave(s, LeaveKind::OutOfChips);
        else if (leaveBot)
            Leave(s, LeaveKind::Leave);
    }
    if (SeatedCount() < 2) {
        MaybeAddBot();
        return;
    }
    int dealer = round.dealer;
    do {
        // Moves to the next occupied seat. With 5 seats, dealer 3 and seats 4 and 0 empty, it
        // passes 4 and 0 and stops at 1. At least two players are seated here, so the loop ends.
        dealer = (dealer + 1 + SEAT_COUNT) % SEAT_COUNT;
    } while (!seats[static_cast<size_t>(dealer)]);
    // Wipes what the last game left behind; only the dealer is carried over, as the next deal
    // counts on from there.
    round = GameRound{};
    round.dealer = dealer;
    if (!config.IsVariation()) {
        Deal();
        return;
    }
    round.phase = RoundPhase::ChoosingVariation;
    round.chooser = dealer;
    ToAll([&] { return Builder().SelectVariations(dealer); });
    // Measured after the message was sent, so its own hold time is part of the lag. If no choice
    // comes in time, a random one is made.
    round.deadline = services.timers.Now() + ClientLag() + config.variationTimer + config.timerGrace;
    Schedule(Slot::Variation, round.deadline - services.timers.Now(),
             [this] { ChooseVariation(VARIATIONS[brain.Pick(4)]); });
    // The Variation timer stays in place behind the bot's own one. Whichever fires first cancels
    // the other in ChooseVariation.
    if (At(dealer).isBot) {
        Schedule(Slot::BotAct, ClientLag() + brain.Delay(config.botMinDelay, config.botMaxDelay),
                 [this] { ChooseVariation(VARIATIONS[brain.Pick(4)]); });
    }
}

// The chooser's event, the time limit, a bot's timer and the chooser's leaving all end here. The
// phase test lets the first of them through, so the cards are dealt once.
void Table::ChooseVariation(Variation variation) {
    if (round.phase != RoundPhase::ChoosingVariation) return;
    CancelTimer(Slot::Variation);
    CancelTimer(Slot::BotAct);
    round.variation = variation;
    ToAll([&] { return Builder().SetVariations(); });
    Deal();
}

void Table::Deal() {
    std::vector<int> ready;
    // Starting at the seat after the dealer puts ready, and later dealt, in playing order, so
    // dealt.front() has the first turn.
    for (int i = 1; i <= SEAT_COUNT; ++i) {
        const int s = (round.dealer + i) % SEAT_COUNT;
        // Someone who sat down after the balance check and cannot pay the boot waits for the next game.
        if (seats[static_cast<size_t>(s)] && At(s).Chips() >= config.bootAmount) ready.push_back(s);
    }
    const auto deck = services.decks.NextDeck();
    // Each player gets three cards, so 4 players need a deck of at least 12. If cards or paying
    // players are short, the table goes back to Waiting and a new start is scheduled.
    if (ready.size() < 2 || deck.size() < ready.size() * 3) {
        round.phase = RoundPhase::Waiting;
        MaybeStart();
        return;
    }
    round.phase = RoundPhase::Betting;
    // Never the id of a game called off before it began: answers about that one may still come.
    round.potId = tableId + "/" + std::to_string(++potsOpened);
    round.stake = config.bootAmount;
    // A boot the store refuses at once (spent elsewhere since the balance was read) keeps its player out.
    std::vector<int> dealt;
    for (int s : ready) {
        At(s).ClearGame();
        // Only a definite no keeps a player out. An empty answer means that the store will reply
        // later; the player is dealt in, and StakeRefused corrects the game if the reply is a
        // refusal.
        if (Escrow(PotEntry{round.potId, At(s).info.playerId, config.bootAmount, 0}) != std::optional(false))
            dealt.push_back(s);
    }
    // The game is called off, and boots that did go through are refunded. The pot id is copied
    // before the round is reset, and answers that still come for it no longer match round.potId.
    // The refund counts as an open settlement, so the next start waits for it.
    if (dealt.size() < 2) {
        const std::string potId = round.potId;
        const int dealer = round.dealer;
        round = GameRound{};
        round.dealer = dealer;
        RefundPot(potId);
        MaybeStart();
        return;
    }
    for (size_t j = 0; j < dealt.size(); ++j) {
        auto& p = At(dealt[j]);
        p.inGame = true;
        // The cards follow the order in dealt, not the seat number: the second player, j = 1, gets
        // cards 3, 4 and 5 of the deck.
        p.cards = {deck[3 * j], deck[3 * j + 1], deck[3 * j + 2]};
        p.handValue = evaluator.Evaluate(p.cards, round.variation);  // the variation is chosen before the deal
        p.staked = config.bootAmount;
        p.lastAmount = config.bootAmount;
        // Includes boots the store has not answered yet; StakeRefused takes a refused one out
        // again.
        round.pot += config.bootAmount;
    }
    ToAll([&] { return Builder().StartGame(dealt); });
    ToAll([&] { return Builder().ActiveUsersOnTable(); });
    BeginTurn(dealt.front());
}

// ---- betting ------------------------------------------------------------------------------------------------

int Table::PlayersIn() const {
    return static_cast<int>(
        std::count_if(seats.begin(), seats.end(), [](const auto& s) { return s.has_value() && s->Playing(); }));
}

// The search goes all the way round and ends at the seat itself. It returns that seat when nobody
// else is playing, and -1 when no one is. The starting seat may be packed or empty.
int Table::NextIn(int seat) const {
    for (int i = 1; i <= SEAT_COUNT; ++i) {
        const int s = (seat + i) % SEAT_COUNT;
        if (seats[static_cast<size_t>(s)] && seats[static_cast<size_t>(s)]->Playing()) return s;
    }
    return -1;
}

int Table::PreviousIn(int seat) const {
    for (int i = 1; i <= SEAT_COUNT; ++i) {
        // Adding SEAT_COUNT keeps the remainder from going negative: with 5 seats, one step back
        // from seat 0 is (0 - 1 + 5) % 5 = 4.
        const int s = (seat - i + SEAT_COUNT) % SEAT_COUNT;
        if (seats[static_cast<size_t>(s)] && seats[static_cast<size_t>(s)]->Playing()) return s;
    }
    return -1;
}

void Table::BeginTurn(int seat) {
    round.turn = seat;
    ToAll([&] { return Builder().UserTurn(seat); });
    // Read after the turn message, whose hold time is then included. With a lag of 2, maxTimer 20
    // and timerGrace 1, the timer fires 23 seconds from now.
    round.turnStarted = services.timers.Now() + ClientLag();
    round.deadline = round.turnStarted + config.maxTimer + config.timerGrace;
    Schedule(Slot::Turn, round.deadline - services.timers.Now(), [this] { TurnTimedOut(); });
    if (At(seat).isBot) ScheduleBotTurn(seat);
}

void Table::AdvanceFrom(int seat) {
    const int next = NextIn(seat);
    if (next >= 0) BeginTurn(next);
}

void Table::TurnTimedOut() {
    if (round.phase != RoundPhase::Betting) return;
    const int seat = round.turn;
    // The first missed turn packs the player and the second takes the seat. TakeStake and Pack set
    // the count back to 0, so a player who acts in between starts afresh.
    if (++At(seat).missedTurns >= 2)
        Leave(seat, LeaveKind::BootedOut);
    else
        PackAndContinue(seat);
}

// Takes the whole stake or nothing: a false leaves player, pot and turn timer as they were. On
// success the turn timer is stopped here, because the player has acted.
bool Table::TakeStake(TablePlayer& player, int64_t amount, int64_t credits) {
    if (amount <= 0 || amount > player.Chips() || credits > player.Credits()) return false;
    // An answer still to come counts as a yes for now, so play goes on without waiting for the
    // store.
    if (Escrow(PotEntry{round.potId, player.info.playerId, amount, credits}) == std::optional(false)) return false;
    player.staked += amount;
    player.creditsUsed += credits;
    player.lastAmount = amount;
    ++player.bets;
    player.missedTurns = 0;
    round.pot += amount;
    CancelTimer(Slot::Turn);
    return true;
}

// Returns the store's answer if it came during the call. Otherwise the result is empty, the stake
// counts as pending, and the answer goes to StakeAnswered later. The callback and this method
// share call, whose returned flag tells the two cases apart.
std::optional<bool> Table::Escrow(const PotEntry& stake) {
    struct Call {
        bool returned = false;
        std::optional<bool> answer;
    };
    auto call = std::make_shared<Call>();
    // The answer may come after the table is destroyed, so the callback tests this weak copy
    // before it uses the table.
    std::weak_ptr<bool> table = alive;
    services.balances.Stake(stake, [this, table, call, stake](bool committed) {
        if (!call->returned) {
            call->answer = committed;
            return;
        }
        if (!table.expired()) StakeAnswered(stake, committed);
    });
    call->returned = true;
    if (!call->answer) ++round.pendingStakes;
    return call->answer;
}

void Table::StakeAnswered(const PotEntry& stake, bool committed) {
    if (stake.potId != round.potId) return;  // a game called off before it began; its escrow went back
    // Counted down first, so that a Finish set off by the refusal sees how many answers are really
    // open. The refusal is then worked in before Conclude, as it may pack a winner.
    --round.pendingStakes;
    if (!committed) StakeRefused(stake);
    if (round.pendingStakes == 0 && round.concluding) Conclude();
}

void Table::StakeRefused(const PotEntry& stake) {
    // A spend elsewhere was committed first and the player could not cover the stake: it never enters the pot,
    // and the player is out of the game as by a pack. What was played in between stands.
    round.pot -= stake.chips;
    const int seat = SeatOf(stake.playerId);
    // The player left during the game, and may even sit here again without being in it. The stake
    // is then booked under round.leavers, and the correction belongs there.
    if (seat < 0 || !At(seat).inGame) {
        for (auto& leaver : round.leavers) {
            if (leaver.playerId != stake.playerId) continue;
            leaver.chips -= stake.chips;
            leaver.credits -= stake.credits;
            break;
        }
        return;
    }
    auto& p = At(seat);
    p.staked -= stake.chips;
    p.creditsUsed -= stake.credits;
    // Already packed: correcting the amounts is enough.
    if (!p.Playing()) return;
    // The game is over and waits for the store. Packing is enough, since Conclude looks at the
    // winners again.
    if (round.concluding) {
        Fold(seat);
        return;
    }
    // The turn has come round to the player whose earlier stake was refused, so this counts as
    // packing on that turn.
    if (round.phase == RoundPhase::Betting && round.turn == seat) {
        PackAndContinue(seat);
        return;
    }
    // Read before the phase is set back, because the turn has to be passed on afterwards only if a
    // side show was broken off.
    const bool inSideShow = round.phase == RoundPhase::SideShow && (round.asker == seat || round.asked == seat);
    const int asker = round.asker;
    if (inSideShow) {
        CancelTimer(Slot::SideShow);
        CancelTimer(Slot::BotAct);
        round.phase = RoundPhase::Betting;
    }
    Fold(seat);
    // When somebody else is on turn, a fold that leaves several players changes nothing more: the
    // current turn and its timer go on.
    if (PlayersIn() == 1)
        Finish({NextIn(seat)}, false);
    else if (inSideShow)
        AdvanceFrom(asker == seat ? seat : asker);
}

// The order decides which reason is heard: during a side show, a packed player is told NotPlaying
// and not SideShowPending. The seat must be occupied.
Refusal Table::TurnRefusal(int seat) const {
    if (round.phase == RoundPhase::ChoosingVariation) return Refusal::ChoosingVariation;
    if (!round.Running()) return Refusal::NoGame;
    if (!seats[static_cast<size_t>(seat)]->Playing()) return Refusal::NotPlaying;
    if (round.phase == RoundPhase::SideShow) return Refusal::SideShowPending;
    return round.turn == seat ? Refusal::None : Refusal::NotYourTurn;
}

// Does not ask whose turn it is, so a player may look at any time while still in the game.
Refusal Table::ViewCards(int seat) {
    auto& p = At(seat);
    if (round.phase == RoundPhase::ChoosingVariation) return Refusal::ChoosingVariation;
    if (!round.Running()) return Refusal::NoGame;
    if (!p.Playing()) return Refusal::NotPlaying;
    if (p.seen) return Refusal::AlreadySeen;
    p.seen = true;
    // The player gets the version made with true, the others the one made with false, and the hold
    // time is not noted for either.
    ToPlayer(p, Builder().ViewCards(seat, true));
    if (config.IsVariation()) ToPlayer(p, Builder().ViewCardsVar(seat));
    if (auto others = Humans(p.info.playerId); !others.empty()) {
        ToSome(others, Builder().ViewCards(seat, false));
    }
    ToAll([&] { return Builder().ActiveUsersOnTable(); });
    return Refusal::None;
}

Refusal Table::Chaal(int seat, int multiplier) {
    if (multiplier != 1 && multiplier != 2) return Refusal::Unreadable;
    if (auto refusal = TurnRefusal(seat); refusal != Refusal::None) return refusal;
    auto& p = At(seat);
    // blindCount grows with each accepted blind bet, so with maxBlind 4 the fifth is refused until
    // the cards are seen.
    if (!p.seen && p.blindCount >= config.maxBlind) return Refusal::MustSeeCards;
    const int64_t newStake = round.stake * multiplier;
    // Only a raise is held to the limit: with a stake of 100 and a limit of 150, doubling to 200
    // is refused while a plain chaal at 100 goes on. A limit of 0 means there is none.
    if (config.chaalAmountLimit > 0 && newStake > config.chaalAmountLimit && multiplier > 1) {
        return Refusal::OverChaalLimit;
    }
    // The amount is worked out from the stake before the raise and the multiplier. round.stake
    // changes only after the chips are taken, so a refused bet does not raise it for the others.
    if (!TakeStake(p, TableMessageBuilder::ChaalAmount(p, round.stake, multiplier))) return Refusal::NotEnoughChips;
    round.stake = newStake;
    if (!p.seen) ++p.blindCount;
    ToAll([&] { return Builder().PlayChaal(seat); });
    // A pot that has reached the limit ends the game here, and the hands of all who are still in
    // are compared. A limit of 0 switches this off.
    if (config.tableAmountLimit > 0 && round.pot >= config.tableAmountLimit)
        PotLimitShowdown();
    else
        AdvanceFrom(seat);
    return Refusal::None;
}

// Packing by choice clears the missed turns. A time-out goes to PackAndContinue directly and keeps
// its count.
Refusal Table::Pack(int seat) {
    if (auto refusal = TurnRefusal(seat); refusal != Refusal::None) return refusal;
    At(seat).missedTurns = 0;
    PackAndContinue(seat);
    return Refusal::None;
}

// Meant for the player on turn, because it stops the timers of that turn.
void Table::PackAndContinue(int seat) {
    CancelTimer(Slot::Turn);
    CancelTimer(Slot::BotAct);
    Fold(seat);
    // With one player left, NextIn finds the winner starting from the packed seat, and no cards
    // are shown.
    if (PlayersIn() == 1)
        Finish({NextIn(seat)}, false);
    else
        AdvanceFrom(seat);
}

Refusal Table::Show(int seat) {
    if (auto refusal = TurnRefusal(seat); refusal != Refusal::None) return refusal;
    if (PlayersIn() != 2) return Refusal::ShowNeedsTwo;
    auto& p = At(seat);
    if (!TakeStake(p, TableMessageBuilder::ChaalAmount(p, round.stake, 1))) return Refusal::NotEnoughChips;
    // Exactly two are playing, so the next one is the opponent. The stake has been paid before the
    // hands are compared.
    const int other = NextIn(seat);
    ToAll([&] { return Builder().UserShow(seat, other); });
    const bool askerWins = Showdown::AskerWins(p.handValue, At(other).handValue, round.variation);
    Finish({askerWins ? seat : other}, true);
    return Refusal::None;
}

// Shared by the asked and the forced side show. Callers have made sure that at least three are
// playing, so target is a real seat. With a pot of 900, a stake of 100 and a limit of 1000 the
// answer is OverPotLimit.
Refusal Table::SideShowRefusal(int seat, int target, int64_t amount) const {
    if (!seats[static_cast<size_t>(seat)]->seen) return Refusal::SideShowUnseen;
    if (!seats[static_cast<size_t>(target)]->seen) return Refusal::SideShowPreviousBlind;
    // A stake that reaches the pot limit is a chaal: it ends the game with everyone's cards.
    if (config.tableAmountLimit > 0 && round.pot + amount >= config.tableAmountLimit) return Refusal::OverPotLimit;
    return Refusal::None;
}

// Asking costs a stake, which stays in the pot even if the side show is declined. While the phase
// is SideShow, round.turn stays with the asker and TurnRefusal blocks all moves that need the
// turn.
Refusal Table::SideShow(int seat) {
    if (auto refusal = TurnRefusal(seat); refusal != Refusal::None) return refusal;
    if (PlayersIn() < 3) return Refusal::SideShowNeedsThree;
    auto& p = At(seat);
    const int target = PreviousIn(seat);
    const int64_t amount = TableMessageBuilder::ChaalAmount(p, round.stake, 1);
    if (auto refusal = SideShowRefusal(seat, target, amount); refusal != Refusal::None) return refusal;
    if (!TakeStake(p, amount)) return Refusal::NotEnoughChips;
    CancelTimer(Slot::BotAct);
    round.phase = RoundPhase::SideShow;
    round.asker = seat;
    round.asked = target;
    round.sideShowStarted = services.timers.Now() + ClientLag();
    ToAll([&] { return Builder().SideShow(seat, target); });
    round.deadline = round.sideShowStarted + config.ssmaxTimer + config.timerGrace;
    // No answer in time counts as a decline.
    Schedule(Slot::SideShow, round.deadline - services.timers.Now(), [this, target] { AnswerSideShow(target, false); });
    if (At(target).isBot) {
        // The bot answers on its own timer, well inside or beyond the limit as its delay falls;
        // phase and target are checked again when it fires.
        Schedule(Slot::BotAct, ClientLag() + brain.Delay(config.botMinDelay, config.botMaxDelay), [this, target] {
            if (round.phase != RoundPhase::SideShow || round.asked != target) return;
            const auto& bot = At(target);
            AnswerSideShow(target, config.botsSteady || brain.AcceptSideShow(bot.handValue, round.variation));
        });
    }
    return Refusal::None;
}

// Events, the time limit and bots all answer here. The first one changes the phase, and a later
// one gets NoSideShowAsked.
Refusal Table::AnswerSideShow(int seat, bool accept) {
    if (round.phase != RoundPhase::SideShow || round.asked != seat) return Refusal::NoSideShowAsked;
    CancelTimer(Slot::SideShow);
    CancelTimer(Slot::BotAct);
    const int asker = round.asker;
    round.phase = RoundPhase::Betting;
    if (!accept) {
        ToAll([&] { return Builder().SideShowDecline(asker, seat); });
        // The asker made the move, so the turn goes on from the asker's seat and not from that of
        // the player who answered.
        AdvanceFrom(asker);
        return Refusal::None;
    }
    // The parties see each other's cards; the rest of the table only learns the outcome.
    const std::vector<std::string> parties = {At(asker).info.playerId, At(seat).info.playerId};
    std::vector<std::string> others;
    for (const auto& id : Humans()) {
        if (id == parties[0] || id == parties[1]) {
            ToPlayer(At(SeatOf(id)), Builder().SideShowAccept(asker, seat, true));
        } else {
            others.push_back(id);
        }
    }
    if (!others.empty()) ToSome(others, Builder().SideShowAccept(asker, seat, false));
    const bool askerWins = Showdown::AskerWins(At(asker).handValue, At(seat).handValue, round.variation);
    ToAll([&] { return Builder().SideShowWinner(askerWins ? asker : seat); });
    Fold(askerWins ? seat : asker);
    // Counts from the asker even when the asker has just packed, as NextIn needs no player at its
    // starting seat.
    AdvanceFrom(asker);
    return Refusal::None;
}

// Nobody is asked, so the phase stays Betting and the hands are compared at once. It costs
// config.forceDeduct credits on top of the normal stake.
Refusal Table::ForceSideShow(int seat) {
    if (auto refusal = TurnRefusal(seat); refusal != Refusal::None) return refusal;
    if (PlayersIn() < 3) return Refusal::SideShowNeedsThree;
    auto& p = At(seat);
    const int target = PreviousIn(seat);
    const int64_t amount = TableMessageBuilder::ChaalAmount(p, round.stake, 1);
    if (auto refusal = SideShowRefusal(seat, target, amount); refusal != Refusal::None) return refusal;
    // TakeStake would also refuse missing credits, but the player would then read that chips are
    // short.
    if (p.Credits() < config.forceDeduct) return Refusal::NotEnoughCredits;
    if (!TakeStake(p, amount, config.forceDeduct)) return Refusal::NotEnoughChips;
    CancelTimer(Slot::BotAct);
    At(target).forced = true;
    const std::string forcedId = At(target).info.playerId;
    std::vector<std::string> others;
    for (const auto& id : Humans()) {
        if (id == p.info.playerId || id == forcedId)
            ToPlayer(At(SeatOf(id)), Builder().ForceSideShow(seat, target, true));
        else
            others.push_back(id);
    }
    if (!others.empty()) ToSome(others, Builder().ForceSideShow(seat, target, false));
    // ToPlayer and ToSome note no hold time, so it is added here, once for the whole table.
    if (HumanCount() > 0) NoteHold("force_side_show");
    const bool forcerWins = Showdown::AskerWins(p.handValue, At(target).handValue, round.variation);
    ToAll([&] { return Builder().ForceSideShowWinner(forcerWins ? seat : target); });
    Fold(forcerWins ? target : seat);
    AdvanceFrom(seat);
    return Refusal::None;
}

// Only marks the player and tells the table. The stake stays in the pot, and the caller has to
// decide whether the game ends or the turn moves.
void Table::Fold(int seat) {
    At(seat).packed = true;
    ToAll([&] { return Builder().Pack(seat); });
    ToAll([&] { return Builder().ActiveUsersOnTable(); });
}

std::vector<int> Table::SeatsIn() const {
    std::vector<int> in;
    for (int i = 1; i <= SEAT_COUNT; ++i) {
        const int s = (round.dealer + i) % SEAT_COUNT;
        if (seats[static_cast<size_t>(s)] && seats[static_cast<size_t>(s)]->Playing()) in.push_back(s);
    }
    return in;
}

// BestHands gives positions in hands, which are the same as in the list of seats. Equal hands can
// give several winners.
std::vector<int> Table::BestOf(const std::vector<int>& in) const {
    std::vector<HandValue> hands;
    for (int s : in)
        hands.push_back(seats[static_cast<size_t>(s)]->handValue);
    std::vector<int> winners;
    for (size_t i : Showdown::BestHands(hands, round.variation))
        winners.push_back(in[i]);
    return winners;
}

void Table::PotLimitShowdown() {
    const auto in = SeatsIn();
    ToAll([&] { return Builder().PotLimitOver(in); });
    Finish(BestOf(in), true);
}

// Every ending comes through here. It stops the timers of the game, then pays out at once or
// leaves that to Conclude.
void Table::Finish(std::vector<int> winners, bool showdown) {
    CancelTimer(Slot::Turn);
    CancelTimer(Slot::SideShow);
    CancelTimer(Slot::BotAct);
    // The Finished phase and a turn of -1 stop further moves while the game waits; StakeAnswered
    // calls Conclude after the last answer.
    if (round.pendingStakes > 0) {
        // The store has not answered every stake yet; a refusal among them may change who wins.
        round.concluding = GameRound::Ending{std::move(winners), showdown};
        round.phase = RoundPhase::Finished;
        round.turn = -1;
        return;
    }
    PayOut(std::move(winners), showdown);
}

void Table::Conclude() {
    // Taken out before the pay-out, so that nothing that follows still sees a game waiting to end.
    auto ending = std::move(*round.concluding);
    round.concluding.reset();
    std::vector<int> winners;
    for (int w : ending.winners) {
        if (seats[static_cast<size_t>(w)] && At(w).Playing()) winners.push_back(w);
    }
    if (winners.empty()) {
        // The winners were packed by a refused stake or left: the best of those still in wins.
        const auto in = SeatsIn();
        // Cards are shown only when there are two or more hands to compare. If nobody is left,
        // winners stays empty and PayOut refunds the pot.
        ending.showdown = in.size() > 1;
        if (in.size() == 1) winners = in;
        if (in.size() > 1) winners = BestOf(in);
    }
    PayOut(std::move(winners), ending.showdown);
}

void Table::Track(const std::function<void(BalanceStore::Done)>& submit, std::function<void(bool)> then) {
    // Counted before the call, since the store may answer within it.
    ++settlementsPending;
    std::weak_ptr<bool> table = alive;
    submit([this, table, then = std::move(then)](bool committed) {
        if (table.expired()) return;
        --settlementsPending;
        // Runs before the count is tested: a refused pay-out submits its refund here, which raises
        // the count again, so the balances and the next start wait for the refund as well.
        if (then) then(committed);
        if (settlementsPending > 0) return;
        RefreshBalances();
        if (startWhenSettled) {
            startWhenSettled = false;
            StartGame();
        }
    });
}

void Table::RefundPot(const std::string& potId) {
    Track([this, potId](BalanceStore::Done done) { services.balances.RefundPot(potId, std::move(done)); }, {});
}

void Table::RefreshBalances() {
    for (auto& s : seats) {
        // The balance of a player in a game is the figure from before the stakes, which PayOut
        // corrects by the difference. A new reading could already lack those stakes and they would
        // be taken twice.
        if (!s || s->inGame) continue;
        if (auto balance = services.balances.Get(s->info.playerId)) {
            s->balance = balance->chips;
            s->credits = balance->credits;
        }
    }
}

// Books the result on the seats at once and sends it to the store, then clears the game and
// prepares the next. Without winners the escrow is refunded.
void Table::PayOut(std::vector<int> winners, bool showdown) {
    // The remainder chip goes to the first winner after the dealer.
    const int dealer = round.dealer;
    // Sorts by distance from the seat after the dealer: with 5 seats and dealer 3, seat 4 has
    // distance 0, seat 0 has 1 and the dealer has 4.
    std::sort(winners.begin(), winners.end(), [dealer](int a, int b) {
        return (a - dealer - 1 + 2 * SEAT_COUNT) % SEAT_COUNT < (b - dealer - 1 + 2 * SEAT_COUNT) % SEAT_COUNT;
    });
    if (showdown) ToAll([&] { return Builder().UserWinnerCard(winners); });
    const auto shares = winners.empty() ? std::vector<int64_t>{} : Showdown::SplitPot(round.pot, winners.size());

    // The stakes are in the escrow already: the pay-out moves it to the winners and closes it.
    GameSettlement payout{round.potId, {}};
    for (int s = 0; s < SEAT_COUNT; ++s) {
        if (!seats[static_cast<size_t>(s)] || !At(s).inGame) continue;
        auto& p = At(s);
        int64_t won = 0;
        for (size_t w = 0; w < winners.size(); ++w) {
            if (winners[w] == s) won = shares[w];
        }
        // Only winners go to the store, as the stakes have left the balances already. On the seat
        // both are booked: a balance of 1000 with 300 staked and 700 won becomes 1400.
        if (won > 0) payout.changes.push_back(BalanceChange{p.info.playerId, won, 0});
        // What the store holds once the pay-out is in; read back when it is.
        p.balance += won - p.staked;
        p.credits -= p.creditsUsed;
        p.olcWinnings += won - p.staked;
        p.staked = 0;
        p.creditsUsed = 0;
    }
    // Copied, because round may belong to the next game by the time the store answers.
    const std::string potId = round.potId;
    auto refund = [this, potId] { RefundPot(potId); };
    if (winners.empty()) {
        // Every stake left in the game was refused: what reached the escrow goes back.
        refund();
    } else {
        // A refused pay-out (an account gone) voids the game: everyone gets their stakes back.
        Track([this, payout](BalanceStore::Done done) { services.balances.Settle(payout, std::move(done)); },
              [refund](bool committed) {
                  if (!committed) refund();
              });
        ToAll([&] { return Builder().UserWinner(winners, round.pot); });
    }

    ++gamesPlayed;
    for (auto& s : seats) {
        if (s) s->ClearGame();
    }
    round.phase = RoundPhase::Finished;
    round.turn = -1;
    ToAll([&] { return Builder().GameFinished(); });
    ToAll([&] { return Builder().ActiveUsersOnTable(); });
    // The game counter moves only at OLC tables, since elsewhere the condition stops before the
    // increment.
    if (config.IsOlc() && ++olcGames >= config.olcGamesPerRound) SettleOlcRound();
    // Set before players are dropped: Leave sends idle bots away only in this phase, and
    // MaybeStart schedules nothing in another.
    round.phase = RoundPhase::Waiting;
    round.pot = 0;
    round.leavers.clear();
    // Players who lost their connection during the game kept their seats until now.
    DropDisconnected();
    if (maintenance) {
        SendAllAway();
        return;
    }
    MaybeStart();
    MaybeAddBot();
}

// Ranks the seated players with a net gain over the round's games. Equal gains keep the order of
// the seats, because the sort is stable.
void Table::SettleOlcRound() {
    olcGames = 0;
    std::vector<int> ranked;
    for (int s = 0; s < SEAT_COUNT; ++s) {
        if (seats[static_cast<size_t>(s)] && At(s).olcWinnings > 0) ranked.push_back(s);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [this](int a, int b) { return At(a).olcWinnings > At(b).olcWinnings; });
    // Pays no more places than there are prizes or winners: three prizes and two players with a
    // gain make two payments.
    ranked.resize(std::min(ranked.size(), config.olcPrizes.size()));
    // PayOut has already counted the game, so each round of this table gets a number of its own.
    GameSettlement prizes{tableId + "/olc/" + std::to_string(gamesPlayed), {}, true};
    for (size_t i = 0; i < ranked.size(); ++i)
        prizes.changes.push_back(BalanceChange{At(ranked[i]).info.playerId, config.olcPrizes[i], 0});
    for (auto& s : seats) {
        if (s) s->olcWinnings = 0;
    }
    if (prizes.changes.empty()) return;
    Track([this, prizes](BalanceStore::Done done) { services.balances.Settle(prizes, std::move(done)); },
          [this, prizes](bool committed) {
              if (!committed) return;
              std::vector<std::pair<const TablePlayer*, int64_t>> announced;
              for (const auto& prize : prizes.changes) {
                  // Looked up again by id, as the player may have left or changed seats before the
                  // store answered.
                  const int seat = SeatOf(prize.playerId);
                  if (seat < 0) continue;
                  At(seat).balance += prize.chips;
                  announced.emplace_back(&At(seat), prize.chips);
              }
              if (!announced.empty()) ToAll([&] { return Builder().OlcWinningAmount(announced); });
          });
}

// Builds the message without sending it, because the gateway has to direct it to one particular
// connection. Someone without a seat gets none.
std::optional<nlohmann::json> Table::SignedOutNotice(const std::string& playerId, const std::string& title,
                                                     const std::string& body) const {
    const int seat = SeatOf(playerId);
    if (seat < 0) return std::nullopt;
    const TablePlayer& player = *seats[static_cast<size_t>(seat)];
    auto message = Builder().SignedOut(player, title, body);
    auto own = GuestNames::ForViewer(message, player.info);
    return own ? *own : message;
}

// A game in progress is played to its end, and PayOut then sends everybody away. Otherwise the
// table is emptied at once.
void Table::SetMaintenance(bool on) {
    maintenance = on;
    if (!on) {
        MaybeStart();
        return;
    }
    CancelTimer(Slot::Start);
    CancelTimer(Slot::BotJoin);
    // Boots are taken only in Deal, so a round still choosing its variation can be dropped without
    // a refund.
    if (round.phase == RoundPhase::ChoosingVariation) {
        CancelTimer(Slot::Variation);
        CancelTimer(Slot::BotAct);
        round.phase = RoundPhase::Waiting;
    }
    if (!round.Running() && !round.concluding) SendAllAway();
}

void Table::Disconnect(const std::string& playerId) {
    const int seat = SeatOf(playerId);
    if (seat < 0 || At(seat).isBot) return;
    // The seat is kept while the game lasts, so the player can return through Join. Until then
    // missed turns run out on the timer, and DropDisconnected clears the seat after the game.
    if ((round.Running() || round.concluding) && At(seat).inGame) {
        At(seat).connected = false;
        return;
    }
    Leave(seat, LeaveKind::Leave);
}

void Table::DropDisconnected() {
    for (int s = 0; s < SEAT_COUNT; ++s) {
        if (seats[static_cast<size_t>(s)] && !At(s).connected) Leave(s, LeaveKind::Leave);
    }
}

void Table::SendAllAway() {
    for (int s = 0; s < SEAT_COUNT; ++s) {
        if (seats[static_cast<size_t>(s)]) Leave(s, LeaveKind::Maintenance);
    }
}

// ---- leaving ------------------------------------------------------------------------------------------------

void Table::Leave(int seat, LeaveKind kind) {
    // A copy, because the seat is emptied below while messages, lobby and bot pool still need the
    // player. The flags that follow also describe the game as it was before the seat went.
    const TablePlayer leaver = At(seat);
    const bool wasPlaying = round.Running() && leaver.Playing();
    const bool wasTurn = wasPlaying && round.turn == seat && round.phase == RoundPhase::Betting;
    const bool inSideShow = round.phase == RoundPhase::SideShow && (round.asker == seat || round.asked == seat);
    // The stake stays in the pot (and in its escrow).
    if (leaver.inGame && (leaver.staked > 0 || leaver.creditsUsed > 0))
        round.leavers.push_back(PotEntry{round.potId, leaver.info.playerId, leaver.staked, leaver.creditsUsed});
    // Emptied before anything is sent, so that the messages and the counts below no longer include
    // the leaver.
    seats[static_cast<size_t>(seat)].reset();
    if (services.lobby != nullptr) services.lobby->Unseated(leaver.info.playerId, *this);

    const bool mm = kind == LeaveKind::Maintenance;
    const auto builder = Builder();
    if (kind == LeaveKind::OutOfChips)
        ToPlayer(leaver, builder.OutOffChips(leaver, maintenance));
    else
        ToPlayer(leaver, builder.LeaveTable(leaver, kind == LeaveKind::BootedOut, mm));
    ToAll([&] { return builder.LeaveTable(leaver, false, false); });
    if (leaver.isBot && services.bots != nullptr) services.bots->Return(leaver.info);

    // The chooser has left: with two or more players a random variation keeps the game going,
    // otherwise the table waits again.
    if (round.phase == RoundPhase::ChoosingVariation && round.chooser == seat) {
        if (SeatedCount() >= 2) {
            ChooseVariation(VARIATIONS[brain.Pick(4)]);
        } else {
            CancelTimer(Slot::Variation);
            round.phase = RoundPhase::Waiting;
        }
    } else if (round.Running() && leaver.inGame) {
        if (wasPlaying) ToAll([&] { return Builder().ActiveUsersOnTable(); });
        // The last player still in takes the pot without showing cards.
        if (wasPlaying && PlayersIn() == 1) {
            Finish({NextIn(seat)}, false);
        } else if (inSideShow) {
            // Either party's leaving ends the side show. The asker has already staked, so the turn
            // goes on from the asker's seat.
            CancelTimer(Slot::SideShow);
            CancelTimer(Slot::BotAct);
            round.phase = RoundPhase::Betting;
            AdvanceFrom(round.asker == seat ? seat : round.asker);
        } else if (wasTurn) {
            // Needed only if the leaver was on turn; otherwise the current turn and its timer are
            // left alone.
            CancelTimer(Slot::Turn);
            CancelTimer(Slot::BotAct);
            AdvanceFrom(seat);
        }
    }
    // Comes after the game has moved on, so the lobby meets a table that has already settled the
    // departure.
    if (kind == LeaveKind::Switch && services.lobby != nullptr) services.lobby->SwitchTable(leaver.info, *this);
    if (round.phase == RoundPhase::Waiting && HumanCount() == 0 && !config.botsStayWithoutHumans) {
        // Bots keep no empty table busy; a running game is played out first.
        CancelTimer(Slot::Start);
        CancelTimer(Slot::BotJoin);
        // Each of these calls can reach this branch again and clear later seats, so every seat is
        // tested before use.
        for (int s = 0; s < SEAT_COUNT; ++s) {
            if (seats[static_cast<size_t>(s)] && At(s).isBot) Leave(s, LeaveKind::Leave);
        }
        return;
    }
    MaybeAddBot();
}

// ---- events -------------------------------------------------------------------------------------------------

bool Table::IsPlayerEvent(const std::string& event) {
    // Act treats any name it does not compare as leave_table. A name added here without a branch
    // there would cost the sender the seat.
    static constexpr const char* EVENTS[] = {
        "view_cards",        "play_chaal",      "pack",           "user_show",    "side_show",  "side_show_accept",
        "side_show_decline", "force_side_show", "set_variations", "send_message", "send_items", "leave_table",
        "switch_table"};
    return std::find(std::begin(EVENTS), std::end(EVENTS), event) != std::end(EVENTS);
}

// True means that the event was carried out. A refusal is told to the player and gives false, like
// an ignored event.
bool Table::HandleEvent(const std::string& playerId, const std::string& event, const std::string& body) {
    const int seat = SeatOf(playerId);
    // Strangers and events the table does not know get no answer.
    if (seat < 0 || !IsPlayerEvent(event)) return false;
    const Refusal refusal = Act(seat, event, body);
    if (refusal == Refusal::None) return true;
    Refuse(seat, event, refusal);
    return false;
}

void Table::RefuseUnreadable(const std::string& playerId, const std::string& event) {
    const int seat = SeatOf(playerId);
    if (seat >= 0 && IsPlayerEvent(event)) Refuse(seat, event, Refusal::Unreadable);
}

void Table::Refuse(int seat, const std::string& event, Refusal refusal) {
    // Only the actor hears it, so it holds no other client's queue.
    ToPlayer(At(seat), TableMessageBuilder::Refused(event, RefusalText(refusal)));
}

Refusal Table::Act(int seat, const std::string& event, const std::string& body) {
    if (event == "view_cards") return ViewCards(seat);
    if (event == "play_chaal") {
        auto multiplier = TableRequests::ParseMultiplier(body);
        return multiplier ? Chaal(seat, *multiplier) : Refusal::Unreadable;
    }
    if (event == "pack") return Pack(seat);
    if (event == "user_show") return Show(seat);
    if (event == "side_show") return SideShow(seat);
    if (event == "side_show_accept") return AnswerSideShow(seat, true);
    if (event == "side_show_decline") return AnswerSideShow(seat, false);
    if (event == "force_side_show") return ForceSideShow(seat);
    if (event == "set_variations") return SetVariation(seat, body);
    if (event == "send_message") return Chat(seat, body);
    if (event == "send_items") return Gift(seat, body);
    if (event == "switch_table") {
        if (auto refusal = SwitchRefusal(); refusal != Refusal::None) return refusal;
        Leave(seat, LeaveKind::Switch);
        return Refusal::None;
    }
    Leave(seat, LeaveKind::Leave);  // leave_table
    return Refusal::None;
}

Refusal Table::SetVariation(int seat, const std::string& body) {
    auto v = TableRequests::ParseVariation(body);
    if (!v) return Refusal::Unreadable;
    if (round.phase != RoundPhase::ChoosingVariation) return Refusal::NoVariationChoice;
    if (round.chooser != seat) return Refusal::NotTheChooser;
    ChooseVariation(*tp::server::ParseVariation(*v));
    return Refusal::None;
}

Refusal Table::SwitchRefusal() const {
    // Leaving first would strand the player: a private table has no sibling, and in maintenance no table seats.
    if (config.IsPrivate()) return Refusal::SwitchPrivate;
    if (maintenance) return Refusal::SwitchMaintenance;
    return Refusal::None;
}

Refusal Table::Chat(int seat, const std::string& body) {
    auto line = TableRequests::ParseChat(body);
    if (!line) return Refusal::Unreadable;
    // The line is said by the connection's own player, whatever id the body claims.
    if (line->playerId != At(seat).info.playerId) return Refusal::NotYourName;
    // size() counts bytes and not characters, so text in UTF-8 with accented letters reaches the
    // limit sooner.
    if (line->messages.size() > TableRequests::MAX_CHAT_BYTES) return Refusal::ChatTooLong;
    ToAll([&] { return Builder().SendMessage(At(seat), line->messages); });
    return Refusal::None;
}

Refusal Table::Gift(int seat, const std::string& body) {
    auto gift = TableRequests::ParseGift(body);
    if (!gift) return Refusal::Unreadable;
    // The giver must be the sender, and the receiver needs a seat here.
    if (gift->firstPerson != At(seat).info.playerId) return Refusal::NotYourName;
    if (SeatOf(gift->secondPerson) < 0) return Refusal::NotAtTable;
    ToAll([&] { return Builder().SendItems(*gift); });
    return Refusal::None;
}

// ---- bots ---------------------------------------------------------------------------------------------------

void Table::ScheduleBotTurn(int seat) {
    // A bot moves a human-like while after the clients have shown the turn.
    Schedule(Slot::BotAct, ClientLag() + brain.Delay(config.botMinDelay, config.botMaxDelay),
             [this, seat] { BotAct(seat); });
}

// Gathers what the bot may base its move on. The limits repeat those of the move methods, so that
// the bot seldom picks a move that would be refused.
BotView Table::ViewFor(int seat) const {
    const auto& p = *seats[static_cast<size_t>(seat)];
    BotView v;
    if (p.seen) v.hand = p.handValue;  // its own cards, and only once seen
    v.variation = round.variation;
    v.blindCount = p.blindCount;
    v.bets = p.bets;
    v.maxBlind = config.maxBlind;
    v.playersIn = PlayersIn();
    v.amount = TableMessageBuilder::ChaalAmount(p, round.stake, 1);
    v.chips = p.Chips();
    // The same rule as in Chaal: with a limit of 200, a stake of 100 may be doubled and one of 150
    // may not.
    v.canRaise = config.chaalAmountLimit == 0 || round.stake * 2 <= config.chaalAmountLimit;
    const int previous = PreviousIn(seat);
    // Leaves out the pot limit that SideShowRefusal also checks; BotAct handles a refusal for that
    // reason.
    v.canSideShow = v.playersIn >= 3 && p.seen && previous >= 0 && seats[static_cast<size_t>(previous)]->seen;
    v.canForce = v.canSideShow && p.Credits() >= config.forceDeduct;
    // Steady play applies only while a human is still in the game.
    v.steady = config.botsSteady &&
               std::any_of(seats.begin(), seats.end(), [](const auto& s) { return s && !s->isBot && s->Playing(); });
    return v;
}

void Table::BotAct(int seat) {
    // The turn, the phase or the seat may have changed since the timer was set, and the move is
    // then dropped.
    if (round.phase != RoundPhase::Betting || round.turn != seat || !seats[static_cast<size_t>(seat)]) return;
    Refusal done = Refusal::None;
    switch (brain.Decide(ViewFor(seat))) {
        case BotMove::ViewCards:
            ViewCards(seat);
            // Looking does not use up the turn, so the bot decides again after a pause, now
            // knowing its hand.
            Schedule(Slot::BotAct, BOT_SECOND_LOOK, [this, seat] { BotAct(seat); });
            return;
        case BotMove::Chaal:
            done = Chaal(seat, 1);
            break;
        case BotMove::Raise:
            done = Chaal(seat, 2);
            break;
        case BotMove::Pack:
            done = Pack(seat);
            break;
        case BotMove::Show:
            done = Show(seat);
            break;
        case BotMove::SideShow:
            done = SideShow(seat);
            break;
        case BotMove::ForceSideShow:
            done = ForceSideShow(seat);
            break;
    }
    // A refused move becomes a plain chaal, and if that is refused too, the bot packs. Otherwise
    // the table would wait for the turn to time out.
    if (done != Refusal::None && Chaal(seat, 1) != Refusal::None) Pack(seat);
}

}  // namespace tp::server
