#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"

namespace tp {

// Plays whole games at the table as a person would, only by pressing the scene's buttons: it looks at its cards
// now and then, stakes blind or seen, raises sometimes, packs, asks for shows and side shows, answers side-show
// requests, picks the variation when it deals at a variation table, says something in the chat and throws a gift once
// in a while. After the wanted number of games it leaves the table. A game that does not end within the time limit ends
// the run with a failure.
class TableAutoplay : public Component {
public:
    struct Options {
        int games = 1;
        // How long it looks at a new situation before it acts (game seconds).
        double thinkSeconds = 1.2;
        // The longest a game may take, from the previous game's end (or the arrival) to its own end.
        double gameTimeLimit = 240.0;
        std::uint32_t seed = 1;
        // Ends the run with a failure (a game that did not end in time).
        std::function<void(int exitCode, const std::string& why)> fail;
        // Each press, for the run's log; null: silent.
        std::function<void(const std::string& line)> log;
        // Games still to play, after each finished game (the lobby reads it when the table is left).
        std::function<void(int gamesLeft)> gamesLeft;
    };
    static constexpr int TIMEOUT_EXIT = 3;
    static constexpr const char* GAME_END = "game_finished";

    explicit TableAutoplay(Options options) : options_(std::move(options)), random_(options_.seed) {}

    // Every table message handled by the connection.
    void OnMessage(std::string_view kind);

    int GamesPlayed() const { return gamesPlayed_; }
    bool Leaving() const { return leaving_; }
    // What it did last, by button name (for tests and the log).
    const std::string& LastAction() const { return lastAction_; }

    std::string_view TypeName() const override { return "TableAutoplay"; }

protected:
    void Update() override;

private:
    enum class Situation { None, Waiting, Dialog, ChooseVariation, MyTurn, SideShowAsked, Leaving };
    Situation Observe() const;
    bool Active(std::string_view name) const;
    bool Usable(std::string_view name) const;
    bool Press(std::string_view name);
    bool PopupOpen(std::string_view name) const;
    bool Chance(double p);
    void PlayTurn();
    void Socialise();
    void Leave();

    Options options_;
    std::mt19937 random_;
    int gamesPlayed_ = 0;
    bool leaving_ = false;
    bool finished_ = false;
    Situation situation_ = Situation::None;
    double situationSince_ = 0.0;
    double lastActionAt_ = -1e9;
    double gameSince_ = 0.0;
    bool lookedThisTurn_ = false;
    double lastSocialAt_ = 0.0;
    std::string lastAction_;
};

}  // namespace tp
