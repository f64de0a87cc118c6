#pragma once

#include "andarbahar/CARD.h"
#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace tp {

class ABCardCell;
class ABPlayerCell;
class Button;
class Cards;
class Text;
class collectChip;

// The Andar Bahar table view: the player's cell, the joker and the cards of both sides, the bet totals and glows,
// the chip tokens and the status message. A driver plays a round through its operations; the view shows exactly
// the cards it is given and the winner it is told. Its own node stands for the dealer.
class ABPlayUI : public Component {
public:
    static inline ABPlayUI* Inst = nullptr;  // the live view
    static constexpr int ANDAR = 0;
    static constexpr int BAHAR = 1;

    ABPlayerCell* _localPlayer = nullptr;
    ABCardCell* _cardTemplate = nullptr;
    Text* waitingLbl = nullptr;  // its parent is the message box
    NodeHandle deckCardRef;
    std::vector<NodeHandle> gameCardRefs;  // joker, Andar, Bahar
    NodeHandle cardsParent;
    std::vector<NodeHandle> _cardGlowObj;  // by bet type
    std::vector<Text*> _totalBetTxt;       // by bet type; each parent is that side's bet area
    collectChip* _collectTemplate = nullptr;
    Button* abBackBtn = nullptr;
    Cards* cardFaces = nullptr;  // the deck's face pictures, by "type-rank"

    void InitPlayer(const nlohmann::json& _data);
    // "Game starting in " time, time - 1, ... 1 on real seconds; the way back is closed meanwhile.
    void RoundTimer(std::int32_t time);
    bool IsRoundTimerRunning() const;
    void GameLbl(const std::string& str, bool isActive, float autoHideTime);
    void updateTableAmount(const nlohmann::json& data);
    void indicateWinCard(std::int32_t _betType);
    void WonChip(std::int64_t amount, std::int32_t _betType);
    void CollectChip(std::int64_t amount, float time, std::int32_t _betType, bool isDealerPos);
    void clearBetAndReset();
    // Deals the last card of cardsObj to place _dealIndex (0 the joker, 1 Andar, 2 Bahar) after wait real seconds.
    Routine DealCard(nlohmann::json cardsObj, float wait, std::int32_t _dealIndex);
    void SetUserOptions(bool isEnable);

    // An Andar card of the current deal had the joker's rank.
    bool IsAndarCard() const { return isAndarCard; }
    const CARD& JokerCard() const { return _jokerCard; }
    // The dealt cards now under cardsParent.
    std::vector<ABCardCell*> DealtCards() const;

    std::string_view TypeName() const override { return "ABPlayUI"; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Routine RoundTimerCO(std::int32_t time);
    Node* BetArea(std::int32_t betType) const;
    collectChip* NewToken() const;
    std::string FaceOf(const CARD& card) const;

    CARD _jokerCard;
    bool hasJoker_ = false;
    bool isAndarCard = false;
    RoutineHandle roundTimer_;
};

}  // namespace tp
