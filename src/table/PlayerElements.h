#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tp {

class Button;
class CanvasGroup;
class GetPlayersWithPosition;
class Image;
class NetworkManager;
class Slider;
class SpriteRenderer;
class TableElements;
class Text;
struct TableResponseData;
struct TableResponseDataResponse;

// The view and model of one seat: the occupant's identity and chips, the three cards with their faces, flips and
// joker marks, the badges, the turn timer with its alerts, the last bet, the winner banner and glow, the stake
// token that flies to the pot, the chat bubble and the gift button. Table events reach it as the parsed message
// and the index of the entry; only the keys an entry carries change the seat.
class PlayerElements : public Component {
public:
    static constexpr float FIRST_ALERT = 0.7f;
    static constexpr float SECOND_ALERT = 0.9f;
    static constexpr double GLOW_TIME = 3.0;
    static constexpr double GIFT_ICON_TIME = 5.0;
    static constexpr double CHAT_TIME = 5.0;
    static constexpr double CHIPS_MOVE_TIME = 0.8;
    static constexpr double FLIP_TIME = 1.0;
    static constexpr double CARDS_AFTER_DELAY = 2.0;

    PlayerElements() = default;

    // --- scene references and values, in declaration order
    TableElements* tElements = nullptr;        // found by type when created
    NetworkManager* networkManager = nullptr;  // found by type when created; not used here
    NodeHandle playerPanelGO;
    NodeHandle playerInviteGO;
    bool isLocalPlayer = false;
    std::string playerID;
    std::string chips;
    std::string previousChips;
    std::string forceSideShow;
    std::string position;
    std::string tempposition;
    std::string localPosition;
    std::string amount;
    bool sittingTable = false;
    bool isFacebook = false;
    bool isActive = false;
    bool isBlind = false;
    bool isDealer = false;
    bool playWinnerAnimation = false;
    NodeHandle giftButton;
    NodeHandle dealerGO;
    Text* nameText = nullptr;  // plain: the occupant chose the name
    Text* chipsText = nullptr;
    Image* profileImage = nullptr;
    Image* profileImageBlur = nullptr;
    NodeHandle seenGO;
    NodeHandle packGO;
    NodeHandle forceSSGO;
    float maxTimer = 0.0f;
    float timer = 0.0f;
    bool isTimerRunning = false;
    Color normalColor = Color::White();
    Color alertColor = Color::Red();
    Slider* timerSlider = nullptr;
    Image* timerColorSliderImage = nullptr;
    Image* timerHandleColorSliderImage = nullptr;
    NodeHandle turnAnimationGO;
    NodeHandle cardsGO;
    std::vector<SpriteRenderer*> localCardsImage;  // cards 0, 1, 2
    std::array<bool, 3> isVarCard{false, false, false};
    std::vector<NodeHandle> jokerCardsGO;   // cards 0, 1, 2
    std::vector<NodeHandle> cardMainPanel;  // card bodies 0, 1, 2
    NodeHandle cardMainPanel_1_FirstPos;
    NodeHandle cardMainPanel_2_FirstPos;
    NodeHandle cardMainPanel_3_FirstPos;
    std::string defaultCardSprite;
    Button* viewCardButton = nullptr;
    NodeHandle glowImageGO;
    CanvasGroup* chipsCanvasGroup = nullptr;
    Text* chipsMovementText = nullptr;
    NodeHandle bootAmountTransform;
    bool isChipsMoving = false;
    NodeHandle winnerTextGO;
    Text* winningCardText = nullptr;
    NodeHandle selectingVariationGO;
    NodeHandle turnAmountGo;
    std::string turn;
    Text* turnAmountText = nullptr;
    Text* turnTypeText = nullptr;
    NodeHandle acceptSideShowGO;
    NodeHandle declineSideShowGO;
    NodeHandle winGO;
    NodeHandle winGO_Particles;
    Image* winnerTextImage = nullptr;
    NodeHandle chatHeadPanel;
    Text* chatText = nullptr;  // plain: another player wrote it
    std::vector<Image*> blackStrip;
    std::vector<SpriteRenderer*> blackSprites;
    bool firstTimer = false;
    bool secondTimer = false;

    // --- operations. Those given a message and an index read that entry (nothing for an index out of range); the
    // forms given the entry itself do the same.
    void UpdateDetailsUI(const TableResponseData& e, std::int32_t _pos, bool _updateChipsText);
    void UpdateDetailsUI(const TableResponseDataResponse& entry, bool _updateChipsText);
    void AssignCards(const TableResponseData& e, std::int32_t _pos, bool _autoView, bool _playCardAnimation);
    void AssignCards(const TableResponseDataResponse& entry, bool _autoView, bool _playCardAnimation);
    void AssignCardsAfterDelay(const TableResponseData& e, std::int32_t _pos, bool _autoView, bool _playCardAnimation);
    void AssignCardsAfterDelay(const TableResponseDataResponse& entry, bool _autoView, bool _playCardAnimation);
    void AutoViewCards();
    void ActivePlayers();
    void RemovePlayer(bool _isFirstTime);
    void ResetPlayer();
    void EnablePlayerGlow();
    void DisablePlayerGlow();
    void DisableAndEnableGiftIcon();
    void EnableGiftButton();
    void CardsDistribute();
    void AssignTurnAmount(const TableResponseData& e, std::int32_t _pos, bool _rejoin, bool _preAmount);
    void AssignTurnAmount(const TableResponseDataResponse& entry, bool _rejoin, bool _preAmount);
    void ResetPlayerTimer();
    void PackColor();
    void ResetColor();
    void Winner();
    void Winner_Card(const TableResponseData& e, std::int32_t _pos);
    void Winner_Card(const TableResponseDataResponse& entry);
    void MoveChips(const NodeHandle& _firstPos, const NodeHandle& _lastPos, std::int64_t _totalAmount,
                   std::int64_t _amount);
    // The end of the stake token's flight: the pot takes the new total.
    void ChipsMovementCallback(std::int64_t _totalAmount);
    // A win counted into the label, from previousChips up to chips; when either is 0 there is no count-up and the
    // label shows the balance at once (so an all-in winner does not keep showing 0).
    void CountWinnings();
    void DisplayChatHead(const std::string& _message);
    void ResetChatHeads();
    void OpenItemsWindow();

    // The table view, found by type when it was not set.
    TableElements* Table();
    // Stops the turn timer's flags (running, both alerts) without touching the bar.
    void StopTimerFlags();
    // The seat leaves its turn for a side show: timer flags, timer and tint reset, and the local player's
    // pre-selection bar.
    void StopTurn();
    // The winner banner of this game: shown once, then playWinnerAnimation is false until the next reset.
    void PlayWinnerBanner();
    // True when the local player's seat plays in the running game and has not packed (only then has the player a
    // pre-selection bar).
    bool LocalPlayerDealtIn();
    // The view of the seat a component belongs to: on its node, above it, or below it.
    static PlayerElements* OfSeat(const Component& component);

    std::string_view TypeName() const override { return "PlayerElements"; }

protected:
    void Awake() override;
    void Update() override;

private:
    void RevealJokers();
    void SetTimerColors(Color fill, Color handle);
    void Tint(Color tint);

    GetPlayersWithPosition* seatList_ = nullptr;  // found on first use
    float myFloat = 0.0f;
    float chaalTimerTest = 17.8f;
};

}  // namespace tp
